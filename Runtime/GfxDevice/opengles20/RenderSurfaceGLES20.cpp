// Render targets of the OpenGL ES 2.0 device: colour and depth surfaces,
// switching between them and the back buffer through one framebuffer per
// target size, and copies of the current frame buffer into a surface.

#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"

#include "Platform/gles/GLESContext.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/RenderSurfaceGLES.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <GLES2/gl2ext.h>

namespace
{
// Leaves the new renderbuffer bound. The caller stores the name in a surface, and
// DestroyRenderSurface deletes it from there.
GLuint NewRenderbuffer(GLenum storage, int width, int height)
{
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, storage, width, height);
    return renderbuffer;
}
} // namespace

RenderSurfaceBase* GfxDeviceGLES20::CreateRenderColorSurface(TextureID texture, int width, int height, int format,
                                                             uint32_t flags)
{
    RenderSurfaceBase* surface = NewColorSurfaceIfRenderableGLES(texture, width, height, format, flags);
    if (surface == nullptr)
        return nullptr;
    if (IsDepthRenderTextureFormat(format))
    {
        // A depth-only target still needs a colour attachment.
        surface->renderbuffer = NewRenderbuffer(GL_RGBA4, width, height);
        // No storage is given to the texture on this path. SetRenderTargets tests the format as
        // well as the texture ID, so it attaches the renderbuffer.
        return surface;
    }

    const RenderColorFormatGLES gl = GetRenderColorFormatGLES(format);
    const bool cube = (flags & kSurfaceCreateCubemap) != 0;
    // The GL texture calls below act on the bound texture, so the binding must come first.
    SetTexture(0, texture, cube ? kTexDimCUBE : kTexDim2D);
    if (cube)
    {
        // The six face targets have consecutive values. ES 2.0 wants the internal format to equal
        // the pixel format, hence gl.format twice. Cubemaps return before the mip step, so the
        // mipmap flag has no effect on them here.
        for (int face = 0; face < 6; ++face)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GLint(gl.format), width, height, 0, gl.format,
                         gl.type, nullptr);
        return surface;
    }
    AllocateColorTexture2DGLES(gl, width, height);
    if ((flags & kSurfaceCreateMipmap) != 0)
    {
        ConsolePrintf("WARNING: Render target created with mip-map chain - potential performance penalty!\n");
        // This also allocates the smaller levels; until then only level 0 has storage.
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    return surface;
}

// Returns null when rendering to textures is not supported. A nonzero texture receives the depth
// storage itself; otherwise a renderbuffer does, unless the format is none, which leaves the
// surface without any storage.
RenderSurfaceBase* GfxDeviceGLES20::CreateRenderDepthSurface(TextureID texture, int width, int height,
                                                             DepthBufferFormat format)
{
    if (!gGraphicsCaps.hasRenderToTexture)
        return nullptr;
    RenderSurfaceBase* surface = NewRenderSurfaceGLES(texture, width, height, false, format, 0);
    const DepthFormatGLES20 gl =
        GetDepthFormatGLES20(format, gGraphicsCaps.hasStencil, gGraphicsCaps.gles20.has24DepthFormat);
    if (texture != 0)
    {
        SetTexture(0, texture, kTexDim2D);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(gl.textureFormat), width, height, 0, gl.textureFormat, gl.textureType,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Only level 0 exists, and the default minifying filter expects mip levels, which would
        // leave the texture incomplete. Clamping is needed as well for sizes that are not powers
        // of two on plain ES 2.0.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    else if (format != kDepthFormatNone)
        surface->renderbuffer = NewRenderbuffer(gl.renderbuffer, width, height);
    return surface;
}

// Accepts null and sets the caller's pointer to null. The surface owns its texture and its
// renderbuffer, so both go with it and the texture ID must not be used afterwards.
void GfxDeviceGLES20::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    if (surface == nullptr)
        return;
    // Switched away first, so that leaving a mip-chained target regenerates
    // the levels of a texture that still exists.
    LeaveSurfaceBeforeDestroy(surface);
    if (surface->textureID != 0)
        DeleteTexture(surface->textureID);
    if (surface->renderbuffer != 0)
        glDeleteRenderbuffers(1, &surface->renderbuffer);
    ORREX_DELETE(surface, kMemRenderer);
    surface = nullptr;
    // Deleting a bound GL object also unbinds it, so bindings remembered from before may no longer
    // hold.
    InvalidateState();
}

