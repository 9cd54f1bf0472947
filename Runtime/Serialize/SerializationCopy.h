#pragma once
// Copies of an object's stored state without a serialized file: the state as
// a byte array and back, one object's state copied into another of its class,
// and everything an object reaches through strong persistent pointers.
// Main thread.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/SerializeTransfer/PPtrRemapTransfer.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

class Object;

// Replaces bytes with the object's write transfer. Logs "Error while writing
// serialized data." when the writer fails or ends off the array's size.
void WriteObjectToVector(Object& object, dynamic_array<uint8_t>* bytes, int options);
// Fills the object with its read transfer. Logs "Error while reading
// serialized data." when the read ran past the bytes; fewer is fine.
void ReadObjectFromVector(Object& object, const dynamic_array<uint8_t>& bytes, int options);
// The destination takes the source's fields (persistent pointers as the same
// instance IDs), drops what its ClearReferences drops, then PostLoad(4).
// Both must be of one class.
void CopyBySerialization(Object& source, Object& destination);
// Adds the object's ID and, recursively, every ID reached through pointers
// with the strong meta flag (0x40), loading objects as needed. Each object is
// visited once, so cycles end; an ID that cannot be loaded is not added.
void CollectReferencedObjects(int instanceID, set_labeled<int>* instanceIDs);

// The visitor behind CollectReferencedObjects.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(set_labeled<int>* instanceIDs) : m_InstanceIDs(instanceIDs) {}
    int RemapID(int instanceID, int metaFlags) override;

private:
    set_labeled<int>* m_InstanceIDs;
};
