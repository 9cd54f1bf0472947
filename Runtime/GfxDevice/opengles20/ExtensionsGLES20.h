#pragma once
// OES entry points of the OpenGL ES 2.0 device, fetched from EGL on first use.
// A null entry means the driver lacks it; the capabilities say whether to
// call it at all.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

struct ExtensionsGLES20
{
    PFNGLMAPBUFFEROESPROC mapBuffer;
    PFNGLUNMAPBUFFEROESPROC unmapBuffer;
};

const ExtensionsGLES20& GetExtensionsGLES20();
