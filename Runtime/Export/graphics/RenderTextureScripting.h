#pragma once
// What the render-texture bindings hand scripts: depth bits for the stored
// depth format, and the managed RenderBufferHandle.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct RenderSurfaceBase;

// 0, 16 or 24 for the depth formats none, 16-bit and 24-bit; 0 for any other.
inline int DepthBitsOfFormat(int depthFormat)
{
    static const int kBits[] = {0, 16, 24};
    return depthFormat >= 0 && depthFormat < 3 ? kBits[depthFormat] : 0;
}

// The managed RenderBufferHandle: the render texture's instance ID (0 for
// none), then the device surface. Pointer-sized on 64-bit, so 16 bytes.
struct ScriptingRenderBuffer
{
    int m_RenderTextureInstanceID;
    RenderSurfaceBase* m_BufferPtr;
};
