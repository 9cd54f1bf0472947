#pragma once
// The OpenGL ES 2.0 device for benchmarks that draw or upload on Mesa: a
// current off-screen context, the shader runtime and the engine's device,
// installed as the global one. Null, with the reason on standard error, when
// no ES 2.0 context can be made. Once per benchmark executable.

#include "External/shaderlang/ShaderLang.h"
#include "Platform/gles/GLESContext.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"

#include <cstdio>

inline GfxDeviceGLES20* CreateBenchDeviceGLES20()
{
    if (CreateGLESContext(DefaultGLESContextSettings()) != kGLESAPI2)
    {
        std::fprintf(stderr, "no OpenGL ES 2.0 context: %s\n", GetGLESContextError());
        return nullptr;
    }
    InitShaderLang();
    GfxDeviceGLES20* device = static_cast<GfxDeviceGLES20*>(CreateGfxDeviceGLES20());
    SetGfxDevice(device);
    return device;
}
