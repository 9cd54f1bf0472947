/*
 * TypeTreeTransfer is run over small structs, and the tree of TypeTree nodes it builds is
 * inspected. A struct's Transfer method names its fields in order; each call adds a node with
 * type, size, index and flags, and sizes and alignment flags are passed up to the parents.
 * Describe does this for local structs, while GenerateTypeTree does it for a real engine object.
 * The tests look nodes up with FindChildByPath and also cover copying and assigning trees, where
 * father pointers must lead into the new tree.
 */
#include "Runtime/SerializeTransfer/TypeTreeTransfer.h"

#include "tests/Runtime/Serialize/Fixtures/SerializeFixtureClasses.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The bool comes last so that the serialized size, 9, differs from a sizeof that is padded for the
// int's alignment.
struct ThreeFields
{
    int a = 0;
    float b = 0.0f;
    bool c = false;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        transfer.Transfer(c, "c");
    }
    static const char* GetTypeString() { return "ThreeFields"; }
};

struct WithVector
{
    int count = 0;
    std::vector<Vector3f> points;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(count, "count");
        transfer.Transfer(points, "points");
    }
    static const char* GetTypeString() { return "WithVector"; }
};

struct Inner
{
    std::string label;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(label, "label");
    }
    static const char* GetTypeString() { return "Inner"; }
};

// The string sits one struct deeper, so flags have to climb through inner to reach the root, while
// after is a sibling that must stay untouched.
struct Outer
{
    Inner inner;
    int after = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(inner, "inner");
        transfer.Transfer(after, "after");
    }
    static const char* GetTypeString() { return "Outer"; }
};

struct Flagged
{
    int first = 0;
    int hidden = 0;
    int last = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(hidden, "hidden", kNoTypeTreeIndexMetaFlag);
        transfer.Transfer(last, "last");
    }
    static const char* GetTypeString() { return "Flagged"; }
};

// The length is transferred under the data's name first and the bytes follow in a second call;
// together they form one m_Data node.
struct RawBytes
{
    uint32_t size = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferTypeless(&size, "m_Data");
        transfer.TransferTypelessData(size, nullptr);
    }
    static const char* GetTypeString() { return "RawBytes"; }
};

// The object's address and size are passed along so that field offsets can be worked out relative
// to it. The tree is returned by value, yet the tests expect the children's father to be the
// caller's root, so copying or moving a TypeTree has to keep those links right.
template<class T>
TypeTree Describe(T& value, int options = 0)
{
    TypeTree root;
    TypeTreeTransfer transfer(root, options, &value, int(sizeof(T)));
    transfer.Transfer(value, "Base");
    return root;
}

// The index is not checked: it has to be below children.size(), or the end iterator is
// dereferenced. Tests assert the size or know the shape beforehand.
const TypeTree& Child(const TypeTree& node, size_t index)
{
    auto it = node.children.begin();
    std::advance(it, index);
    return *it;
}

// Type, name, sizes, flags and shape; offsets and pointers are per instance.
bool SameDescription(const TypeTree& a, const TypeTree& b)
{
    // The child counts have to match before the loop below, which advances both iterators but
    // tests just one for its end.
    if (a.type != b.type || a.name != b.name || a.byteSize != b.byteSize || a.index != b.index ||
        a.isArray != b.isArray || a.version != b.version || a.metaFlag != b.metaFlag ||
        a.children.size() != b.children.size())
        return false;
    auto ia = a.children.begin();
    // Father links are checked inside each tree, not between the two. The father of the topmost
    // nodes is left out, so a subtree can be compared with a free-standing tree.
    for (auto ib = b.children.begin(); ib != b.children.end(); ++ia, ++ib)
        if (!SameDescription(*ia, *ib) || ia->father != &a || ib->father != &b)
            return false;
    return true;
}
} // namespace

TEST(TypeTreeTransferTest, BasicFieldsSumTheirSizesAndTakeIndicesInOrder)
{
    ThreeFields value;
    TypeTree root = Describe(value);
    EXPECT_EQ(root.type, "ThreeFields");
    EXPECT_EQ(root.name, "Base");
    // 4 + 4 + 1: the sum of the field sizes as serialized, without padding at the end of the
    // struct.
    EXPECT_EQ(root.byteSize, 9);
    EXPECT_EQ(root.index, 0);
    ASSERT_EQ(root.children.size(), 3u);
    const int sizes[] = {4, 4, 1};
    const char* types[] = {"int", "float", "bool"};
    const int offsets[] = {0, 4, 8};
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const TypeTree& child = Child(root, i);
        EXPECT_EQ(child.type, types[i]);
        EXPECT_EQ(child.byteSize, sizes[i]);
        // Indices are handed out in visiting order, and the root has already taken 0.
        EXPECT_EQ(child.index, int(i) + 1);
        EXPECT_EQ(child.byteOffset, offsets[i]);
        EXPECT_EQ(child.father, &root);
        EXPECT_TRUE(child.children.empty());
    }
}

