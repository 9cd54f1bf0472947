#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"

#include "Platform/gles/GLESContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
ExtensionsGLES LoadExtensions()
{
    ExtensionsGLES ext;
    LoadVertexArrayObjectCallsGLES(ext);
    ext.framebuffer = LoadOESFramebufferCalls();
    LoadGLESProcAddress(ext.generateMipmap, "glGenerateMipmapOES");
    LoadGLESProcAddress(ext.getFramebufferAttachmentParameteriv, "glGetFramebufferAttachmentParameterivOES");
    return ext;
}
} // namespace

const ExtensionsGLES& GetExtensionsGLES()
{
    static const ExtensionsGLES extensions = LoadExtensions();
    return extensions;
}

void BindVertexArrayGLES(GLuint vao)
{
    BindVertexArrayObjectGLES(GetExtensionsGLES(), gGraphicsCaps.gles.hasVertexArrayObject, vao);
}
