#pragma once
// The OpenGL ES 2.0 device's immediate-mode record: vertices collected one by
// one between ImmediateBegin and ImmediateEnd, drawn from client memory.
// Quads are drawn as indexed triangles from a prebuilt index list.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <GLES2/gl2.h>

#include <cstdint>

struct ImmediateVertexGLES20
{
    float position[3];
    float normal[3];
    uint32_t color; // red in the lowest byte
    float texCoords[8][3];
};
static_assert(sizeof(ImmediateVertexGLES20) == 124, "immediate vertices are 124 bytes");

struct ImmediateModeGLES20
{
    enum
    {
        kQuadCount = 2048,
        kQuadIndexCount = kQuadCount * 6,
        // The element buffer holds the first 1,024 quads; a chunk never
        // needs more (see kChunkVertices).
        kQuadBufferQuads = 1024,
        // A chunk is drawn once it holds more than this many vertices and a
        // whole number of primitives.
        kChunkVertices = 2043,
    };

    dynamic_array<ImmediateVertexGLES20> vertices;
    ImmediateVertexGLES20 current;
    GfxPrimitiveType mode;
    uint16_t* quadIndices;
    GLuint quadIndexBuffer;

    ImmediateModeGLES20();
    ~ImmediateModeGLES20();
    ImmediateModeGLES20(const ImmediateModeGLES20&) = delete;
    ImmediateModeGLES20& operator=(const ImmediateModeGLES20&) = delete;

    // Empties the array (keeping its capacity), zeroes the current vertex
    // and forgets the quad element buffer without deleting it.
    void Invalidate();
};

// Red in the lowest byte; each component clamped to 0..1, scaled by 255 and
// truncated.
uint32_t PackImmediateColor(float r, float g, float b, float a);
