/*
 * Turns nested begin and end calls into a tree, with m_Current as the cursor: a begin steps down
 * into a new node, an end steps back to its father. Sizes and align marks travel upward only when
 * a node closes, so every begin needs its matching end.
 */
#include "Runtime/SerializeTransfer/TypeTreeTransfer.h"

TypeTreeTransfer::TypeTreeTransfer(TypeTree& root, int options, void* object, int classSize)
    : m_Root(root)
    , m_Current(nullptr)
    , m_Options(options)
    , m_Object(static_cast<char*>(object))
    , m_ClassSize(classSize)
    , m_NextIndex(0)
    , m_Position(0)
    , m_DescribingRawBytes(0)
    , m_ChildMetaFlags(0)
{
}

void TypeTreeTransfer::BeginTransfer(const char* name, const char* typeName, void* data, int metaFlags)
{
    TypeTree* node;
    if (m_Current != nullptr)
    {
        node = &m_Current->AddChild();
        // Flags pass down, so a no-index flag covers the whole subtree. The any-child-aligns bit
        // is masked out because it tells of the father's earlier children, not of this one.
        node->metaFlag = (uint32_t(metaFlags) | m_Current->metaFlag) & ~uint32_t(kAnyChildAlignsMetaFlag);
    }
    else
    {
        node = &m_Root;
        node->father = nullptr;
        node->metaFlag = uint32_t(metaFlags);
    }
    node->type = typeName;
    node->name = name;
    node->byteSize = 0;

    if ((node->metaFlag & kNoTypeTreeIndexMetaFlag) != 0 && (m_Options & kTypeTreeIndexSkipping) != 0)
        node->index = -1;
    else
        node->index = m_NextIndex++;

    char* pointer = static_cast<char*>(data);
    // Addresses outside the object, such as a temporary array element's, get no offset.
    if (m_Object != nullptr && pointer != nullptr && pointer >= m_Object && pointer < m_Object + m_ClassSize)
        node->byteOffset = int(pointer - m_Object);
    node->directPtr = data;
    m_Current = node;
}

void TypeTreeTransfer::EndTransfer()
{
    TypeTree* child = m_Current;
    m_Current = child->father;
    if (m_Current == nullptr)
        return;
    // A size of -1 sticks once one child is variable; otherwise sizes add up, so three 4-byte
    // children give 12.
    if (m_Current->byteSize == -1 || child->byteSize == -1)
        m_Current->byteSize = -1;
    else
        m_Current->byteSize += child->byteSize;
    if ((child->metaFlag & kAnyChildAlignsMetaFlag) != 0)
        m_Current->metaFlag |= kAnyChildAlignsMetaFlag;
}

void TypeTreeTransfer::BeginArrayTransfer(const char* name, const char* typeName, int metaFlags)
{
    BeginTransfer(name, typeName, nullptr, metaFlags);
    m_Current->isArray = 1;
    DescribeBasic("size", "SInt32", nullptr, 4, kNoMetaFlags);
}

void TypeTreeTransfer::EndArrayTransfer()
{
    // Replaces the sum of the count and one element, and must come before the close so that the
    // father turns variable too.
    m_Current->byteSize = -1;
    EndTransfer();
}

void TypeTreeTransfer::SetVersion(int version)
{
    if (m_Current != nullptr)
        m_Current->version = version;
}

void TypeTreeTransfer::Align()
{
    m_Position = (m_Position + 3) & ~3;
    if (m_Current == nullptr || m_Current->children.empty())
        return;
    // The mark lands on the last closed child, so its father must still be current here.
    m_Current->children.back().metaFlag |= kAlignBytesMetaFlag;
    m_Current->metaFlag |= kAnyChildAlignsMetaFlag;
}

void TypeTreeTransfer::TransferTypeless(uint32_t*, const char* name, int metaFlags)
{
    BeginArrayTransfer(name, "TypelessData", metaFlags);
    uint8_t byte = 0;
    m_DescribingRawBytes = 1;
    Transfer(byte, "data");
    m_DescribingRawBytes = 0;
    EndArrayTransfer();
    // The array is closed by now, so the align mark falls on the array node itself and not on its
    // "data" child.
    Align();
}

void TypeTreeTransfer::DescribeBasic(const char* name, const char* typeName, void* data, int byteSize, int metaFlags)
{
    BeginTransfer(name, typeName, data, metaFlags);
    m_Current->byteSize = byteSize;
    m_Position += byteSize;
    EndTransfer();
}
