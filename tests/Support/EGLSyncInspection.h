#pragma once
// Whether the current display still holds an EGL sync object (a fence of
// Platform/gles): EGL answers a deleted one with EGL_BAD_PARAMETER.

#include <EGL/egl.h>
#include <EGL/eglext.h>

inline bool EGLSyncExists(void* sync)
{
    auto getAttrib = reinterpret_cast<PFNEGLGETSYNCATTRIBKHRPROC>(eglGetProcAddress("eglGetSyncAttribKHR"));
    EGLint status = 0;
    const bool found = getAttrib(eglGetCurrentDisplay(), EGLSyncKHR(sync), EGL_SYNC_STATUS_KHR, &status) == EGL_TRUE;
    eglGetError();
    return found;
}
