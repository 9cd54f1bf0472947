/*
 * Registers a component that adds no state or behaviour beyond its base class.
 */
#include "Runtime/Camera/LightProbeGroup.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

IMPLEMENT_CLASS(LightProbeGroup)

LightProbeGroup::LightProbeGroup(MemLabelId label, ObjectCreationMode mode) : Orrex::Component(label, mode)
{
}

LightProbeGroup::~LightProbeGroup()
{
}
