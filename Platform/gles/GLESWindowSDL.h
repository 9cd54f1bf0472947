#pragma once
// The SDL2 window that carries the GL view's drawable when a display is asked
// for. Internal to the GL ES layer.

#include <cstddef>
#include <cstdint>

struct GLESNativeWindow
{
    void* x11Display;     // the X display SDL opened (Display*)
    uintptr_t x11Window;  // the window (an X Window id)
};

// Opens a window of the given size on the X display ("" for the one named by
// DISPLAY). False, with the reason in error, when SDL has no X11 window there.
bool OpenGLESWindow(const char* display, int width, int height, GLESNativeWindow* window, char* error, size_t errorSize);
void CloseGLESWindow();
// Resizes the open window's client area. [Units: pixels]
void ResizeGLESWindow(int width, int height);
// Shows a picture of width x height RGBA pixels, rows top first, in the open
// window in place of the drawable until the next swap presents over it.
// False without a window or when SDL cannot draw into it.
bool ShowPictureInGLESWindow(const uint8_t* rgba, int width, int height);
