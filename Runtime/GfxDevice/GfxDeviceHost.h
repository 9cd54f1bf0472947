#pragma once
// What the graphics devices need of the application host that owns the
// window and its drawing surface: device creation, presentation, the
// back-buffer resolve for render targets, and the engine's default
// framebuffer (the one the devices bind to draw to the screen). Processes
// without a host (device tests, benchmarks) leave it unset: the device is
// then made over the GL layer's own drawable, presenting swaps it, and the
// default framebuffer is 0. Main thread.

#include <cstdint>

class GfxDevice;

struct GfxDeviceHost
{
    // The window, context and surface, then the device; null on failure.
    GfxDevice* (*createDevice)();
    // Presents the frame just drawn.
    void (*presentFrame)();
    // Whether copying the back buffer into that framebuffer needs a resolve.
    bool (*needsBackbufferResolve)(uint32_t framebuffer);
    // Resolves the back buffer into the render target's attachments; false
    // when no resolve was needed (nothing changed).
    bool (*resolveBackbufferInto)(uint32_t framebuffer, uint32_t colorTexture, uint32_t colorRenderbuffer,
                                  uint32_t depthTexture, uint32_t depthRenderbuffer);
};

// The host's entries, or null to have none.
void SetGfxDeviceHost(const GfxDeviceHost* host);
const GfxDeviceHost* GetGfxDeviceHost();

// The GL framebuffer the devices bind when they draw to the screen; the
// host's surface sets it, also when it replaces its framebuffer.
void SetDefaultFramebufferGLES(uint32_t framebuffer);
uint32_t GetDefaultFramebufferGLES();
