/*
 * Stores the default context settings, then brings up the graphics device.
 */
#include "Platform/gles/GLESContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"

bool InitializeOffscreenGraphics()
{
    SetGLESContextSettings(DefaultGLESContextSettings());
    return InitializeGfxDevice();
}
