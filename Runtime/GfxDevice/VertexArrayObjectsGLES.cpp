#include "Runtime/GfxDevice/VertexArrayObjectsGLES.h"

#include "Platform/gles/GLESContext.h"

void LoadVertexArrayObjectCallsGLES(VertexArrayObjectCallsGLES& calls)
{
    LoadGLESProcAddress(calls.genVertexArrays, "glGenVertexArraysOES");
    LoadGLESProcAddress(calls.bindVertexArray, "glBindVertexArrayOES");
    LoadGLESProcAddress(calls.deleteVertexArrays, "glDeleteVertexArraysOES");
}