TEST(TypeTreeTransferTest, AVectorMakesTheSizeVariableAndDoesNotDependOnItsContents)
{
    WithVector empty;
    WithVector full;
    // If elements were visited one by one, seven points would give a different tree than none.
    full.points.resize(7);
    TypeTree emptyTree = Describe(empty);
    TypeTree fullTree = Describe(full);
    // -1 stands for a size that varies with the contents, and one such field is enough to make the
    // whole parent -1.
    EXPECT_EQ(emptyTree.byteSize, -1);
    EXPECT_TRUE(SameDescription(emptyTree, fullTree));

    const TypeTree* array = FindChildByPath(emptyTree, "points.Array");
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->isArray, 1);
    EXPECT_EQ(array->byteSize, -1);
    // An array node has exactly two children: the element count, and one data node that describes
    // the element type however many elements there are.
    ASSERT_EQ(array->children.size(), 2u);
    EXPECT_EQ(Child(*array, 0).name, "size");
    EXPECT_EQ(Child(*array, 0).type, "SInt32");
    EXPECT_EQ(Child(*array, 0).byteSize, 4);
    EXPECT_EQ(Child(*array, 1).name, "data");
    EXPECT_EQ(Child(*array, 1).type, "Vector3f");
    EXPECT_EQ(Child(*array, 1).byteSize, 12);
    EXPECT_EQ(FindChildByPath(emptyTree, "points")->type, "vector");
}

TEST(TypeTreeTransferTest, AStringMarksItsArrayChildAndEveryAncestorAsAligning)
{
    Outer value;
    TypeTree root = Describe(value);
    const TypeTree* inner = FindChildByPath(root, "inner");
    const TypeTree* label = FindChildByPath(root, "inner.label");
    const TypeTree* array = FindChildByPath(root, "inner.label.Array");
    // The lookups give null for a missing path, so all three are checked before they are
    // dereferenced.
    ASSERT_TRUE(inner && label && array);

    EXPECT_EQ(label->type, "string");
    EXPECT_NE(label->metaFlag & kAnyChildAlignsMetaFlag, 0u);
    EXPECT_NE(inner->metaFlag & kAnyChildAlignsMetaFlag, 0u);
    EXPECT_NE(root.metaFlag & kAnyChildAlignsMetaFlag, 0u);
    // The exact comparison also shows that the array lacks kAnyChildAlignsMetaFlag: it aligns
    // itself, and that flag is for the nodes above it.
    EXPECT_EQ(array->metaFlag, uint32_t(kCompoundChildMetaFlag | kAlignBytesMetaFlag));
    EXPECT_EQ(Child(*array, 1).type, "char");
    EXPECT_EQ(Child(*array, 1).metaFlag, uint32_t(kCompoundChildMetaFlag));
    // Never inherited downwards or sideways.
    EXPECT_EQ(FindChildByPath(root, "after")->metaFlag, 0u);
    // The variable size climbs too: the string's -1 makes inner -1 and then the root, although
    // after has a fixed size.
    EXPECT_EQ(root.byteSize, -1);
}

TEST(TypeTreeTransferTest, NoIndexFlagSkipsAnIndexOnlyDuringIndexSkippingGeneration)
{
    Flagged value;
    // With the option, hidden gets -1 and uses up no number, so the order is 0 for the root, then
    // 1, -1, 2. Without it the same flag has no effect and the fields get 1, 2, 3.
    TypeTree skipping = Describe(value, kTypeTreeIndexSkipping);
    EXPECT_EQ(FindChildByPath(skipping, "first")->index, 1);
    EXPECT_EQ(FindChildByPath(skipping, "hidden")->index, -1);
    EXPECT_EQ(FindChildByPath(skipping, "last")->index, 2);

    TypeTree plain = Describe(value);
    EXPECT_EQ(FindChildByPath(plain, "hidden")->index, 2);
    EXPECT_EQ(FindChildByPath(plain, "last")->index, 3);
}

