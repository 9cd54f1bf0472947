/*
 * Keeps a tree of nodes in which a father owns its children by value and each child points back at
 * its father. Copying recurses through the copy constructor, and every level then repairs the
 * father pointers of its direct children. The path search only reads the tree and returns a
 * pointer into it, valid while that node lives.
 */
#include "Runtime/SerializeTransfer/TypeTree.h"

#include <cstring>

TypeTree::TypeTree()
    : father(nullptr), byteSize(-1), index(-1), isArray(0), version(1), metaFlag(0), byteOffset(-1), directPtr(nullptr)
{
}

TypeTree::TypeTree(const TypeTree& other)
    : father(other.father)
    , type(other.type)
    , name(other.name)
    , byteSize(other.byteSize)
    , index(other.index)
    , isArray(other.isArray)
    , version(other.version)
    , metaFlag(other.metaFlag)
    , byteOffset(other.byteOffset)
    , directPtr(other.directPtr)
{
    CopyChildrenFrom(other);
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (this == &other)
        return *this;
    type = other.type;
    name = other.name;
    byteSize = other.byteSize;
    index = other.index;
    isArray = other.isArray;
    version = other.version;
    metaFlag = other.metaFlag;
    // Copy first: other may be a node of this subtree.
    TypeTreeList copied;
    for (const TypeTree& child : other.children)
    {
        copied.push_back(child);
    }
    // The old children now sit in the local list and die on return, after the last read of other.
    // Swapping lists keeps node addresses, so only the direct children need a new father.
    children.swap(copied);
    for (TypeTree& child : children)
        child.father = this;
    return *this;
}

void TypeTree::CopyChildrenFrom(const TypeTree& other)
{
    for (const TypeTree& child : other.children)
    {
        children.push_back(child);
        // The copy constructor took over the source's father, which would leave this child
        // pointing into the other tree.
        children.back().father = this;
    }
}

TypeTree& TypeTree::AddChild()
{
    children.emplace_back();
    TypeTree& child = children.back();
    child.father = this;
    return child;
}

void TypeTree::Clear()
{
    children.clear();
    father = nullptr;
    type.clear();
    name.clear();
    byteSize = -1;
    index = -1;
    isArray = 0;
    version = 1;
    metaFlag = 0;
    byteOffset = -1;
    directPtr = nullptr;
}

const TypeTree* FindChildByPath(const TypeTree& root, const char* path)
{
    const TypeTree* node = &root;
    const char* part = path;
    while (true)
    {
        const char* dot = std::strchr(part, '.');
        size_t length = dot != nullptr ? size_t(dot - part) : std::strlen(part);
        const TypeTree* match = nullptr;
        for (const TypeTree& child : node->children)
        {
            // Comparing lengths first stops a part "m" from matching a child "m_X".
            if (child.name.size() == length && std::memcmp(child.name.data(), part, length) == 0)
            {
                match = &child;
                break;
            }
        }
        if (match == nullptr)
            return nullptr;
        node = match;
        if (dot == nullptr)
            return node;
        part = dot + 1;
    }
}
