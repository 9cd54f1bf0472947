/*
 * Moves object state through byte arrays and walks strong pointers. Copying is a write followed by
 * a read into the destination, then the clean-up and post-load steps. The walk is a recursion
 * between RemapID and TransferRemap, with the result set doubling as the record of what was
 * visited.
 */
#include "Runtime/Serialize/SerializationCopy.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/PostLoadModes.h"
#include "Runtime/SerializeTransfer/TransferFlags.h"
#include "Runtime/Serialize/TransferObjectBytes.h"
#include "Runtime/Core/Utilities/LogAssert.h"

void WriteObjectToVector(Object& object, dynamic_array<uint8_t>* bytes, int options)
{
    bytes->clear();
    if (!WriteObjectToBytes(object, options, *bytes))
        ErrorString("Error while writing serialized data.");
}

void ReadObjectFromVector(Object& object, const dynamic_array<uint8_t>& bytes, int options)
{
    // The reader only reads; the cast is for the shared cursor set-up.
    bool readOutOfBounds = false;
    const size_t end = ReadObjectFromBytes(object, options, const_cast<dynamic_array<uint8_t>&>(bytes),
                                           &readOutOfBounds);
    // An end past the array counts as an error even if no single read was flagged.
    if (readOutOfBounds || end > bytes.size())
        ErrorString("Error while reading serialized data.");
}

void CopyBySerialization(Object& source, Object& destination)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    WriteObjectToVector(source, &bytes, 0);
    ReadObjectFromVector(destination, bytes, 0);
    // References are dropped before PostLoad, so that step sees the final fields.
    destination.ClearReferences();
    destination.PostLoad(kCopyPostLoadMode);
}

void CollectReferencedObjects(int instanceID, set_labeled<int>* instanceIDs)
{
    IDCollectorFunctor collector(instanceIDs);
    collector.RemapID(instanceID, kStrongPPtrMetaFlag);
}

int IDCollectorFunctor::RemapID(int instanceID, int metaFlags)
{
    if ((metaFlags & kStrongPPtrMetaFlag) == 0)
        return instanceID;
    Object* object = PPtr<Object>(instanceID);
    if (object == nullptr)
        return instanceID;
    // The ID is inserted before descending: with A pointing to B and B back to A, the second visit
    // to A stops here.
    if (!m_InstanceIDs->insert(instanceID).second)
        return instanceID;
    PPtrRemapTransfer transfer(this, 0, false);
    object->TransferRemap(transfer);
    // The same ID is returned on every path, so the walk leaves the pointers as they are.
    return instanceID;
}
