#include "Runtime/Camera/LightmapAccess.h"

LightmapAccess& GetLightmapAccess()
{
    static LightmapAccess access = {};
    return access;
}

int GetLightmapsMode()
{
    const LightmapAccess& access = GetLightmapAccess();
    return access.getLightmapsMode != nullptr ? access.getLightmapsMode() : 0;
}

bool GetLightmapTextures(int index, TextureID out[3])
{
    out[0] = out[1] = out[2] = 0;
    const LightmapAccess& access = GetLightmapAccess();
    return access.getLightmapTextures != nullptr && access.getLightmapTextures(index, out);
}

bool HasUsableLightProbes()
{
    const LightmapAccess& access = GetLightmapAccess();
    return access.hasLightProbes != nullptr && access.getLightProbeCoefficients != nullptr && access.hasLightProbes();
}
