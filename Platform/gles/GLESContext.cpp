/*
 * Creates, resizes, presents and tears down one EGL context with its drawable, all recorded in
 * g_State. Creation first destroys what exists, then opens a display (surfaceless, or that of an
 * SDL window), picks a config, and makes a context and surface current. The API level in g_State
 * is set only once all of that has worked, so later calls test it to learn whether a context
 * exists. Creation and resizing leave the reason for a failure in g_Error. A serial counts the
 * contexts made, so that code caching per-context data can tell when its copy is stale.
 */
#include "Platform/gles/GLESContext.h"

#include "Platform/gles/GLESWindowSDL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#if defined(__SANITIZE_ADDRESS__)
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#endif

namespace
{
// The default values mean "no context". Display and window are filled in before the rest, so
// DestroyGLESContext can also undo a creation that stopped halfway.
struct ContextState
{
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLConfig config = nullptr;
    GLESAPILevel api = kGLESAPINone;
    bool window = false;
    int width = 0;
    int height = 0;
};

ContextState g_State;
GLESContextSettings g_Settings = DefaultGLESContextSettings();
// Not reset when a context is destroyed. The first context gets 1, so a cache that starts at 0
// counts as stale for it.
unsigned g_ContextSerial = 0;
char g_Error[512] = "";

void SetError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SetError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(g_Error, sizeof(g_Error), format, args);
    va_end(args);
}

// Gives 0 when EGL refuses the query, because the result of the call is not looked at and value
// keeps its start.
EGLint ConfigAttrib(EGLDisplay display, EGLConfig config, EGLint attribute)
{
    EGLint value = 0;
    eglGetConfigAttrib(display, config, attribute, &value);
    return value;
}

// EGL sorts deeper colour first, so the first match for an 8-bit request can
// be a 10-bit config: pick the config with exactly 8 bits per channel and the
// asked depth and stencil, else the first 8-bit one with at least those.
bool ChooseConfig(EGLDisplay display, EGLint renderableBit, EGLint surfaceBit, int depthBits, int stencilBits, EGLConfig* chosen)
{
    // EGL takes the colour, depth and stencil sizes as minimums, so the list that comes back can
    // hold deeper configs than asked for; the loop below sorts those out.
    const EGLint attributes[] = {
        EGL_SURFACE_TYPE, surfaceBit,
        EGL_RENDERABLE_TYPE, renderableBit,
        EGL_RED_SIZE, 8,
        EGL_GREEN_SIZE, 8,
        EGL_BLUE_SIZE, 8,
        EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, depthBits,
        EGL_STENCIL_SIZE, stencilBits,
        EGL_NONE,
    };
    const int kMaxConfigs = 256;
    EGLConfig configs[kMaxConfigs];
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, configs, kMaxConfigs, &count) || count <= 0)
        return false;

    int fallback = -1;
    for (int i = 0; i < count; ++i)
    {
        EGLConfig c = configs[i];
        // The request does not mention samples, so multisampled configs can be in the list; they
        // are passed over here and cannot become the fallback either.
        bool colourExact = ConfigAttrib(display, c, EGL_RED_SIZE) == 8 && ConfigAttrib(display, c, EGL_GREEN_SIZE) == 8 &&
                           ConfigAttrib(display, c, EGL_BLUE_SIZE) == 8 && ConfigAttrib(display, c, EGL_ALPHA_SIZE) == 8 &&
                           ConfigAttrib(display, c, EGL_SAMPLES) == 0;
        if (!colourExact)
            continue;
        // With depth 24 and stencil 8 asked, a 24/8 config ends the search at once, while a 32/8
        // one met earlier is only remembered as the fallback and used if no 24/8 follows.
        if (ConfigAttrib(display, c, EGL_DEPTH_SIZE) == depthBits && ConfigAttrib(display, c, EGL_STENCIL_SIZE) == stencilBits)
        {
            *chosen = c;
            return true;
        }
        if (fallback < 0)
            fallback = i;
    }
    if (fallback < 0)
        return false;
    *chosen = configs[fallback];
    return true;
}

