/*
 * Fetches the OES framebuffer and mipmap entry points on the first call and returns the same table
 * from then on.
 */
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"

#include "Platform/gles/GLESContext.h"

namespace
{
ExtensionsGLES LoadExtensions()
{
    ExtensionsGLES ext;
    ext.framebuffer = LoadOESFramebufferCalls();
    LoadGLESProcAddress(ext.generateMipmap, "glGenerateMipmapOES");
    LoadGLESProcAddress(ext.getFramebufferAttachmentParameteriv, "glGetFramebufferAttachmentParameterivOES");
    return ext;
}
} // namespace

const ExtensionsGLES& GetExtensionsGLES()
{
    // Initialised once, so a recreated context keeps using these pointers.
    static const ExtensionsGLES extensions = LoadExtensions();
    return extensions;
}
