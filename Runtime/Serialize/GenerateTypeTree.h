#pragma once
// The type tree of an object: its class's transfer routine run against a
// TypeTreeTransfer, under a root named "Base" whose type is the class name.

#include "Runtime/SerializeTransfer/TypeTree.h"

class Object;

// Empties root and fills it. options: the transfer option word (0x20 makes
// nodes flagged 0x1000 take no index).
void GenerateTypeTree(Object& object, TypeTree& root, int options);
