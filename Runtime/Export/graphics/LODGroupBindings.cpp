// Bindings of OrrexEngine.LightProbeGroup: the player keeps no probe
// positions, so the group's two calls touch nothing.
#include "Runtime/Export/graphics/ValueArrays.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"

// Always a new empty array; the instance is not resolved.
MonoArray* OrrexEngine_LightProbeGroup_get_probePositions(MonoObject*)
{
    return NewValueTypeArray(GetMonoManager().GetCommonClasses().vector3, 0);
}

void OrrexEngine_LightProbeGroup_set_probePositions(MonoObject*, MonoArray*)
{
}
