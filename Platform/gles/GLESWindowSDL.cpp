#include "Platform/gles/GLESWindowSDL.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <cstdlib>

namespace
{
SDL_Window* g_Window = nullptr;
bool g_VideoStarted = false;
} // namespace

bool OpenGLESWindow(const char* display, int width, int height, GLESNativeWindow* window, char* error, size_t errorSize)
{
    CloseGLESWindow();
    // SDL's X11 driver opens the display named by DISPLAY; no other way to
    // hand it a name exists.
    if (display != nullptr && display[0] != '\0')
        setenv("DISPLAY", display, 1);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        snprintf(error, errorSize, "cannot open display '%s': %s", display, SDL_GetError());
        return false;
    }
    g_VideoStarted = true;

    g_Window = SDL_CreateWindow("Orrex", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, SDL_WINDOW_SHOWN);
    if (g_Window == nullptr)
    {
        snprintf(error, errorSize, "cannot create a window: %s", SDL_GetError());
        CloseGLESWindow();
        return false;
    }

    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(g_Window, &info) || info.subsystem != SDL_SYSWM_X11)
    {
        snprintf(error, errorSize, "the window is not an X11 window");
        CloseGLESWindow();
        return false;
    }
    window->x11Display = info.info.x11.display;
    window->x11Window = (uintptr_t)info.info.x11.window;
    return true;
}

void CloseGLESWindow()
{
    if (g_Window != nullptr)
    {
        SDL_DestroyWindow(g_Window);
        g_Window = nullptr;
    }
    if (g_VideoStarted)
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        g_VideoStarted = false;
    }
}

void ResizeGLESWindow(int width, int height)
{
    if (g_Window != nullptr)
        SDL_SetWindowSize(g_Window, width, height);
}

bool ShowPictureInGLESWindow(const uint8_t* rgba, int width, int height)
{
    if (g_Window == nullptr || rgba == nullptr || width <= 0 || height <= 0)
        return false;
    // The window's own surface is X11 shared memory beside the EGL surface;
    // the next swap draws over it again. SDL would otherwise make it a
    // texture of a GL renderer of its own, which the window's EGL context
    // refuses.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(g_Window);
    if (surface == nullptr || surface->w < width || surface->h < height)
        return false;
    if (SDL_LockSurface(surface) != 0)
        return false;
    const int converted = SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ABGR8888, rgba, width * 4,
                                            surface->format->format, surface->pixels, surface->pitch);
    SDL_UnlockSurface(surface);
    return converted == 0 && SDL_UpdateWindowSurface(g_Window) == 0;
}
