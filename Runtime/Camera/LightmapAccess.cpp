/*
 * Answers lightmap and probe queries through one static table of function pointers, whose default
 * entries read the current LightmapSettings and light probes. The table is handed out by
 * reference, so a replaced entry affects all later queries. The public functions check an entry
 * before calling it; the coefficients are fetched straight from the table, after
 * HasUsableLightProbes has said yes.
 */
#include "Runtime/Camera/LightmapAccess.h"

#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/LightmapSettings.h"

namespace
{
int SceneLightmapsMode()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetLightmapsMode() : 0;
}

bool SceneLightmapTextures(int index, TextureID out[3])
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    // On failure out isn't touched; GetLightmapTextures has zeroed it beforehand.
    if (settings == nullptr || index < 0 || index >= settings->GetTextureIDCacheCount())
        return false;
    const LightmapTextureIDs ids = settings->GetLightmapTexturesForIndex(index);
    for (int i = 0; i < 3; ++i)
        out[i] = ids.ids[i];
    return true;
}

bool SceneHasLightProbes()
{
    const LightProbes* probes = GetCurrentLightProbes();
    return probes != nullptr && probes->GetCellCount() > 0;
}

void SceneLightProbeCoefficients(BaseRenderer& renderer, const TransformInfo& info, float out[27])
{
    const LightProbes* probes = GetCurrentLightProbes();
    // Without probes the result is zero, which adds nothing to the caller's SH sums.
    if (probes == nullptr)
    {
        for (int i = 0; i < 27; ++i)
            out[i] = 0.0f;
        return;
    }
    // A scene renderer keeps the cell it was last found in; an intermediate
    // one starts the walk afresh each time.
    Renderer* sceneRenderer = dynamic_cast<Renderer*>(&renderer);
    const Vector3f position =
        sceneRenderer != nullptr ? sceneRenderer->GetLightProbeSamplePosition(&info) : info.worldAABB.m_Center;
    GetLightProbeCoefficients(*probes, position, sceneRenderer, out);
}
} // namespace

LightmapAccess& GetLightmapAccess()
{
    static LightmapAccess access = {&SceneLightmapsMode, &SceneLightmapTextures, &SceneHasLightProbes,
                                    &SceneLightProbeCoefficients};
    return access;
}

int GetLightmapsMode()
{
    const LightmapAccess& access = GetLightmapAccess();
    return access.getLightmapsMode != nullptr ? access.getLightmapsMode() : 0;
}

bool GetLightmapTextures(int index, TextureID out[3])
{
    // Clearing first lets SetupObjectLightmaps ignore the return value and just test the first ID
    // for 0.
    out[0] = out[1] = out[2] = 0;
    const LightmapAccess& access = GetLightmapAccess();
    return access.getLightmapTextures != nullptr && access.getLightmapTextures(index, out);
}

bool HasUsableLightProbes()
{
    // The coefficient entry is checked too, because SelectForwardLights calls it without a null
    // test of its own.
    const LightmapAccess& access = GetLightmapAccess();
    return access.hasLightProbes != nullptr && access.getLightProbeCoefficients != nullptr && access.hasLightProbes();
}