GLuint GfxDeviceGLES20::GetRenderTargetFramebuffer(int width, int height)
{
    // The lookup inserts 0 for a new size, and the reference writes the generated name back into
    // the map. Surfaces of equal size share one framebuffer, so its attachments have to be set
    // again at each switch.
    GLuint& framebuffer = m_RenderTargetFramebuffers[std::make_pair(width, height)];
    if (framebuffer == 0)
        glGenFramebuffers(1, &framebuffer);
    return framebuffer;
}

// Returns false when the requested targets are already set and true after a switch. A framebuffer
// for render targets is used only when both a colour and a depth surface are given; if either is
// missing, the default framebuffer is bound.
bool GfxDeviceGLES20::SetRenderTargets(int count, RenderSurfaceBase** colorSurfaces, RenderSurfaceBase* depthSurface,
                                       int mipLevel, int /*face*/)
{
    RenderSurfaceBase* color = FirstColorSurface(count, colorSurfaces);
    if (IsRenderTargetSet(color, depthSurface, mipLevel))
        return false;
    RenderTargetStateGLES& state = GetRenderTargetStateGLES();
    // The default framebuffer need not be 0, so its name is read from GL once, before the first
    // bind below can replace it.
    if (state.defaultFramebuffer == -1)
    {
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        state.defaultFramebuffer = bound;
    }

    if (color != nullptr && depthSurface != nullptr)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, GetRenderTargetFramebuffer(color->width, color->height));
        if (color->textureID != 0 && !IsDepthRenderTextureFormat(color->format))
        {
            // For a cubemap, mipLevel selects the face: 0 is positive X and 2 is positive Y. The
            // level attached is 0 in both cases.
            const GLenum target =
                (color->flags & kSurfaceCreateCubemap) != 0 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + mipLevel : GL_TEXTURE_2D;
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, GLuint(color->textureID), 0);
        }
        else if (color->renderbuffer != 0)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color->renderbuffer);
        // A surface with neither texture nor renderbuffer attaches renderbuffer 0, which removes
        // the depth buffer left by the previous user of this framebuffer.
        if (depthSurface->textureID != 0)
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, GLuint(depthSurface->textureID),
                                   0);
        else
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthSurface->renderbuffer);
        // Completeness is not enforced; the answer only reaches the driver's log.
        glCheckFramebufferStatus(GL_FRAMEBUFFER);
    }
    else
    {
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        // Attachments are removed while the old framebuffer is still bound, so it keeps no hold on
        // surfaces that may be destroyed. The test keeps the default framebuffer's own attachments
        // in place.
        if (bound != state.defaultFramebuffer)
        {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(state.defaultFramebuffer));
    }

    RecordRenderTargetSwitch(color, depthSurface, mipLevel);
    return true;
}

void GfxDeviceGLES20::GenerateMipmap2D()
{
    // Works on the 2D texture bound to the active unit, so the caller has to bind it first.
    glGenerateMipmap(GL_TEXTURE_2D);
}

