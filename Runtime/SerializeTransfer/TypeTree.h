#pragma once
// One node of a type tree: the description of a field (its type name, field
// name, byte size and flags) with the nodes of its sub-fields. A tree is its
// root, named "Base" with the class name as its type. Built by
// TypeTreeTransfer from a class's transfer routine; never read from files.

#include "Runtime/Core/Allocator/STLAllocator.h"

#include <cstdint>
#include <list>

struct TypeTree
{
    // A list so that children, and the father pointers into them, keep their
    // addresses while siblings are added.
    typedef std::list<TypeTree, STLAllocator<TypeTree, kMemTypeTree>> TypeTreeList;
    typedef string_labeled<kMemTypeTree> TypeTreeString;

    TypeTreeList children; // in transfer order
    TypeTree* father;      // null at the root
    TypeTreeString type;
    TypeTreeString name;
    int32_t byteSize; // -1 when variable (an array anywhere below)
    int32_t index;    // generation order, or -1
    int32_t isArray;
    int32_t version;
    uint32_t metaFlag;
    int32_t byteOffset; // offset inside the object, or -1
    void* directPtr;    // the field's address during generation

    TypeTree();
    // Every field and the whole subtree; the copied children's fathers are
    // the new nodes.
    TypeTree(const TypeTree& other);
    // The subtree and the fields from type to metaFlag; byteOffset,
    // directPtr and father stay.
    TypeTree& operator=(const TypeTree& other);

    // Appends an empty child whose father is this node.
    TypeTree& AddChild();
    // Back to a new node's state, without children.
    void Clear();

private:
    void CopyChildrenFrom(const TypeTree& other);
};

// Descends one child per point-separated part of path, taking the first
// child whose name equals the part exactly; null when a part has no match.
const TypeTree* FindChildByPath(const TypeTree& root, const char* path);
