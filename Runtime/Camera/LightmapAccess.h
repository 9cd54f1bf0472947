#pragma once
// What the render loops and the light selection read of the scene's
// lightmap settings and light probes. The entries answer from the level's
// LightmapSettings and its probe asset; tests may replace them, and while an
// entry is empty the scene has no lightmaps (mode 0, no textures) and no
// light probes. Main thread.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class BaseRenderer;
struct TransformInfo;

struct LightmapAccess
{
    // "m_LightmapsMode" of the scene's lightmap settings: 0 single, 1 dual,
    // 2 directional.
    int (*getLightmapsMode)();
    // The texture IDs (main, second, third) of lightmap entry index, 0 where
    // a texture is missing; false when the index is beyond the list.
    bool (*getLightmapTextures)(int index, TextureID out[3]);
    // The current light probes exist and hold at least one tetrahedron.
    bool (*hasLightProbes)();
    // The 27 coefficients the probes give the renderer.
    void (*getLightProbeCoefficients)(BaseRenderer& renderer, const TransformInfo& info, float out[27]);
};
LightmapAccess& GetLightmapAccess();

// Through the entries above, with their empty answers.
int GetLightmapsMode();
bool GetLightmapTextures(int index, TextureID out[3]);
bool HasUsableLightProbes();
