#pragma once
// OES entry points of the OpenGL ES 1.1 device, fetched from EGL on first use.
// A null entry means the driver lacks it.

#include "Runtime/GfxDevice/ColorFormatRenderTest.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

struct ExtensionsGLES
{
    // Framebuffer objects exist on 1.1 only through GL_OES_framebuffer_object.
    FramebufferCalls framebuffer;
    PFNGLGENERATEMIPMAPOESPROC generateMipmap;
    PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVOESPROC getFramebufferAttachmentParameteriv;
};

const ExtensionsGLES& GetExtensionsGLES();
