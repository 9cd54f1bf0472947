/*
 * Picks GL formats for render surfaces, makes the surface records and holds the render-target
 * state shared by the GL ES devices. The format choosers depend only on their arguments, while the
 * queries at the end read the shared state and may ask GL for the back buffer's channel bits. A
 * null active colour surface stands for the back buffer throughout.
 */
#include "Runtime/GfxDevice/RenderSurfaceGLES.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace
{
RenderTargetStateGLES g_State = {nullptr, nullptr, -1, -1, -1};
} // namespace

RenderColorFormatGLES GetRenderColorFormatGLES(int renderTextureFormat)
{
    switch (renderTextureFormat)
    {
    case kRTFormatARGB32:
        return {GL_RGBA, GL_UNSIGNED_BYTE};
    case kRTFormatRGB565:
        return {GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case kRTFormatARGB4444:
        return {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4};
    case kRTFormatARGB1555:
        return {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1};
    default:
        // A zero format is the mark that NewColorSurfaceIfRenderableGLES tests for.
        return {0, 0};
    }
}

DepthFormatGLES20 GetDepthFormatGLES20(int depthFormat, bool packedDepthStencil, bool depth24)
{
    // Packed comes first so that a device with both capabilities gets stencil along with its
    // 24-bit depth.
    if (depthFormat == kDepthFormat24 && packedDepthStencil)
        return {GL_DEPTH24_STENCIL8_OES, GL_DEPTH_STENCIL_OES, GL_UNSIGNED_INT_24_8_OES};
    if (depthFormat == kDepthFormat24 && depth24)
        return {GL_DEPTH_COMPONENT24_OES, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
    return {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
}

uint32_t GetDepthRenderbufferFormatGLES(int depthFormat, bool depth24)
{
    // GL_DEPTH_COMPONENT16_OES has the core value.
    return depthFormat == kDepthFormat24 && depth24 ? GL_DEPTH_COMPONENT24_OES : GL_DEPTH_COMPONENT16;
}

RenderSurfaceBase* NewColorSurfaceIfRenderableGLES(int32_t texture, int width, int height, int format,
                                                   uint32_t flags)
{
    // The range tests must precede the table lookup, which would otherwise read outside the array.
    if (!gGraphicsCaps.hasRenderToTexture || format < 0 || format >= kRTFormatCount ||
        !gGraphicsCaps.supportsRenderTextureFormat[format])
        return nullptr;
    // Depth formats have no GL colour format either, but are let through.
    if (GetRenderColorFormatGLES(format).format == 0 && !IsDepthRenderTextureFormat(format))
        return nullptr;
    return NewRenderSurfaceGLES(texture, width, height, true, format, flags);
}

void AllocateColorTexture2DGLES(RenderColorFormatGLES gl, int width, int height)
{
    // Only level 0 is allocated, and GL's default minifying filter needs mipmaps, so the texture
    // would be incomplete without this. Clamping is likewise required by ES 2.0 for sizes that are
    // not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(gl.format), width, height, 0, gl.format, gl.type, nullptr);
}

RenderSurfaceBase* NewRenderSurfaceGLES(int32_t texture, int width, int height, bool color, int format,
                                        uint32_t flags)
{
    RenderSurfaceBase* surface = ORREX_NEW(RenderSurfaceBase, kMemRenderer)();
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->colorSurface = color;
    surface->renderbuffer = 0;
    surface->format = format;
    surface->flags = flags;
    return surface;
}

int RenderTextureFormatFromChannelBits(int red, int green, int blue, int alpha)
{
    if (red == 4 && green == 4 && blue == 4 && alpha == 4)
        return kRTFormatARGB4444;
    if (red == 5 && green == 5 && blue == 5 && alpha == 1)
        return kRTFormatARGB1555;
    if (red == 5 && green == 6 && blue == 5 && alpha == 0)
        return kRTFormatRGB565;
    // Only exact matches count above, so 8-8-8-8 and 8-8-8-0 both land here.
    return kRTFormatARGB32;
}

RenderTargetStateGLES& GetRenderTargetStateGLES()
{
    return g_State;
}

void ResetRenderTargetStateGLES()
{
    // Keep in step with the initialiser of g_State. The surface pointers are dropped, not freed.
    g_State = {nullptr, nullptr, -1, -1, -1};
}

int GetBackBufferRenderTextureFormat()
{
    if (g_State.backBufferFormat < 0)
    {
        // The channel bits describe whatever is bound; only the back buffer's count.
        if (g_State.activeColor != nullptr)
            return kRTFormatARGB32;
        // If a query fails, its zero stays and the result falls back to ARGB32, which is then
        // remembered.
        GLint bits[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_RED_BITS, &bits[0]);
        glGetIntegerv(GL_GREEN_BITS, &bits[1]);
        glGetIntegerv(GL_BLUE_BITS, &bits[2]);
        glGetIntegerv(GL_ALPHA_BITS, &bits[3]);
        g_State.backBufferFormat = RenderTextureFormatFromChannelBits(bits[0], bits[1], bits[2], bits[3]);
    }
    return g_State.backBufferFormat;
}

int GetActiveColorFormat()
{
    if (g_State.activeColor != nullptr)
        return g_State.activeColor->format;
    return GetBackBufferRenderTextureFormat();
}

bool IsActiveTargetColor()
{
    // The null test comes first: the back buffer has no record to read a format from.
    return g_State.activeColor == nullptr || !IsDepthRenderTextureFormat(g_State.activeColor->format);
}