// Takes one of three paths. If the host says the back buffer needs resolving, a request for the
// whole screen is resolved straight into the target, and a smaller area goes through a temporary
// copy. Otherwise the pixels are copied from the bound framebuffer.
void GfxDeviceGLES20::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y,
                                            int width, int height)
{
    if (color == nullptr)
        return;
    const GfxDeviceHost* host = GetGfxDeviceHost();
    const GLuint framebuffer = GetRenderTargetFramebuffer(color->width, color->height);
    // The pointers are tested before the call, so a host without these callbacks falls through to
    // the plain copy.
    if (host != nullptr && host->needsBackbufferResolve != nullptr && host->resolveBackbufferInto != nullptr &&
        host->needsBackbufferResolve(framebuffer))
    {
        // The host's screen is its drawable.
        int screenWidth = 0;
        int screenHeight = 0;
        GetGLESDrawableSize(&screenWidth, &screenHeight);
        const bool depthTexture = depth != nullptr && depth->textureID != 0;
        if (x == 0 && y == 0 && width == screenWidth && height == screenHeight)
        {
            // A target with a depth format has its colour storage in the renderbuffer, so 0 is
            // passed for its texture.
            host->resolveBackbufferInto(framebuffer, IsDepthRenderTextureFormat(color->format) ? 0 : color->textureID,
                                        color->renderbuffer, depthTexture ? depth->textureID : 0,
                                        depth != nullptr ? depth->renderbuffer : 0);
            return;
        }
        GrabThroughResolvedCopy(color, depth, framebuffer, x, y, width, height, screenWidth, screenHeight);
        return;
    }
    // The copy replaces pixels of level 0 from its lower left corner, so the texture must already
    // have storage.
    SetTexture(0, color->textureID, kTexDim2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
}

// Resolves the whole screen into temporary surfaces, makes them the current target and copies the
// wanted rectangle from there. The previous target is restored before the temporaries are
// destroyed.
void GfxDeviceGLES20::GrabThroughResolvedCopy(RenderSurfaceBase* color, RenderSurfaceBase* depth, GLuint framebuffer,
                                              int x, int y, int width, int height, int screenWidth, int screenHeight)
{
    // Engine texture IDs are GL names: the temporaries take theirs from the
    // same counter, or they could collide with a texture made later.
    RenderSurfaceBase* resolvedColor =
        CreateRenderColorSurface(CreateTextureID(), screenWidth, screenHeight, color->format, 0);
    RenderSurfaceBase* resolvedDepth = CreateRenderDepthSurface(
        CreateTextureID(), screenWidth, screenHeight, DepthBufferFormat(depth != nullptr ? depth->format : 0));
    // Either creation can fail on its own; DestroyRenderSurface ignores null, so both can be
    // passed to it.
    if (resolvedColor == nullptr || resolvedDepth == nullptr)
    {
        DestroyRenderSurface(resolvedColor);
        DestroyRenderSurface(resolvedDepth);
        return;
    }
    GetGfxDeviceHost()->resolveBackbufferInto(framebuffer, resolvedColor->textureID, resolvedColor->renderbuffer,
                                              resolvedDepth->textureID, resolvedDepth->renderbuffer);

    // Both the GL binding and the recorded surfaces are saved, because SetRenderTargets below
    // changes the two together.
    GLint remembered = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &remembered);
    RenderTargetStateGLES& state = GetRenderTargetStateGLES();
    RenderSurfaceBase* rememberedColor = state.activeColor;
    RenderSurfaceBase* rememberedDepth = state.activeDepth;
    const int rememberedFace = state.activeFace;

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // glCopyTexSubImage2D reads from the bound framebuffer, so the resolved surfaces must be the
    // target before the copy.
    SetRenderTargets(1, &resolvedColor, resolvedDepth, -1, 0);
    SetTexture(0, color->textureID, kTexDim2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    // The binding is restored first because SetRenderTargets reads it when one of the remembered
    // surfaces is null.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(remembered));
    SetRenderTargets(1, &rememberedColor, rememberedDepth, rememberedFace, 0);
    DestroyRenderSurface(resolvedColor);
    DestroyRenderSurface(resolvedDepth);
}

int GfxDeviceGLES20::GetDefaultRTFormat() const
{
    const int format = GetBackBufferRenderTextureFormat();
    // Falls back to ARGB32 when the back buffer's own format cannot be rendered to.
    return gGraphicsCaps.supportsRenderTextureFormat[format] ? format : kRTFormatARGB32;
}
