#pragma once
// The GL_OES_vertex_array_object entry points, alike on both GL ES versions.
// A null entry means the driver lacks it; the capabilities say whether to
// call it at all.

#include <cstdint>

struct VertexArrayObjectCallsGLES
{
    void (*genVertexArrays)(int n, uint32_t* arrays);
    void (*bindVertexArray)(uint32_t array);
    void (*deleteVertexArrays)(int n, const uint32_t* arrays);
};

// Fetches the three entries of the current context.
void LoadVertexArrayObjectCallsGLES(VertexArrayObjectCallsGLES& calls);
