/*
 * Fills one table of buffer mapping calls by name; a function-local static keeps it, so the lookup
 * runs once per process.
 */
#include "Runtime/GfxDevice/opengles20/ExtensionsGLES20.h"

#include "Platform/gles/GLESContext.h"

namespace
{
ExtensionsGLES20 LoadExtensions()
{
    ExtensionsGLES20 ext;
    LoadGLESProcAddress(ext.mapBuffer, "glMapBufferOES");
    LoadGLESProcAddress(ext.unmapBuffer, "glUnmapBufferOES");
    return ext;
}
} // namespace

const ExtensionsGLES20& GetExtensionsGLES20()
{
    static const ExtensionsGLES20 extensions = LoadExtensions();
    return extensions;
}
