/*
 * Creates the framebuffer the game draws into, resizes and rebuilds it, and presents it.
 * ProbeSurfaceExtensions has to run before InitSurface, because the sample count is kept only if
 * the probe found multisampling. InitSurface passes through CreateSurface, which works out the
 * pixel size, to CreateFramebuffer for the colour storage and then
 * CreateMultisampleAndDepthBuffers for the rest. PresentSurface finishes a frame and only
 * afterwards rebuilds whatever the settings have changed. The probe results, content scale and
 * screenshot hooks are file-wide state, and framebuffer calls go through the table that GL picks
 * for the host context.
 */
#include "Classes/iPhone_GlesSupport.h"

#include "Classes/EAGLView.h"
#include "Classes/HostState.h"
#include "Platform/gles/EAGLContext.h"
#include "Platform/gles/GLESExtensions.h"
#include "Platform/uikit/UIScreen.h"
#include "Runtime/GfxDevice/ColorFormatRenderTest.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>

#include <cmath>
#include <cstdio>

namespace
{
// What the last probe found. Until ProbeSurfaceExtensions runs the defaults hold, so surfaces get
// no multisampling and presents skip the discard.
struct SurfaceExtensions
{
    bool discardSupported = false;
    bool multisampleSupported = false;
    PFNGLDISCARDFRAMEBUFFEREXTPROC discard = nullptr;
    // The Apple extension's calls, or the ES 3.0 core's storage with no
    // resolve call: the resolve is then a blit of the whole surface.
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC storageMultisample = nullptr;
    // Null with multisampling supported means the core path: ResolveBound tests this pointer to
    // choose between the extension's call and a blit.
    PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC resolveMultisample = nullptr;
    // The settings asked for multisampling where there is none; said once.
    bool unavailableReported = false;
};
SurfaceExtensions g_Extensions;
float g_ContentScale = 1.0f;
PendingScreenshotHooks g_ScreenshotHooks = {nullptr, nullptr};

// The framebuffer calls of the host context's level.
const FramebufferCalls& GL()
{
    // Static because callers keep the returned reference. The table is filled on the first call
    // made with an ES 1.1 host context and reused from then on; with no context, or another API,
    // the core calls are returned.
    static FramebufferCalls oes;
    static bool oesLoaded = false;
    const EAGLContext* context = GetHostState().context;
    if (context == nullptr || context->GetAPI() != kGLESAPI1)
        return GetCoreFramebufferCalls();
    if (!oesLoaded)
    {
        oes = LoadOESFramebufferCalls();
        oesLoaded = true;
    }
    return oes;
}

// A count of 0 or 1 means off, so a surface with msaaSamples 1 is drawn straight into its main
// framebuffer and never resolved.
bool Multisampling(const EAGLSurfaceDesc& surface)
{
    return surface.msaaSamples >= 2 && g_Extensions.multisampleSupported;
}

GLint CurrentBinding(GLenum binding)
{
    GLint value = 0;
    glGetIntegerv(binding, &value);
    return value;
}

// Makes the host's context current when another is; restores it on leaving.
class HostContextScope
{
public:
    // Without a host context nothing is switched and the destructor does nothing. A null previous
    // context is still recorded, so leaving the scope goes back to having none current.
    HostContextScope() : m_Previous(EAGLContext::GetCurrentContext())
    {
        EAGLContext* host = GetHostState().context;
        m_Switched = host != nullptr && m_Previous != host;
        if (m_Switched)
            EAGLContext::SetCurrentContext(host);
    }
    ~HostContextScope()
    {
        if (m_Switched)
            EAGLContext::SetCurrentContext(m_Previous);
    }
    HostContextScope(const HostContextScope&) = delete;
    HostContextScope& operator=(const HostContextScope&) = delete;

private:
    EAGLContext* m_Previous;
    bool m_Switched;
};

void FinishRendering()
{
    if (GfxDevice* device = GetGfxDevicePtr())
        device->FinishRendering();
}

// Takes the name by reference and zeroes it, so that a second call is harmless and a zero name
// always means there is no buffer.
void DeleteRenderbuffer(GLuint& name)
{
    if (name != 0)
        GLES_CHK(GL().deleteRenderbuffers(1, &name));
    name = 0;
}

// Leaves the main framebuffer and its colour renderbuffer alone, which lets the sample count
// change without touching the layer's storage.
void DestroyMultisampleAndDepthBuffers(EAGLSurfaceDesc* surface)
{
    DeleteRenderbuffer(surface->depthbuffer);
    DeleteRenderbuffer(surface->msaaDepthbuffer);
    DeleteRenderbuffer(surface->msaaRenderbuffer);
    if (surface->msaaFramebuffer != 0)
        GLES_CHK(GL().deleteFramebuffers(1, &surface->msaaFramebuffer));
    surface->msaaFramebuffer = 0;
}

// Rebuilds everything but the main colour storage, from msaaSamples, depthFormat and the current
// size. Depth goes to just one place: the multisample framebuffer when there is one, otherwise the
// main one. On return the framebuffer to draw into is bound and registered as the default, but the
// bound renderbuffer may be a depth or multisample one, so callers bind the colour renderbuffer
// again.
void CreateMultisampleAndDepthBuffers(EAGLSurfaceDesc* surface)
{
    const FramebufferCalls& gl = GL();
    const GLsizei width = GLsizei(surface->width);
    const GLsizei height = GLsizei(surface->height);

    // The main framebuffer is bound before the old buffers go, because GL detaches a deleted
    // renderbuffer only from the framebuffer bound at that moment. Otherwise a switch to
    // multisampling would leave the old depth buffer attached to it.
    GLES_CHK(gl.bindRenderbuffer(GL_RENDERBUFFER, surface->renderbuffer));
    GLES_CHK(gl.bindFramebuffer(GL_FRAMEBUFFER, surface->framebuffer));
    SetDefaultFramebufferGLES(surface->framebuffer);
    DestroyMultisampleAndDepthBuffers(surface);
    // Bound again because deleting a bound object resets its binding to 0, and the depth-only
    // branch below attaches to whatever framebuffer is bound.
    GLES_CHK(gl.bindRenderbuffer(GL_RENDERBUFFER, surface->renderbuffer));
    GLES_CHK(gl.bindFramebuffer(GL_FRAMEBUFFER, surface->framebuffer));

    if (surface->msaaSamples >= 2 && g_Extensions.storageMultisample != nullptr)
    {
        // The colour storage's own format, which may have changed since the
        // surface was made: a blit resolves only between equal formats.
        const GLenum colorFormat = surface->use32bitColor ? GL_RGBA8_OES : GL_RGB565_OES;
        GLES_CHK(gl.genRenderbuffers(1, &surface->msaaRenderbuffer));
        GLES_CHK(gl.bindRenderbuffer(GL_RENDERBUFFER, surface->msaaRenderbuffer));
        GLES_CHK(gl.genFramebuffers(1, &surface->msaaFramebuffer));
        GLES_CHK(gl.bindFramebuffer(GL_FRAMEBUFFER, surface->msaaFramebuffer));
        SetDefaultFramebufferGLES(surface->msaaFramebuffer);
        GLES_CHK(g_Extensions.storageMultisample(GL_RENDERBUFFER, GLsizei(surface->msaaSamples), colorFormat, width,
                                                 height));
        GLES_CHK(gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                            surface->msaaRenderbuffer));
        if (surface->depthFormat != 0)
        {
            GLES_CHK(gl.genRenderbuffers(1, &surface->msaaDepthbuffer));
            GLES_CHK(gl.bindRenderbuffer(GL_RENDERBUFFER, surface->msaaDepthbuffer));
            // Here depthFormat only decides whether there is depth at all; the format is fixed at
            // 16 bits. The sample count must equal the colour buffer's or the framebuffer would be
            // incomplete.
            GLES_CHK(g_Extensions.storageMultisample(GL_RENDERBUFFER, GLsizei(surface->msaaSamples),
                                                     GL_DEPTH_COMPONENT16, width, height));
            GLES_CHK(gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                                surface->msaaDepthbuffer));
        }
    }
    else if (surface->depthFormat != 0)
    {
        GLES_CHK(gl.genRenderbuffers(1, &surface->depthbuffer));
        GLES_CHK(gl.bindRenderbuffer(GL_RENDERBUFFER, surface->depthbuffer));
        GLES_CHK(gl.renderbufferStorage(GL_RENDERBUFFER, surface->depthFormat, width, height));
        GLES_CHK(gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface->depthbuffer));
    }
}

