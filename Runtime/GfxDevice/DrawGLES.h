#pragma once
// The draws both OpenGL ES devices' vertex buffers end with, once their
// arrays are set up: timed, and counted in the device's statistics. Indices
// are 16-bit, given as a client pointer or as an offset into the bound
// element buffer.

#include "Runtime/GfxDevice/VBO.h"

#include <cstdint>

class GfxDevice;

// BeforeDrawCall, then the triangle list or strip of a static buffer.
void DrawIndexedGLES(GfxDevice& device, int topology, const void* indices, uint32_t indexCount,
                     uint32_t triangleCount, uint32_t vertexCount);

// A dynamic buffer's chunk by its topology; quads come with the indices of
// their triangles, the strip without indices. BeforeDrawCall is the caller's.
void DrawChunkGLES(GfxDevice& device, ChunkTopology topology, uint32_t vertexCount, uint32_t indexCount,
                   const void* indices, uint32_t triangleCount);
