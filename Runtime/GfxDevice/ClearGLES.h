#pragma once
// The clear both OpenGL ES devices share. Colour and depth writes are turned
// on for it; the device's cached write mask, depth write and current blend
// and depth states are updated to match.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

struct ClearStateGLES
{
    int& colorWriteMask;
    int& depthWrite;
    const DeviceBlendState*& currBlendState;
    const DeviceDepthState*& currDepthState;
};

// colorTarget: whether the active target has colour to clear.
void ClearBuffersGLES(uint32_t clearFlags, const float color[4], float depth, int stencil, bool colorTarget,
                      ClearStateGLES state);
