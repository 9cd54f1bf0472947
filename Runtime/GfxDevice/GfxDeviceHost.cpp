#include "Runtime/GfxDevice/GfxDeviceHost.h"

#include "Runtime/GfxDevice/RenderSurfaceGLES.h"

namespace
{
const GfxDeviceHost* g_Host = nullptr;
uint32_t g_DefaultFramebuffer = 0;
} // namespace

void SetGfxDeviceHost(const GfxDeviceHost* host)
{
    g_Host = host;
}

const GfxDeviceHost* GetGfxDeviceHost()
{
    return g_Host;
}

// The host re-makes its framebuffer when the display format changes (after
// the player settings load): a device that has read the old one binds the
// new one from now on, and reads the back buffer's format again.
void SetDefaultFramebufferGLES(uint32_t framebuffer)
{
    g_DefaultFramebuffer = framebuffer;
    RenderTargetStateGLES& targets = GetRenderTargetStateGLES();
    if (targets.defaultFramebuffer != -1 && targets.defaultFramebuffer != int(framebuffer))
    {
        targets.defaultFramebuffer = int(framebuffer);
        targets.backBufferFormat = -1;
    }
}

uint32_t GetDefaultFramebufferGLES()
{
    return g_DefaultFramebuffer;
}