void DestroyFramebuffer(EAGLSurfaceDesc* surface)
{
    const FramebufferCalls& gl = GL();
    if (surface->renderbuffer != 0)
    {
        // The storage call acts on the bound renderbuffer, so this one has to be bound while the
        // null layer is passed, and its name deleted only after that.
        GLES_CHK(gl.bindRenderbuffer(GL_RENDERBUFFER, surface->renderbuffer));
        if (EAGLContext* context = GetHostState().context)
            context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr);
        GLES_CHK(gl.bindRenderbuffer(GL_RENDERBUFFER, 0));
        DeleteRenderbuffer(surface->renderbuffer);
    }
    if (surface->framebuffer != 0)
        GLES_CHK(gl.deleteFramebuffers(1, &surface->framebuffer));
    surface->framebuffer = 0;
    DestroyMultisampleAndDepthBuffers(surface);
}

// Replaces the whole surface at the current width and height. All old names are destroyed first,
// so on failure framebuffer and renderbuffer both stay 0.
void CreateFramebuffer(EAGLSurfaceDesc* surface)
{
    const FramebufferCalls& gl = GL();
    const GLint oldRenderbuffer = CurrentBinding(GL_RENDERBUFFER_BINDING);
    DestroyFramebuffer(surface);

    // Set ahead of the storage call, which takes the layer as its source. The colour depth follows
    // use32bitColor, not the format field.
    EAGLDrawableProperties& properties = surface->eaglLayer->drawableProperties;
    properties.opaque = true;
    properties.retainedBacking = false;
    properties.colorFormat = surface->use32bitColor ? kEAGLColorFormatRGBA8 : kEAGLColorFormatRGB565;

    GLES_CHK(gl.genRenderbuffers(1, &surface->renderbuffer));
    GLES_CHK(gl.bindRenderbuffer(GL_RENDERBUFFER, surface->renderbuffer));
    EAGLContext* context = GetHostState().context;
    if (context != nullptr && context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, surface->eaglLayer))
    {
        GLES_CHK(gl.genFramebuffers(1, &surface->framebuffer));
        GLES_CHK(gl.bindFramebuffer(GL_FRAMEBUFFER, surface->framebuffer));
        SetDefaultFramebufferGLES(surface->framebuffer);
        GLES_CHK(gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->renderbuffer));
        CreateMultisampleAndDepthBuffers(surface);
    }
    else
    {
        // A zero renderbuffer is how ReadSurfaceFrame recognises that there is no surface.
        DeleteRenderbuffer(surface->renderbuffer);
        GLES_CHK(gl.bindRenderbuffer(GL_RENDERBUFFER, GLuint(oldRenderbuffer)));
        std::printf("FAILED allocating render buffer storage from gles context\n");
        std::fflush(stdout);
    }
}

