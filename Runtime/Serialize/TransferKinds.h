#pragma once
// The four transfer kinds that Object's transfer entry points run. Include
// this in the source file that holds IMPLEMENT_OBJECT_SERIALIZE(Class).

#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
