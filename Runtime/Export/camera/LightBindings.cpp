// The binding of OrrexEngine.Light that does more than forward (the forwards
// are rows of InternalCalls.tsv): the lights of the scene by kind and layer.
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneLightList.h"
#include "Runtime/Mono/BindingConversions.h"

#include <cstdint>
#include <vector>

// A layer outside 0..31 matches nothing; it is never used as a shift.
MonoArray* OrrexEngine_Light_GetLights(int type, int layer)
{
    std::vector<Object*> lights;
    RenderSettings* settings = GetRenderSettingsPtr();
    if (settings != nullptr && layer >= 0 && layer < 32)
    {
        const uint32_t bit = 1u << layer;
        for (ListNode<Light>& node : settings->GetLightList().GetLights())
        {
            Light& light = *node.GetData();
            if (light.GetType() == type && (light.GetCullingMask() & bit) != 0)
                lights.push_back(&light);
        }
    }
    return NewWrapperArray(ClassID::Light, lights.data(), lights.size());
}
