// Render targets of the OpenGL ES 1.1 device: colour and depth surfaces, one
// scratch framebuffer of the device that every render texture is attached
// to in turn (through the OES framebuffer entry points), and copies of the
// current frame buffer into a surface. No depth textures on 1.1.

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Platform/gles/GLESContext.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <GLES/glext.h>

namespace
{
const FramebufferCalls& Framebuffers()
{
    return GetExtensionsGLES().framebuffer;
}

// Acts on the texture bound to GL_TEXTURE_2D on the active unit, so callers bind first; without
// the entry point the levels are left as they are.
void GenerateMipmap()
{
    if (GetExtensionsGLES().generateMipmap != nullptr)
        GetExtensionsGLES().generateMipmap(GL_TEXTURE_2D);
}

// Covers the entry points that the code below calls without a null test of its own, so one missing
// call turns render targets off as a whole.
bool HasFramebufferCalls()
{
    const FramebufferCalls& calls = Framebuffers();
    return calls.genFramebuffers != nullptr && calls.bindFramebuffer != nullptr &&
           calls.genRenderbuffers != nullptr && calls.bindRenderbuffer != nullptr &&
           calls.renderbufferStorage != nullptr && calls.framebufferTexture2D != nullptr &&
           calls.framebufferRenderbuffer != nullptr && calls.deleteRenderbuffers != nullptr;
}

// The framebuffer bound now; a query GL refuses stands for the default one.
GLint BoundFramebuffer(GLint defaultFramebuffer)
{
    while (glGetError() != GL_NO_ERROR)
    {
    }
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    return glGetError() != GL_NO_ERROR ? defaultFramebuffer : bound;
}
} // namespace

// Made on first need and kept in m_ScratchFramebuffer; the result is 0 while render-to-texture or
// the entry points are missing, and a later call tries again.
GLuint GfxDeviceGLES::GetScratchFramebuffer()
{
    if (m_ScratchFramebuffer == 0 && gGraphicsCaps.hasRenderToTexture && HasFramebufferCalls())
        Framebuffers().genFramebuffers(1, &m_ScratchFramebuffer);
    return m_ScratchFramebuffer;
}

RenderSurfaceBase* GfxDeviceGLES::CreateRenderColorSurface(TextureID texture, int width, int height, int format,
                                                           uint32_t flags)
{
    if (!HasFramebufferCalls())
        return nullptr;
    RenderSurfaceBase* surface = NewColorSurfaceIfRenderableGLES(texture, width, height, format, flags);
    if (surface == nullptr || IsDepthRenderTextureFormat(format))
        return surface;
    // The texture has to be bound before the next steps, as both the allocation and GenerateMipmap
    // work on the bound texture.
    SetTexture(0, texture, kTexDim2D);
    AllocateColorTexture2DGLES(GetRenderColorFormatGLES(format), width, height);
    if ((flags & kSurfaceCreateMipmap) != 0)
        GenerateMipmap();
    return surface;
}

RenderSurfaceBase* GfxDeviceGLES::CreateRenderDepthSurface(TextureID texture, int width, int height,
                                                           DepthBufferFormat format)
{
    if (!gGraphicsCaps.hasRenderToTexture || !HasFramebufferCalls())
        return nullptr;
    RenderSurfaceBase* surface = NewRenderSurfaceGLES(texture, width, height, false, format, 0);
    // With kDepthFormatNone no renderbuffer is made, yet the surface is still useful:
    // SetRenderTargets picks the scratch framebuffer only for a colour and depth pair.
    if (format != kDepthFormatNone)
    {
        const FramebufferCalls& calls = Framebuffers();
        calls.genRenderbuffers(1, &surface->renderbuffer);
        calls.bindRenderbuffer(GL_RENDERBUFFER_OES, surface->renderbuffer);
        calls.renderbufferStorage(GL_RENDERBUFFER_OES,
                                  GetDepthRenderbufferFormatGLES(format, gGraphicsCaps.gles.has24DepthFormat), width,
                                  height);
    }
    return surface;
}

// Takes the pointer by reference and nulls it, so a second call with the same variable does
// nothing.
void GfxDeviceGLES::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    if (surface == nullptr)
        return;
    LeaveSurfaceBeforeDestroy(surface);
    // Only colour surfaces delete their texture; a depth surface leaves textureID alone, even if
    // it is set.
    if (surface->textureID != 0 && surface->colorSurface && !IsDepthRenderTextureFormat(surface->format))
        DeleteTexture(surface->textureID);
    if (surface->renderbuffer != 0 && Framebuffers().deleteRenderbuffers != nullptr)
        Framebuffers().deleteRenderbuffers(1, &surface->renderbuffer);
    ORREX_DELETE(surface, kMemRenderer);
    surface = nullptr;
    // GL may hand out a deleted name again, so cached bindings must not outlive the deletions
    // above.
    InvalidateState();
}

