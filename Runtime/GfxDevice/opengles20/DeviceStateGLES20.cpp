/*
 * Resets a texture unit's cached values and recomputes the world-view product when it is stale.
 */
#include "Runtime/GfxDevice/opengles20/DeviceStateGLES20.h"

void TextureUnitStateGLES20::Reset()
{
    ResetCommon();
    dimension = 0;
    for (float& c : constantColor)
        c = -1.0f;
}

void TransformStateGLES20::UpdateWorldView()
{
    if (dirty & (kWorldDirty | kViewDirty))
    {
        MultiplyMatrices4x4(&view, &world, &worldView);
        // The projection bit is left as it was.
        dirty &= ~(uint32_t)(kWorldDirty | kViewDirty);
    }
}
