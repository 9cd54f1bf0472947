#pragma once
// OES entry points of the OpenGL ES 1.1 device, fetched from EGL on first use.
// A null entry means the driver lacks it.

#include <GLES/gl.h>
#include <GLES/glext.h>

struct ExtensionsGLES
{
    PFNGLGENVERTEXARRAYSOESPROC genVertexArrays;
    PFNGLBINDVERTEXARRAYOESPROC bindVertexArray;
    PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArrays;
};

const ExtensionsGLES& GetExtensionsGLES();

// Binds a vertex array object when the capabilities have them; else nothing.
void BindVertexArrayGLES(GLuint vao);
