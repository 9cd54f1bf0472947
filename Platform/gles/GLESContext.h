#pragma once
// The GL view's context and drawing surface, over EGL (in place of EAGL).
// OpenGL ES 2.0 is tried first and 1.1 is the fallback. Without a display the
// drawable is an off-screen pbuffer on Mesa's surfaceless platform; with one
// it is an SDL2 window on that X display.
//
// One context per process. It is current on the thread that created it, and
// every call here runs on that thread. Failures return a status; the reason is
// kept for the caller to report (GetGLESContextError).

#include <cstdint>

enum GLESAPILevel
{
    kGLESAPINone = 0,
    kGLESAPI1 = 1, // OpenGL ES 1.1
    kGLESAPI2 = 2, // OpenGL ES 2.0
};

struct GLESContextSettings
{
    // X display of the window ("" takes DISPLAY from the environment); null
    // for the off-screen surface, which needs no display.
    const char* display;
    // Skip OpenGL ES 2.0 and make a 1.1 context.
    bool forceAPI1;
    // Drawable size. [Limit: > 0] [Units: pixels]
    int width;
    int height;
    // Depth and stencil buffer bits of the drawable. [Limit: >= 0]
    int depthBits;
    int stencilBits;
};

// Off-screen, API 2 allowed, 480 x 320, 24-bit depth, 8-bit stencil.
GLESContextSettings DefaultGLESContextSettings();

// Settings for the next CreateGLESContext without arguments (the device
// creation path asks the layer for a context this way).
void SetGLESContextSettings(const GLESContextSettings& settings);
const GLESContextSettings& GetGLESContextSettings();

// Makes the context and its drawable and makes them current. Returns the API
// level made, or kGLESAPINone when neither level could be made. A context
// that already exists is destroyed first.
GLESAPILevel CreateGLESContext(const GLESContextSettings& settings);
GLESAPILevel CreateGLESContext();
// The same for one API level only (none when that level cannot be made, or
// for API 2 when the settings force API 1).
GLESAPILevel CreateGLESContextWithAPI(GLESAPILevel level, const GLESContextSettings& settings);

// Counts the contexts made so far; a new context may have new extensions.
unsigned GetGLESContextSerial();

// Gives the drawable a new size: the pbuffer is made again at that size and
// made current, or the window is resized. False, with the reason in
// GetGLESContextError, without a context or when EGL refuses; the drawable
// is then left as it was. [Limit: > 0] [Units: pixels]
bool ResizeGLESDrawable(int width, int height);

// Releases the context, the drawable and the window. Safe without a context.
void DestroyGLESContext();

// Makes the context and its drawable current on this thread, or releases
// them. False without a context or when EGL refuses.
bool MakeGLESContextCurrent(bool current);

GLESAPILevel GetGLESAPILevel();
bool HasGLESWindow();
void GetGLESDrawableSize(int* width, int* height);

// Why the last CreateGLESContext failed; empty after a success.
const char* GetGLESContextError();

// Shows the drawable's colour buffer (framebuffer 0) by swapping. False
// without a context or when EGL refuses the swap.
bool PresentRenderbuffer();
// Shows a picture (width x height RGBA, rows top first) in the window in
// place of the drawable, until the next swap. False without a window.
bool PresentPictureInWindow(const uint8_t* rgba, int width, int height);

// Entry point of an extension function (the OES calls), or null.
void* GetGLESProcAddress(const char* name);

// Fills a typed function pointer from GetGLESProcAddress.
template<class Function>
void LoadGLESProcAddress(Function& function, const char* name)
{
    function = (Function)GetGLESProcAddress(name);
}
