#pragma once
// The record behind a render texture's colour or depth surface. The device
// makes and destroys it (CreateRenderColorSurface, CreateRenderDepthSurface,
// DestroyRenderSurface); the render texture only holds the pointer. GL names
// are the engine's texture IDs and the device's renderbuffers. Main thread.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

// Creation flags of a colour surface.
enum RenderSurfaceFlags
{
    kSurfaceCreateCubemap = 1,
    kSurfaceCreateMipmap = 2,
    kSurfaceCreateSRGB = 4,
};

struct RenderSurfaceBase
{
    TextureID textureID; // backing texture, 0 for none
    int32_t width;       // [Units: pixels]
    int32_t height;
    bool colorSurface;
    uint32_t renderbuffer; // 0 for none
    // RenderTextureFormat of a colour surface, DepthBufferFormat of a depth one.
    int32_t format;
    uint32_t flags; // RenderSurfaceFlags, colour surfaces only
};
