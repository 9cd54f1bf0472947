/*
 * Sets up class registration and serialization for a component whose constructor only forwards to
 * its base and whose destructor is empty.
 */
#include "Runtime/ClothRenderer/Pipeline.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_CLASS(Pipeline)
IMPLEMENT_OBJECT_SERIALIZE(Pipeline)

Pipeline::Pipeline(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

Pipeline::~Pipeline() {}
