#include "Runtime/GfxDevice/VertexArrayObjectsGLES.h"

#include "Platform/gles/GLESContext.h"

#include <utility>

void LoadVertexArrayObjectCallsGLES(VertexArrayObjectCallsGLES& calls)
{
    LoadGLESProcAddress(calls.genVertexArrays, "glGenVertexArraysOES");
    LoadGLESProcAddress(calls.bindVertexArray, "glBindVertexArrayOES");
    LoadGLESProcAddress(calls.deleteVertexArrays, "glDeleteVertexArraysOES");
}

void BindVertexArrayObjectGLES(const VertexArrayObjectCallsGLES& calls, bool hasObjects, uint32_t array)
{
    if (hasObjects && calls.bindVertexArray != nullptr)
        calls.bindVertexArray(array);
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
    cache.insert(std::make_pair(sourceMap, array));
    calls.bindVertexArray(array);
    return true;
}
