/*
 * Loads the OES vertex array object calls and hands out one object per channel source map. A hit
 * in the cache only binds. A miss creates, caches and binds an object, and the true result tells
 * the caller to point its arrays.
 */
#include "Runtime/GfxDevice/VertexArrayObjectsGLES.h"

#include "Platform/gles/GLESContext.h"

#include <GLES2/gl2.h>

#include <utility>

void LoadVertexArrayObjectCallsGLES(VertexArrayObjectCallsGLES& calls)
{
    LoadGLESProcAddress(calls.genVertexArrays, "glGenVertexArraysOES");
    LoadGLESProcAddress(calls.bindVertexArray, "glBindVertexArrayOES");
    LoadGLESProcAddress(calls.deleteVertexArrays, "glDeleteVertexArraysOES");
}

void BindArrayBufferGLES(uint32_t buffer)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
}

bool BindCachedVertexArrayGLES(const VertexArrayObjectCallsGLES& calls, VertexArrayObjectCacheGLES& cache,
                               uint32_t sourceMap)
{
    VertexArrayObjectCacheGLES::iterator it = cache.find(sourceMap);
    if (it != cache.end())
    {
        calls.bindVertexArray(it->second);
        return false;
    }
    calls.bindVertexArray(0);
    uint32_t array = 0;
    calls.genVertexArrays(1, &array);
    // The lookup above missed this key, so the insert cannot meet a duplicate.
    cache.insert(std::make_pair(sourceMap, array));
    calls.bindVertexArray(array);
    return true;
}