#if defined(__SANITIZE_ADDRESS__)
// Mesa unloads its driver at eglTerminate while blocks it allocated are still
// held by the driver's own globals; unloaded, those read as leaks that cannot
// even be named. Under AddressSanitizer the driver stays loaded.
void KeepDriverLoaded()
{
    // RTLD_NOLOAD opens nothing new: it only finds a library already in the process, and
    // RTLD_NODELETE then pins it there. This therefore has to run after eglInitialize has brought
    // the driver in.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            // The length test keeps the suffix comparison inside the string; the main program, for
            // one, is listed with an empty name. "_dri.so" is 7 characters long.
            const size_t length = name != nullptr ? std::strlen(name) : 0;
            if (length > 7 && std::strcmp(name + length - 7, "_dri.so") == 0)
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero lets the walk go on to the next loaded object.
            return 0;
        },
        nullptr);
}
#endif

// Returns an initialised display, or EGL_NO_DISPLAY with the reason in g_Error. A window opened
// before a later step fails stays open here; the caller's DestroyGLESContext closes it.
EGLDisplay OpenDisplay(const GLESContextSettings& settings, GLESNativeWindow* window)
{
    PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay =
        (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
    if (getPlatformDisplay == nullptr)
    {
        SetError("EGL has no eglGetPlatformDisplayEXT");
        return EGL_NO_DISPLAY;
    }

    EGLDisplay display;
    if (settings.display == nullptr)
    {
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    else
    {
        // The window comes first because the EGL display is made over the X connection SDL opened
        // for it. OpenGLESWindow writes its reason straight into g_Error, so none is set here.
        if (!OpenGLESWindow(settings.display, settings.width, settings.height, window, g_Error, sizeof(g_Error)))
            return EGL_NO_DISPLAY;
        display = getPlatformDisplay(EGL_PLATFORM_X11_KHR, window->x11Display, nullptr);
    }
    if (display == EGL_NO_DISPLAY)
    {
        SetError("no EGL display (EGL error 0x%x)", eglGetError());
        return EGL_NO_DISPLAY;
    }
    if (!eglInitialize(display, nullptr, nullptr))
    {
        SetError("eglInitialize failed (EGL error 0x%x)", eglGetError());
        return EGL_NO_DISPLAY;
    }
#if defined(__SANITIZE_ADDRESS__)
    KeepDriverLoaded();
#endif
    return display;
}

// Makes a context and drawable of one API level current; false leaves nothing
// behind.
bool TryAPILevel(GLESAPILevel level, const GLESContextSettings& settings, const GLESNativeWindow& window)
{
    // The caller must have set the display and the window flag in g_State; the flag decides both
    // the surface type asked of the config and the kind of surface made below.
    EGLDisplay display = g_State.display;
    EGLint renderableBit = level == kGLESAPI2 ? EGL_OPENGL_ES2_BIT : EGL_OPENGL_ES_BIT;
    EGLint surfaceBit = g_State.window ? EGL_WINDOW_BIT : EGL_PBUFFER_BIT;

    EGLConfig config;
    if (!ChooseConfig(display, renderableBit, surfaceBit, settings.depthBits, settings.stencilBits, &config))
    {
        SetError("no RGBA8 config with depth %d and stencil %d for OpenGL ES %d", settings.depthBits, settings.stencilBits,
                 level == kGLESAPI2 ? 2 : 1);
        return false;
    }

    // eglCreateContext makes a context for whichever API is bound on this thread; the version
    // attribute then chooses between ES 1 and ES 2.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, level == kGLESAPI2 ? 2 : 1, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
    {
        SetError("eglCreateContext for OpenGL ES %d failed (EGL error 0x%x)", level == kGLESAPI2 ? 2 : 1, eglGetError());
        return false;
    }

    EGLSurface surface;
    if (g_State.window)
    {
        // The window already has its size from OpenGLESWindow, so only the pbuffer needs the size
        // passed as attributes.
        surface = eglCreateWindowSurface(display, config, (EGLNativeWindowType)window.x11Window, nullptr);
    }
    else
    {
        const EGLint pbufferAttributes[] = {EGL_WIDTH, settings.width, EGL_HEIGHT, settings.height, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, pbufferAttributes);
    }
    if (surface == EGL_NO_SURFACE)
    {
        SetError("cannot create the drawable (EGL error 0x%x)", eglGetError());
        eglDestroyContext(display, context);
        return false;
    }
    // Until this succeeds the new context and surface are held in locals alone, so each failure
    // path destroys just what was made so far and g_State never refers to a dead handle.
    if (!eglMakeCurrent(display, surface, surface, context))
    {
        SetError("eglMakeCurrent failed (EGL error 0x%x)", eglGetError());
        eglDestroySurface(display, surface);
        eglDestroyContext(display, context);
        return false;
    }

    g_State.context = context;
    g_State.surface = surface;
    g_State.config = config;
    g_State.api = level;
    // ResizeGLESDrawable compares against this size to decide whether there is work to do.
    g_State.width = settings.width;
    g_State.height = settings.height;
    return true;
}
} // namespace

GLESContextSettings DefaultGLESContextSettings()
{
    GLESContextSettings settings;
    settings.display = nullptr;
    settings.forceAPI1 = false;
    settings.width = 480;
    settings.height = 320;
    settings.depthBits = 24;
    settings.stencilBits = 8;
    return settings;
}

void SetGLESContextSettings(const GLESContextSettings& settings)
{
    // Copies the display pointer, not its text, so the string has to outlive every later use of
    // these settings.
    g_Settings = settings;
}

const GLESContextSettings& GetGLESContextSettings()
{
    return g_Settings;
}

GLESAPILevel CreateGLESContext()
{
    return CreateGLESContext(g_Settings);
}

GLESAPILevel CreateGLESContext(const GLESContextSettings& settings)
{
    if (!settings.forceAPI1 && CreateGLESContextWithAPI(kGLESAPI2, settings) == kGLESAPI2)
        return kGLESAPI2;
    // Copied, because the ES 1.1 attempt empties g_Error before it starts.
    const std::string reason = GetGLESContextError();
    if (CreateGLESContextWithAPI(kGLESAPI1, settings) == kGLESAPI1)
        return kGLESAPI1;
    // Two different reasons are joined as "first; second"; the same text twice, such as one
    // display that cannot be opened, is reported once. g_Error is copied before formatting because
    // it is also the buffer being written.
    if (!reason.empty() && reason != g_Error)
        SetError("%s; %s", reason.c_str(), std::string(g_Error).c_str());
    return kGLESAPINone;
}

GLESAPILevel CreateGLESContextWithAPI(GLESAPILevel level, const GLESContextSettings& settings)
{
    // Comes before the checks, so a request refused for bad arguments also leaves no context
    // behind.
    DestroyGLESContext();
    g_Error[0] = '\0';

    if (settings.width <= 0 || settings.height <= 0 || settings.depthBits < 0 || settings.stencilBits < 0)
    {
        SetError("invalid drawable %d x %d with depth %d and stencil %d", settings.width, settings.height,
                 settings.depthBits, settings.stencilBits);
        return kGLESAPINone;
    }
    if (level != kGLESAPI1 && level != kGLESAPI2)
    {
        SetError("no OpenGL ES API level %d", int(level));
        return kGLESAPINone;
    }
    if (level == kGLESAPI2 && settings.forceAPI1)
    {
        SetError("OpenGL ES 2 is refused by the settings");
        return kGLESAPINone;
    }

    GLESNativeWindow window = {};
    // Set ahead of OpenDisplay so that, if EGL fails once the window is open, DestroyGLESContext
    // knows to close it.
    g_State.window = settings.display != nullptr;
    g_State.display = OpenDisplay(settings, &window);
    if (g_State.display == EGL_NO_DISPLAY)
    {
        DestroyGLESContext();
        return kGLESAPINone;
    }

    if (TryAPILevel(level, settings, window))
    {
        g_Error[0] = '\0';
        // Counted on success only; a failed attempt leaves the serial alone.
        ++g_ContextSerial;
        return g_State.api;
    }
    DestroyGLESContext();
    return kGLESAPINone;
}

unsigned GetGLESContextSerial()
{
    return g_ContextSerial;
}

bool ResizeGLESDrawable(int width, int height)
{
    if (g_State.api == kGLESAPINone)
    {
        SetError("no context to resize the drawable of");
        return false;
    }
    if (width <= 0 || height <= 0)
    {
        SetError("invalid drawable size %d x %d", width, height);
        return false;
    }
    // Nothing is made again for an unchanged size, so the drawable keeps its pixels.
    if (width == g_State.width && height == g_State.height)
        return true;
    if (g_State.window)
    {
        // Only the SDL window changes size; the EGL surface object and the current binding stay as
        // they are.
        ResizeGLESWindow(width, height);
    }
    else
    {
        const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        // The replacement is made and bound while the old pbuffer still exists, so either failure
        // below can return with the old one in place. The old pixels are not carried over to the
        // new pbuffer.
        EGLSurface surface = eglCreatePbufferSurface(g_State.display, g_State.config, attributes);
        if (surface == EGL_NO_SURFACE)
        {
            SetError("cannot create a %d x %d drawable (EGL error 0x%x)", width, height, eglGetError());
            return false;
        }
        if (!eglMakeCurrent(g_State.display, surface, surface, g_State.context))
        {
            SetError("eglMakeCurrent failed (EGL error 0x%x)", eglGetError());
            eglDestroySurface(g_State.display, surface);
            return false;
        }
        // The old pbuffer is no longer current at this point, so EGL can free it at once.
        eglDestroySurface(g_State.display, g_State.surface);
        g_State.surface = surface;
    }
    g_State.width = width;
    g_State.height = height;
    return true;
}

void DestroyGLESContext()
{
    if (g_State.display != EGL_NO_DISPLAY)
    {
        // EGL puts off destroying a context or surface that is still current, so both are released
        // from the thread first. The handles are then tested one by one, since a creation that
        // failed early has a display but neither of them.
        eglMakeCurrent(g_State.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (g_State.surface != EGL_NO_SURFACE)
            eglDestroySurface(g_State.display, g_State.surface);
        if (g_State.context != EGL_NO_CONTEXT)
            eglDestroyContext(g_State.display, g_State.context);
        eglTerminate(g_State.display);
        eglReleaseThread();
    }
    // The window goes last: the EGL surface was made on it, and the display uses the X connection
    // SDL owns.
    if (g_State.window)
        CloseGLESWindow();
    // Back to the defaults, which makes a second call do nothing and has the other calls report
    // that there is no context.
    g_State = ContextState();
}

bool MakeGLESContextCurrent(bool current)
{
    if (g_State.api == kGLESAPINone)
        return false;
    if (!current)
        return eglMakeCurrent(g_State.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
    return eglMakeCurrent(g_State.display, g_State.surface, g_State.surface, g_State.context) == EGL_TRUE;
}

GLESAPILevel GetGLESAPILevel()
{
    return g_State.api;
}

bool HasGLESWindow()
{
    // The window flag is set before a context exists, so it is not enough alone.
    return g_State.api != kGLESAPINone && g_State.window;
}

// Gives 0 x 0 without a context.
void GetGLESDrawableSize(int* width, int* height)
{
    *width = g_State.width;
    *height = g_State.height;
}

const char* GetGLESContextError()
{
    return g_Error;
}

bool PresentPictureInWindow(const uint8_t* rgba, int width, int height)
{
    return HasGLESWindow() && ShowPictureInGLESWindow(rgba, width, height);
}

bool PresentRenderbuffer()
{
    if (g_State.api == kGLESAPINone)
        return false;
    // EGL ignores a swap on a pbuffer and reports success, so off-screen this returns true without
    // changing any pixels.
    return eglSwapBuffers(g_State.display, g_State.surface) == EGL_TRUE;
}