// The multisample framebuffer, bound for reading, into the bound draw
// framebuffer; the scissor test applies, with either call.
void ResolveBound(const EAGLSurfaceDesc& surface)
{
    if (g_Extensions.resolveMultisample != nullptr)
    {
        GLES_CHK(g_Extensions.resolveMultisample());
        return;
    }
    // Source and destination rectangles are the same full surface, as a multisample blit may not
    // scale. Only colour is copied, so the destination's depth is left as it was.
    const GLint width = GLint(surface.width);
    const GLint height = GLint(surface.height);
    GLES_CHK(glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST));
}

// Changes the bindings and does not restore them: the multisample framebuffer stays bound for
// reading and the main one for drawing.
void Resolve(const EAGLSurfaceDesc& surface)
{
    const FramebufferCalls& gl = GL();
    GLES_CHK(gl.bindFramebuffer(GL_READ_FRAMEBUFFER_APPLE, surface.msaaFramebuffer));
    GLES_CHK(gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER_APPLE, surface.framebuffer));
    ResolveBound(surface);
}

void ReportMultisampleUnavailable()
{
    // Before the player has started the count is the default 0, so the single warning is not used
    // up before the quality settings are in effect.
    if (g_Extensions.unavailableReported || GetAntiAliasingSamples(0) < 2)
        return;
    g_Extensions.unavailableReported = true;
    const EAGLContext* context = GetHostState().context;
    if (context != nullptr && context->GetAPI() == kGLESAPI1)
        WarningString("OpenGL ES 1.1 has no multisampling: frames are drawn without the anti-aliasing the quality "
                      "settings ask for");
    else
        WarningString("The context has neither GL_APPLE_framebuffer_multisample nor OpenGL ES 3.0: frames are drawn "
                      "without the anti-aliasing the quality settings ask for");
}

