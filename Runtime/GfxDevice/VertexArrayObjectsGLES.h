#pragma once
// The GL_OES_vertex_array_object entry points, alike on both GL ES versions,
// and the per-buffer cache of objects keyed by the channel source map. A null
// entry means the driver lacks it; the capabilities say whether to call it at
// all.

#include "Runtime/Core/Allocator/STLAllocator.h"

#include <cstdint>

struct VertexArrayObjectCallsGLES
{
    void (*genVertexArrays)(int n, uint32_t* arrays);
    void (*bindVertexArray)(uint32_t array);
    void (*deleteVertexArrays)(int n, const uint32_t* arrays);
};

// Fetches the three entries of the current context.
void LoadVertexArrayObjectCallsGLES(VertexArrayObjectCallsGLES& calls);

// glBindBuffer of GL_ARRAY_BUFFER.
void BindArrayBufferGLES(uint32_t buffer);

// Channel source map -> object name.
typedef map_labeled<uint32_t, uint32_t, kMemRenderer> VertexArrayObjectCacheGLES;

// Binds the object cached for the source map. Where there is none, a new one
// is made, cached and bound, and true returned: its arrays are still to be
// pointed, from none enabled.
bool BindCachedVertexArrayGLES(const VertexArrayObjectCallsGLES& calls, VertexArrayObjectCacheGLES& cache,
                               uint32_t sourceMap);
