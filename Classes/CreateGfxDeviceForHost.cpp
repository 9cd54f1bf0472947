/*
 * Connects the engine's graphics device layer to the host's window and drawing surface through one
 * table of function pointers. Creation builds the window and context first, passes the resulting
 * size on, and then picks the device that matches the context's API. Registration must come before
 * the engine asks for a device.
 */
#include "Classes/CreateGfxDeviceForHost.h"

#include "Classes/CreateWindowAndContext.h"
#include "Classes/iPhone_GlesSupport.h"
#include "Platform/uikit/UIView.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Camera/RenderManager.h"

namespace
{
bool NeedsResolve(uint32_t framebuffer)
{
    return NeedsBackbufferResolve(GLuint(framebuffer));
}

bool Resolve(uint32_t framebuffer, uint32_t colorTexture, uint32_t colorRenderbuffer, uint32_t depthTexture,
             uint32_t depthRenderbuffer)
{
    return ResolveBackbufferInto(framebuffer, colorTexture, colorRenderbuffer, depthTexture, depthRenderbuffer);
}

// Static storage matters here: registration hands out this table's address, and unregistering
// compares against it.
const GfxDeviceHost kHost = {&CreateGfxDeviceForHost, &HostPresentFrame, &NeedsResolve, &Resolve};
} // namespace

GfxDevice* CreateGfxDeviceForHost()
{
    UIWindow* window = nullptr;
    int width = 0;
    int height = 0;
    int api = 0;
    if (!CreateWindowAndContext(&window, &width, &height, &api))
        return nullptr;
    SetRootView(window);
    SetScreenSize(width, height);
    if (RenderManager* render = GetRenderManagerPtr())
        render->SetWindowRect(Rectf(0.0f, 0.0f, float(width), float(height)));
    // The window and context already exist at this point and stay in the host state after a null
    // return, until ReleaseWindowAndContext.
    if (api != 1 && api != 2)
        return nullptr;
    return CreateGfxDeviceForAPI(api);
}

void RegisterHostGfxDevice()
{
    SetGfxDeviceHost(&kHost);
}

void UnregisterHostGfxDevice()
{
    // A different host registered since then is left in place.
    if (GetGfxDeviceHost() == &kHost)
        SetGfxDeviceHost(nullptr);
}