void Discard(const EAGLSurfaceDesc& surface)
{
    // Three slots fit the longest list: colour, depth and stencil. Without multisampling or depth
    // the count is 1, stencil alone. Colour is listed only with multisampling, since otherwise it
    // is the picture about to be presented.
    GLenum attachments[3];
    GLsizei count = 0;
    if (Multisampling(surface))
        attachments[count++] = GL_COLOR_ATTACHMENT0;
    if (surface.depthFormat != 0)
        attachments[count++] = GL_DEPTH_ATTACHMENT;
    attachments[count++] = GL_STENCIL_ATTACHMENT;
    const GLenum target = Multisampling(surface) ? GLenum(GL_READ_FRAMEBUFFER_APPLE) : GLenum(GL_FRAMEBUFFER);
    GLES_CHK(g_Extensions.discard(target, count, attachments));
}
} // namespace

void CheckGLESError(const char* file, int line)
{
    // Reading the error also clears it, so a report belongs to the call just wrapped by GLES_CHK,
    // provided earlier calls were checked too.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
    {
        std::printf("OpenGLES error 0x%04X in %s:%i\n", unsigned(error), file, line);
        std::fflush(stdout);
    }
}

bool InitSurface(EAGLView* view, GLenum colorFormat, GLenum depthFormat, int samples, EAGLSurfaceDesc* surface)
{
    *surface = EAGLSurfaceDesc();
    surface->format = colorFormat;
    surface->depthFormat = depthFormat;
    // A negative count becomes 0, and so does any count when multisampling is unsupported.
    // Positive counts are not capped here; the limit of 4 is applied in GetAntiAliasingSamples.
    surface->msaaSamples = g_Extensions.multisampleSupported && samples > 0 ? unsigned(samples) : 0;
    surface->use32bitColor = Use32BitDisplayBuffer();
    surface->eaglLayer = &view->GetEAGLLayer();
    CreateSurface(view, surface);
    return true;
}

void CreateSurface(EAGLView* view, EAGLSurfaceDesc* surface)
{
    // A mismatch is only reported; creation then goes on with the view's present layer.
    if (surface->eaglLayer != &view->GetEAGLLayer())
        AssertString("eaglLayer == [view layer]");
    surface->eaglLayer = &view->GetEAGLLayer();

    const CGRect& bounds = surface->eaglLayer->bounds;
    // Rounded to whole points first and to whole pixels after scaling: a width of 320.4 at scale 2
    // gives 320 and then 640, not 641.
    float width = std::round(bounds.size.width);
    float height = std::round(bounds.size.height);
    const int targetResolution = GetTargetResolution();
    const UIScreen& screen = UIScreen::MainScreen();
    if ((targetResolution == 0 || targetResolution == 2) && UIView::RespondsToContentScaleFactor() &&
        screen.RespondsToScale())
    {
        const float scale = screen.GetScale();
        view->SetContentScaleFactor(scale);
        g_ContentScale = scale;
        width = std::round(width * scale);
        height = std::round(height * scale);
    }
    surface->width = width;
    surface->height = height;
    CreateFramebuffer(surface);
    // Building the depth and multisample buffers leaves another renderbuffer bound, while
    // presenting works on the bound one.
    GLES_CHK(GL().bindRenderbuffer(GL_RENDERBUFFER, surface->renderbuffer));
}

void DestroySurface(EAGLSurfaceDesc* surface)
{
    // The scope comes first so that both the device's finishing and the deletions run in the
    // context that owns the names.
    HostContextScope scope;
    FinishRendering();
    DestroyFramebuffer(surface);
}

