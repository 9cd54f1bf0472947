/*
 * Registers HaloLayer with the class and serialization systems; it holds no state, so construction
 * and destruction add nothing.
 */
#include "Runtime/Camera/HaloManager/HaloLayer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_CLASS(HaloLayer)
IMPLEMENT_OBJECT_SERIALIZE(HaloLayer)

HaloLayer::HaloLayer(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
}

HaloLayer::~HaloLayer() = default;
