#pragma once
// The GL value of each render-state enumeration, as the OpenGL ES 2.0 device
// applies them. Both Disabled and Never compare as GL NEVER; a device given
// NEVER as depth function turns the depth test off.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

extern const uint32_t kBlendModeGL[kBlendModeCount];
extern const uint32_t kBlendOpGL[kBlendOpCount];
extern const uint32_t kCompareFuncGL[kFuncCount];
extern const uint32_t kStencilOpGL[kStencilOpCount];
