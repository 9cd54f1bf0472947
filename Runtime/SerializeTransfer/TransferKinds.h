#pragma once
// The four transfer kinds that Object's transfer entry points run. Include
// this in the source file that holds IMPLEMENT_OBJECT_SERIALIZE(Class).

#include "Runtime/SerializeTransfer/BinaryReadTransfer.h"
#include "Runtime/SerializeTransfer/BinaryWriteTransfer.h"
#include "Runtime/SerializeTransfer/PPtrRemapTransfer.h"
#include "Runtime/SerializeTransfer/TypeTreeTransfer.h"