TEST(TypeTreeTransferTest, FindChildByPathMatchesWholeNamesOnly)
{
    Outer value;
    TypeTree root = Describe(value);
    const TypeTree* array = FindChildByPath(root, "inner.label.Array");
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->father->father->name, "inner");
    // Both directions are covered: a path part shorter than the node's name and one longer than it
    // are rejected alike.
    EXPECT_EQ(FindChildByPath(root, "inner.lab"), nullptr);
    EXPECT_EQ(FindChildByPath(root, "inner.label.Arr"), nullptr);
    EXPECT_EQ(FindChildByPath(root, "inner.labelX"), nullptr);
    // Comparing addresses shows that the result is the node inside the tree and not a copy, so it
    // is valid no longer than the tree.
    EXPECT_EQ(FindChildByPath(root, "after"), &Child(root, 1));
}

TEST(TypeTreeTransferTest, EngineTypesUnderTheirSerializedNames)
{
    // Creation by class ID depends on the fixture classes having been registered by the test
    // environment. A static_cast keeps a null pointer null, so the assertion after it still
    // catches a failure.
    AllTypesFixture* object = static_cast<AllTypesFixture*>(
        Object::CreateByClassID(AllTypesFixture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(object, nullptr);
    TypeTree root;
    GenerateTypeTree(*object, root, 0);

    // firstChildMetaFlag is compared just for nodes that have children; for leaves such as
    // m_UInt64 the 0 is a filler.
    struct Case
    {
        const char* path;
        const char* type;
        int byteSize;
        int version;
        uint32_t metaFlag;
        uint32_t firstChildMetaFlag;
    };
    // Both colours share the type name ColorRGBA and are told apart by version and size: four
    // floats make 16 bytes at version 1, the packed form has 4 at version 2. Alignment also
    // differs between containers: the array of m_Bytes aligns and its parent is marked, whereas
    // m_Numbers has neither flag.
    const Case cases[] = {
        {"m_Name", "string", -1, 1, kCompoundChildMetaFlag | kAnyChildAlignsMetaFlag, kCompoundChildMetaFlag | kAlignBytesMetaFlag},
        {"m_UInt64", "UInt64", 8, 1, 0, 0},
        {"m_UInt32", "UInt32", 4, 1, 0, 0},
        {"m_SInt16", "SInt16", 2, 1, 0, 0},
        {"m_Char", "char", 1, 1, kAlignBytesMetaFlag, 0},
        {"m_Vector2", "Vector2f", 8, 1, kVectorTypeMetaFlag, kVectorTypeMetaFlag},
        {"m_Vector3", "Vector3f", 12, 1, kVectorTypeMetaFlag, kVectorTypeMetaFlag},
        {"m_Vector4", "Vector4f", 16, 1, kVectorTypeMetaFlag, kVectorTypeMetaFlag},
        {"m_Rotation", "Quaternionf", 16, 1, kVectorTypeMetaFlag, kVectorTypeMetaFlag},
        {"m_Rect", "Rectf", 16, 2, 0, 0},
        {"m_Color", "ColorRGBA", 16, 1, kVectorTypeMetaFlag, kVectorTypeMetaFlag | kCompoundChildMetaFlag},
        {"m_Color32", "ColorRGBA", 4, 2, 0, kCompoundChildMetaFlag},
        {"m_Bounds", "AABB", 24, 1, 0, kVectorTypeMetaFlag},
        {"m_Matrix", "Matrix4x4f", 64, 1, 0, 0},
        {"m_Bytes", "vector", -1, 1, kAnyChildAlignsMetaFlag, kAlignBytesMetaFlag},
        {"m_Counts", "map", -1, 1, kAnyChildAlignsMetaFlag, kAnyChildAlignsMetaFlag},
        {"m_Numbers", "set", -1, 1, 0, 0},
        {"m_Pair", "pair", 8, 1, 0, 0},
        {"m_Target", "PPtr<Object>", 8, 1, kStrongPPtrMetaFlag, kStrongPPtrMetaFlag | kCompoundChildMetaFlag},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const TypeTree* node = FindChildByPath(root, c.path);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->type, c.type);
        EXPECT_EQ(node->byteSize, c.byteSize);
        EXPECT_EQ(node->version, c.version);
        EXPECT_EQ(node->metaFlag, c.metaFlag);
        // Leaves have no children, and front() on an empty container is undefined.
        if (!node->children.empty())
        {
            EXPECT_EQ(node->children.front().metaFlag, c.firstChildMetaFlag);
        }
        EXPECT_GE(node->byteOffset, 0); // every field lies inside the object
    }

    EXPECT_EQ(root.name, "Base");
    EXPECT_EQ(root.type, "AllTypesFixture");
    EXPECT_EQ(root.children.front().name, "m_Name"); // the base class's fields come first
    // The matrix elements are numbered one after another, with e01 directly behind e00.
    EXPECT_EQ(FindChildByPath(root, "m_Matrix.e01")->index, FindChildByPath(root, "m_Matrix.e00")->index + 1);
    EXPECT_EQ(FindChildByPath(root, "m_Target.m_PathID")->type, "SInt32");
    EXPECT_EQ(FindChildByPath(root, "m_Color32.rgba")->type, "UInt32");
    EXPECT_EQ(FindChildByPath(root, "m_Counts.Array.data")->type, "pair");
    EXPECT_EQ(FindChildByPath(root, "m_Counts.Array.data.first")->type, "string");
    // The object is a raw pointer that the test has to give up itself, after its last use.
    Object::DestroyLocked(object);
}

TEST(TypeTreeTransferTest, TypelessDataIsAByteArrayFollowedByAnAlign)
{
    RawBytes value;
    TypeTree root = Describe(value);
    const TypeTree* data = FindChildByPath(root, "m_Data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->type, "TypelessData");
    // The m_Data node is itself the array, so the element path is m_Data.data, without the Array
    // level that a vector has.
    EXPECT_EQ(data->isArray, 1);
    EXPECT_EQ(data->metaFlag, uint32_t(kAlignBytesMetaFlag));
    EXPECT_EQ(FindChildByPath(root, "m_Data.data")->type, "UInt8");
    EXPECT_NE(root.metaFlag & kAnyChildAlignsMetaFlag, 0u);
}

TEST(TypeTreeTest, CopyKeepsEverythingAssignmentKeepsTheTargetsOffsetAndFathersAreRewired)
{
    Outer value;
    TypeTree source = Describe(value);

    TypeTree copy(source);
    EXPECT_TRUE(SameDescription(copy, source));
    EXPECT_EQ(copy.byteOffset, source.byteOffset);
    EXPECT_EQ(copy.directPtr, source.directPtr);
    // Had the father pointers been copied as they were, this one would lead to the label node of
    // source.
    EXPECT_EQ(FindChildByPath(copy, "inner.label.Array")->father, FindChildByPath(copy, "inner.label"));

    TypeTree assigned;
    // 77 is a marker that source has no reason to hold, so finding it afterwards shows that the
    // target's own offset was kept.
    assigned.byteOffset = 77;
    assigned = source;
    EXPECT_TRUE(SameDescription(assigned, source));
    EXPECT_EQ(assigned.byteOffset, 77);
    EXPECT_EQ(assigned.directPtr, nullptr);
    EXPECT_EQ(FindChildByPath(assigned, "inner")->father, &assigned);

    // Assigning a node's own child to it must not read freed nodes.
    TypeTree& inner = const_cast<TypeTree&>(*FindChildByPath(assigned, "inner"));
    // The assignment replaces the children of assigned, and the source is one of them. The
    // reference inner must not be used after this line, so the checks go through assigned.
    assigned = inner;
    EXPECT_EQ(assigned.type, "Inner");
    EXPECT_EQ(FindChildByPath(assigned, "label")->father, &assigned);
}

TEST(TypeTreeTransferTest, AGradientEndsWithAnAlignAfterItsKeyCounts)
{
    Gradient gradient;
    TypeTree root = Describe(gradient);
    EXPECT_EQ(root.type, "GradientNEW");
    // 32 bytes of colours, two runs of eight 2-byte times and two 1-byte counts make 66. The
    // closing align is recorded as a flag and adds nothing to the size.
    EXPECT_EQ(root.byteSize, 8 * 4 + 8 * 2 + 8 * 2 + 2);
    EXPECT_EQ(FindChildByPath(root, "key0")->type, "ColorRGBA");
    // Version 2 is the packed 4-byte colour, which accounts for the 8 * 4 in the size.
    EXPECT_EQ(FindChildByPath(root, "key0")->version, 2);
    EXPECT_EQ(FindChildByPath(root, "ctime7")->type, "UInt16");
    EXPECT_EQ(root.children.back().name, "m_NumAlphaKeys");
    // The align flag belongs to the last field written before the padding, here the second key
    // count, and the root learns of it through kAnyChildAlignsMetaFlag.
    EXPECT_EQ(root.children.back().metaFlag, uint32_t(kAlignBytesMetaFlag));
    EXPECT_NE(root.metaFlag & kAnyChildAlignsMetaFlag, 0u);
}