void PresentSurface(EAGLSurfaceDesc* surface)
{
    const HostState& host = GetHostState();
    if (host.applicationInactive || host.surfaceRecreating)
        return;
    HostContextScope scope;
    const FramebufferCalls& gl = GL();

    // Must come before the screenshot, which reads the main framebuffer; until the resolve that
    // does not hold this frame's multisampled drawing.
    if (Multisampling(*surface))
        Resolve(*surface);
    // Only the first hook is tested for null, so whoever sets it must set performPendingScreenshot
    // as well.
    if (g_ScreenshotHooks.isScreenshotRequested != nullptr && g_ScreenshotHooks.isScreenshotRequested())
    {
        const GLint framebuffer = CurrentBinding(GL_FRAMEBUFFER_BINDING);
        GLES_CHK(gl.bindFramebuffer(GL_FRAMEBUFFER, surface->framebuffer));
        g_ScreenshotHooks.performPendingScreenshot();
        GLES_CHK(gl.bindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer)));
    }
    if (g_Extensions.discardSupported)
        Discard(*surface);

    GLES_CHK(gl.bindRenderbuffer(GL_RENDERBUFFER, surface->renderbuffer));
    if (host.context == nullptr || !host.context->PresentRenderbuffer(GL_RENDERBUFFER))
    {
        std::printf("failed to present renderbuffer (%s:%i)\n", __FILE__, __LINE__);
        std::fflush(stdout);
    }

    // Settings are followed only after the present, because rebuilding throws away the colour
    // storage that holds the finished frame.
    if (Use32BitDisplayBuffer() != surface->use32bitColor)
    {
        surface->use32bitColor = Use32BitDisplayBuffer();
        CreateFramebuffer(surface);
        GLES_CHK(gl.bindRenderbuffer(GL_RENDERBUFFER, surface->renderbuffer));
    }
    if (!g_Extensions.multisampleSupported)
    {
        ReportMultisampleUnavailable();
        return;
    }
    const unsigned samples = unsigned(GetAntiAliasingSamples(0));
    // Going from 4 to 0, for example, deletes the multisample buffers, gives the main framebuffer
    // a depth buffer and makes it the default again. Going from 0 to 4 does the reverse.
    if (samples != surface->msaaSamples)
    {
        surface->msaaSamples = samples;
        CreateMultisampleAndDepthBuffers(surface);
        GLES_CHK(gl.bindRenderbuffer(GL_RENDERBUFFER, surface->renderbuffer));
    }
    if (surface->msaaSamples >= 2)
    {
        // The resolve left the main framebuffer bound for drawing, so the next frame has to be
        // pointed back at the multisample one.
        GLES_CHK(gl.bindFramebuffer(GL_FRAMEBUFFER, surface->msaaFramebuffer));
        SetDefaultFramebufferGLES(surface->msaaFramebuffer);
    }
}

void HostPresentFrame()
{
    PresentSurface(&GetHostState().surface);
}

void ProbeSurfaceExtensions()
{
    // Starting from defaults drops call pointers from an earlier probe and lets the
    // missing-multisampling warning be logged again.
    g_Extensions = SurfaceExtensions();
    g_Extensions.discardSupported = IsGLExtensionSupported("GL_EXT_discard_framebuffer");
    if (g_Extensions.discardSupported)
    {
        LoadGLESProcAddress(g_Extensions.discard, "glDiscardFramebufferEXT");
        // An extension that is listed but whose call cannot be loaded counts as unsupported, so
        // Discard never goes through a null pointer.
        g_Extensions.discardSupported = g_Extensions.discard != nullptr;
    }
    if (IsGLExtensionSupported("GL_APPLE_framebuffer_multisample"))
    {
        LoadGLESProcAddress(g_Extensions.storageMultisample, "glRenderbufferStorageMultisampleAPPLE");
        LoadGLESProcAddress(g_Extensions.resolveMultisample, "glResolveMultisampleFramebufferAPPLE");
        g_Extensions.multisampleSupported =
            g_Extensions.storageMultisample != nullptr && g_Extensions.resolveMultisample != nullptr;
    }
    // Also reached when the Apple extension is listed but one of its two calls did not load.
    if (!g_Extensions.multisampleSupported && HasGLESCoreMultisample())
    {
        g_Extensions.storageMultisample = &glRenderbufferStorageMultisample;
        // Cleared in case only the resolve call loaded; a pointer left here would make
        // ResolveBound skip the blit.
        g_Extensions.resolveMultisample = nullptr;
        g_Extensions.multisampleSupported = true;
    }
}

