#include "Runtime/GfxDevice/opengles20/DeviceStateGLES20.h"

void TextureUnitStateGLES20::Reset()
{
    texture = -1;
    dimension = 0;
    colorCombiner = (uint32_t)-1;
    alphaCombiner = (uint32_t)-1;
    for (float& c : constantColor)
        c = -1.0f;
    texGen = -1;
    textureMatrix.SetIdentity();
    mipBias = 1.0e6f;
    identityMatrix = true;
    needsPosition = false;
    needsNormal = false;
}

void TransformStateGLES20::UpdateWorldView()
{
    if (dirty & (kWorldDirty | kViewDirty))
    {
        MultiplyMatrices4x4(&view, &world, &worldView);
        dirty &= ~(uint32_t)(kWorldDirty | kViewDirty);
    }
}
