#include "Runtime/GfxDevice/GfxDeviceHost.h"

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

void SetDefaultFramebufferGLES(uint32_t framebuffer)
{
    g_DefaultFramebuffer = framebuffer;
}

uint32_t GetDefaultFramebufferGLES()
{
    return g_DefaultFramebuffer;
}
