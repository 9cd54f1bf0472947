/*
 * Registers the class holding a level's preload list; construction only hands label and mode to
 * NamedObject.
 */
#include "Runtime/Player/PreloadData.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_CLASS(PreloadData)
IMPLEMENT_OBJECT_SERIALIZE(PreloadData)

PreloadData::PreloadData(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

PreloadData::~PreloadData()
{
}