// Returns true only when the binding was switched. A colour and a depth surface together select
// the scratch framebuffer; if either is null, the default framebuffer comes back.
bool GfxDeviceGLES::SetRenderTargets(int count, RenderSurfaceBase** colorSurfaces, RenderSurfaceBase* depthSurface,
                                     int mipLevel, int /*face*/)
{
    RenderSurfaceBase* color = FirstColorSurface(count, colorSurfaces);
    if (IsRenderTargetSet(color, depthSurface, mipLevel) || !HasFramebufferCalls())
        return false;
    RenderTargetStateGLES& state = GetRenderTargetStateGLES();
    // -1 means not yet asked. The query must run before the first bind of the scratch framebuffer,
    // or that one would be remembered as the default, which need not be 0.
    if (state.defaultFramebuffer == -1)
        state.defaultFramebuffer = BoundFramebuffer(0);

    const FramebufferCalls& calls = Framebuffers();
    if (color != nullptr && depthSurface != nullptr)
    {
        calls.bindFramebuffer(GL_FRAMEBUFFER_OES, GetScratchFramebuffer());
        // Attaching replaces what the previous target left on the scratch framebuffer, so a switch
        // between two render textures needs no detach.
        if (color->textureID != 0 && !IsDepthRenderTextureFormat(color->format))
            calls.framebufferTexture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D,
                                       GLuint(color->textureID), 0);
        else if (color->renderbuffer != 0)
            calls.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                          color->renderbuffer);
        // No depth textures on 1.1: the renderbuffer, or 0 to detach.
        calls.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                      depthSurface->renderbuffer);
    }
    else
    {
        // Attachments are removed while the scratch framebuffer is still bound, since the calls
        // act on the bound one. With default 0 and scratch 1, bound is 1 and both are detached;
        // with bound 0 nothing is touched.
        const GLint bound = BoundFramebuffer(state.defaultFramebuffer);
        if (bound != state.defaultFramebuffer)
        {
            GLint type = 0;
            if (GetExtensionsGLES().getFramebufferAttachmentParameteriv != nullptr)
                GetExtensionsGLES().getFramebufferAttachmentParameteriv(
                    GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_OES, &type);
            // If the query entry point is missing, type stays 0 and the texture form is used; name
            // 0 detaches in either form.
            if (type == GL_RENDERBUFFER_OES)
                calls.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, 0);
            else
                calls.framebufferTexture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, 0, 0);
            calls.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, 0);
        }
        calls.bindFramebuffer(GL_FRAMEBUFFER_OES, GLuint(state.defaultFramebuffer));
    }

    RecordRenderTargetSwitch(color, depthSurface, mipLevel);
    return true;
}

void GfxDeviceGLES::GenerateMipmap2D()
{
    GenerateMipmap();
}

// The host does the copy when it reports that the back buffer must be resolved; otherwise the
// bound framebuffer is copied directly and depth is ignored.
void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                                          int height)
{
    if (color == nullptr)
        return;
    const GfxDeviceHost* host = GetGfxDeviceHost();
    const GLuint framebuffer = GetScratchFramebuffer();
    if (host != nullptr && host->needsBackbufferResolve != nullptr && host->resolveBackbufferInto != nullptr &&
        host->needsBackbufferResolve(framebuffer))
    {
        // The whole frame goes into the surfaces; the rectangle is not used.
        host->resolveBackbufferInto(framebuffer, IsDepthRenderTextureFormat(color->format) ? 0 : color->textureID,
                                    color->renderbuffer, 0, depth != nullptr ? depth->renderbuffer : 0);
        return;
    }
    SetTexture(0, color->textureID, kTexDim2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Writes level 0 from its corner (0, 0); x and y pick the start in the framebuffer. The
    // texture needs storage already, since this call replaces texels and allocates none.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
}

int GfxDeviceGLES::GetDefaultRTFormat() const
{
    const int format = GetActiveColorFormat();
    // The range test comes before the array read. A format out of range or marked unsupported
    // yields 0: ProbeCapsGLES11 clears entry 2, so an active format 2 gives 0.
    return format >= 0 && format < kRTFormatCount && gGraphicsCaps.supportsRenderTextureFormat[format] ? format : 0;
}