bool IsDiscardSupported()
{
    return g_Extensions.discardSupported;
}

bool IsMultisampleSupported()
{
    return g_Extensions.multisampleSupported;
}

int GetAntiAliasingSamples(int defaultSamples)
{
    if (!GetHostState().facts.playerStarted)
        return defaultSamples;
    // Missing quality settings also give the caller's default, even after the player has started.
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr)
        return defaultSamples;
    const int samples = quality->GetCurrent().antiAliasing;
    // For example, -1 gives 0 and 8 gives 4, which keeps the cast to unsigned in PresentSurface
    // valid.
    return samples < 0 ? 0 : (samples > 4 ? 4 : samples);
}

bool NeedsBackbufferResolve(GLuint framebuffer)
{
    const EAGLSurfaceDesc& surface = GetHostState().surface;
    return Multisampling(surface) && framebuffer != surface.framebuffer && framebuffer != surface.msaaFramebuffer;
}

bool ResolveBackbufferInto(GLuint framebuffer, GLuint colorTexture, GLuint colorRenderbuffer, GLuint depthTexture,
                           GLuint depthRenderbuffer)
{
    if (!NeedsBackbufferResolve(framebuffer))
        return false;
    const FramebufferCalls& gl = GL();
    const EAGLSurfaceDesc& surface = GetHostState().surface;
    // The attachments below go on the draw binding and the multisample framebuffer on the read
    // binding; the last bind sets both back to this one framebuffer.
    const GLint previous = CurrentBinding(GL_FRAMEBUFFER_BINDING);
    GLES_CHK(gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER_APPLE, framebuffer));
    if (colorTexture != 0)
        GLES_CHK(gl.framebufferTexture2D(GL_DRAW_FRAMEBUFFER_APPLE, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0));
    else
        GLES_CHK(gl.framebufferRenderbuffer(GL_DRAW_FRAMEBUFFER_APPLE, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                            colorRenderbuffer));
    // Depth is attached for later drawing into this framebuffer; the blit does not fill it.
    if (depthTexture != 0)
        GLES_CHK(gl.framebufferTexture2D(GL_DRAW_FRAMEBUFFER_APPLE, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture, 0));
    else
        GLES_CHK(gl.framebufferRenderbuffer(GL_DRAW_FRAMEBUFFER_APPLE, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                            depthRenderbuffer));
    GLES_CHK(gl.bindFramebuffer(GL_READ_FRAMEBUFFER_APPLE, surface.msaaFramebuffer));
    ResolveBound(surface);
    GLES_CHK(gl.bindFramebuffer(GL_FRAMEBUFFER, GLuint(previous)));
    return true;
}

bool ReadSurfaceFrame(EAGLSurfaceDesc* surface, bool (*read)(int width, int height, void* userData), void* userData)
{
    if (surface->renderbuffer == 0)
        return false;
    const FramebufferCalls& gl = GL();
    // Taken before Resolve, which changes the draw binding that this query returns.
    const GLint previous = CurrentBinding(GL_FRAMEBUFFER_BINDING);
    if (Multisampling(*surface))
        Resolve(*surface);
    GLES_CHK(gl.bindFramebuffer(GL_FRAMEBUFFER, surface->framebuffer));
    const bool ok = read(int(surface->width), int(surface->height), userData);
    GLES_CHK(gl.bindFramebuffer(GL_FRAMEBUFFER, GLuint(previous)));
    return ok;
}

UIView* GetMainView()
{
    // The host state keeps ownership; callers get a plain pointer, null while there is no view.
    return GetHostState().glView.get();
}

float GetContentScale()
{
    return g_ContentScale;
}

void SetPendingScreenshotHooks(const PendingScreenshotHooks& hooks)
{
    g_ScreenshotHooks = hooks;
}
