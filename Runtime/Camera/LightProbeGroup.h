#pragma once
// LightProbeGroup (class 220): marks where probes are placed when they are
// baked. The player keeps nothing of it beyond the component fields.

#include "Runtime/BaseClasses/Component.h"

class LightProbeGroup : public Orrex::Component
{
public:
    DECLARE_OBJECT_CLASS(LightProbeGroup, Orrex::Component)

    LightProbeGroup(MemLabelId label, ObjectCreationMode mode);

protected:
    ~LightProbeGroup() override;
};
