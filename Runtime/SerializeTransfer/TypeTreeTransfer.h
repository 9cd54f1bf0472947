#pragma once
// The type-tree transfer kind: running a class's transfer routine against it
// adds one node per field, with children for compound types, so the tree
// describes the class's stored layout without touching any data. Private to
// one thread.

#include "Runtime/SerializeTransfer/ResourceImage.h"
#include "Runtime/SerializeTransfer/SerializeTraits.h"
#include "Runtime/SerializeTransfer/TypeTree.h"

#include <string>

class TypeTreeTransfer
{
public:
    // object and classSize give the fields' byte offsets; null and 0 leave
    // every offset -1.
    TypeTreeTransfer(TypeTree& root, int options, void* object, int classSize);

    // The first call fills the root itself; later calls append a child to
    // the current node and make it current.
    void BeginTransfer(const char* name, const char* typeName, void* data, int metaFlags);
    // Closes the current node: its size and align flag go to its father.
    void EndTransfer();
    // An array node with its "size" child; EndArrayTransfer makes its size
    // variable and closes it.
    void BeginArrayTransfer(const char* name, const char* typeName, int metaFlags);
    void EndArrayTransfer();

    void SetVersion(int version);
    void Align();
    // A run of raw bytes: a "TypelessData" array of UInt8, then align. The
    // bytes themselves (TransferTypelessData) add nothing.
    void TransferTypeless(uint32_t* byteSize, const char* name, int metaFlags = 0);
    void TransferTypelessData(uint32_t, const void*) {}

    template<class T>
    void Transfer(T& data, const char* name, int metaFlags = 0);

    bool IsReading() const { return false; }
    bool IsWriting() const { return false; }
    int GetFlags() const { return m_Options; }
    // Arrays stored in resource images look like any other array here.
    void SetActiveResourceImage(ResourceImageGroup) {}

    TypeTree* GetCurrentNode() const { return m_Current; }
    bool IsDescribingRawBytes() const { return m_DescribingRawBytes != 0; }

private:
    // Opens and closes a leaf of fixed size.
    void DescribeBasic(const char* name, const char* typeName, void* data, int byteSize, int metaFlags);
    template<class Element>
    void DescribeArray(const char* name, const char* containerType, void* data, int metaFlags, bool alignAfter);

    TypeTree& m_Root;
    TypeTree* m_Current;
    int m_Options;
    char* m_Object;
    int m_ClassSize;
    int m_NextIndex;
    int m_Position;
    uint8_t m_DescribingRawBytes;
    // Added to every field of the compound being described (float colours'
    // channels carry meta flag 1).
    int m_ChildMetaFlags;
};

// "PPtr<" + the registered name of T + ">", built on first use. The name
// is asked through T (a class of the object model, which builds on these
// transfer kinds), so this header needs none of it.
template<class T>
const char* PPtrTypeName()
{
    static const std::string name = std::string("PPtr<") + T::GetClassNameByID(T::kClassID) + ">";
    return name.c_str();
}

template<class Element>
void TypeTreeTransfer::DescribeArray(const char* name, const char* containerType, void* data, int metaFlags,
                                     bool alignAfter)
{
    BeginTransfer(name, containerType, data, metaFlags);
    BeginArrayTransfer("Array", "Array", metaFlags);
    // The element's description never depends on the container's contents.
    Element element{};
    Transfer(element, "data");
    EndArrayTransfer();
    if (alignAfter)
        Align();
    EndTransfer();
}

template<class T>
void TypeTreeTransfer::Transfer(T& data, const char* name, int metaFlags)
{
    typedef TransferTraits<T> Traits;
    metaFlags |= m_ChildMetaFlags;
    if constexpr (Traits::kCategory == TransferCategory::Basic)
    {
        DescribeBasic(name, Traits::TypeName(), &data, int(sizeof(T)), metaFlags);
    }
    else if constexpr (Traits::kCategory == TransferCategory::String)
    {
        BeginTransfer(name, "string", &data, metaFlags);
        BeginArrayTransfer("Array", "Array", kCompoundChildMetaFlag);
        char character = 0;
        Transfer(character, "data");
        EndArrayTransfer();
        Align();
        EndTransfer();
    }
    else if constexpr (Traits::kCategory == TransferCategory::Vector)
    {
        typedef typename Traits::Element Element;
        DescribeArray<Element>(name, "vector", &data, metaFlags, std::is_same<Element, uint8_t>::value);
    }
    else if constexpr (Traits::kCategory == TransferCategory::Map)
    {
        DescribeArray<typename Traits::Entry>(name, "map", &data, metaFlags, false);
    }
    else if constexpr (Traits::kCategory == TransferCategory::Set)
    {
        DescribeArray<typename Traits::Element>(name, "set", &data, metaFlags, false);
    }
    else if constexpr (Traits::kCategory == TransferCategory::Pair)
    {
        BeginTransfer(name, "pair", &data, metaFlags);
        Transfer(data.first, "first");
        Transfer(data.second, "second");
        EndTransfer();
    }
    else if constexpr (Traits::kCategory == TransferCategory::PPtr)
    {
        BeginTransfer(name, PPtrTypeName<typename Traits::Target>(), &data, metaFlags);
        DescribeBasic("m_FileID", "SInt32", nullptr, 4, kCompoundChildMetaFlag);
        DescribeBasic("m_PathID", "SInt32", nullptr, 4, kCompoundChildMetaFlag);
        EndTransfer();
    }
    else
    {
        BeginTransfer(name, T::GetTypeString(), &data, metaFlags | TransferNodeMetaFlags<T>::kNode);
        int savedChildFlags = m_ChildMetaFlags;
        m_ChildMetaFlags = TransferNodeMetaFlags<T>::kChildren;
        data.Transfer(*this);
        m_ChildMetaFlags = savedChildFlags;
        EndTransfer();
    }
}
