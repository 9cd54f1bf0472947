#pragma once
// The drawing surface: an OpenGL ES framebuffer whose colour renderbuffer
// takes its storage from the GL view's EAGL layer, with an optional 16-bit
// depth buffer and optional multisampling. It is made at start-up, made
// again when the screen turns between portrait and landscape, and presented
// once per frame (resolve, pending screenshot, discard, present); after each
// present it follows changes of the colour depth and anti-aliasing settings.
// Every GL call is followed by an error check that prints
// "OpenGLES error 0x%04X in %s:%i". Main thread, with the host's context.

#include <GLES2/gl2.h>

class EAGLLayer;
class EAGLView;
class UIView;

struct EAGLSurfaceDesc
{
    GLenum format = 0;      // GL_RGBA8_OES or GL_RGB565_OES
    GLenum depthFormat = 0; // GL_DEPTH_COMPONENT16, or 0 for none
    GLuint framebuffer = 0;
    GLuint renderbuffer = 0; // 0: no surface
    GLuint depthbuffer = 0;  // only without multisampling
    unsigned msaaSamples = 0; // below 2: off
    GLuint msaaFramebuffer = 0;
    GLuint msaaRenderbuffer = 0;
    GLuint msaaDepthbuffer = 0;
    float width = 0.0f; // [Units: pixels]
    float height = 0.0f;
    EAGLLayer* eaglLayer = nullptr;
    bool use32bitColor = false; // the 32-bit display-buffer setting when the colour storage was made
};

// Fills the formats, zeroes the names, keeps the samples only when
// multisampling is supported, takes the 32-bit flag from the player settings
// and the layer from the view, then creates the surface. True.
bool InitSurface(EAGLView* view, GLenum colorFormat, GLenum depthFormat, int samples, EAGLSurfaceDesc* surface);
// Sizes the surface from the view's layer (times the screen's scale for
// target resolutions 0 and 2) and makes its buffers.
void CreateSurface(EAGLView* view, EAGLSurfaceDesc* surface);
// Deletes every buffer, with the host's context current.
void DestroySurface(EAGLSurfaceDesc* surface);
// Resolve, pending screenshot, discard, present, then adapt to the settings.
// Does nothing while the application is inactive or a surface re-creation is
// in progress.
void PresentSurface(EAGLSurfaceDesc* surface);
// The graphics device's present: the host's surface through PresentSurface.
void HostPresentFrame();

// Probes "GL_EXT_discard_framebuffer" and "GL_APPLE_framebuffer_multisample"
// (once, from prepareRunLoop) and loads their calls. Without the Apple
// extension an OpenGL ES 3.0 core multisamples in its place: its
// multisampled storage, and a blit of the whole surface for the resolve.
// Where neither is there, the first present whose settings ask for
// anti-aliasing logs, once, that frames are drawn without it.
void ProbeSurfaceExtensions();
bool IsDiscardSupported();
bool IsMultisampleSupported();

// The default before the player has started; afterwards the current quality
// level's anti-aliasing clamped to 0 to 4.
int GetAntiAliasingSamples(int defaultSamples);

// True when the surface multisamples (and that is supported) and the
// framebuffer is neither the main nor the multisample one.
bool NeedsBackbufferResolve(GLuint framebuffer);
// When NeedsBackbufferResolve: attaches the texture (level 0) or else the
// renderbuffer of colour and of depth to the framebuffer, resolves the
// multisample framebuffer into it, restores the binding and returns true.
// Otherwise does nothing and returns false.
bool ResolveBackbufferInto(GLuint framebuffer, GLuint colorTexture, GLuint colorRenderbuffer, GLuint depthTexture,
                           GLuint depthRenderbuffer);

// Binds the main framebuffer holding the surface's last frame (resolved
// first when it multisamples) and has read take it at the drawable's size;
// the framebuffer binding is restored after. False without a surface, else
// read's answer.
bool ReadSurfaceFrame(EAGLSurfaceDesc* surface, bool (*read)(int width, int height, void* userData), void* userData);

// The GL view; platform services add their subviews to it.
UIView* GetMainView();
// Pixels per point of the GL view once a screen scale was applied; 1 before.
float GetContentScale();

// The screenshot a script asked for, taken from the finished frame when the
// surface presents. Empty entries: nothing is ever pending.
struct PendingScreenshotHooks
{
    bool (*isScreenshotRequested)();
    // Reads the frame from the bound framebuffer into the screenshot.
    void (*performPendingScreenshot)();
};
void SetPendingScreenshotHooks(const PendingScreenshotHooks& hooks);

// Prints "OpenGLES error 0x%04X in %s:%i" when GL has an error.
void CheckGLESError(const char* file, int line);
#define GLES_CHK(call)                        \
    do                                        \
    {                                         \
        call;                                 \
        CheckGLESError(__FILE__, __LINE__);   \
    } while (0)
