/*
 * Issues the GL draw for vertex arrays that are already set up and books it in the device's
 * statistics. The clock is read on both sides of the GL call, so the ticks measure the CPU time of
 * issuing the draw, not the GPU's work.
 */
#include "Runtime/GfxDevice/DrawGLES.h"

#include "Runtime/GfxDevice/GfxDevice.h"

#include <GLES2/gl2.h>

void DrawIndexedGLES(GfxDevice& device, int topology, const void* indices, uint32_t indexCount,
                     uint32_t triangleCount, uint32_t vertexCount)
{
    // Runs before the first clock reading, so the state it applies is not counted in the draw's
    // ticks.
    device.BeforeDrawCall(false);
    const uint64_t start = GetGfxTicks();
    glDrawElements(topology == kVBOTopologyTriangles ? GL_TRIANGLES : GL_TRIANGLE_STRIP, indexCount, GL_UNSIGNED_SHORT,
                   indices);
    const uint64_t ticks = GetGfxTicks() - start;
    device.AddDrawCall(triangleCount, vertexCount, ticks, DrawnPrimitivesForIndices(topology, indexCount));
}

void DrawChunkGLES(GfxDevice& device, ChunkTopology topology, uint32_t vertexCount, uint32_t indexCount,
                   const void* indices, uint32_t triangleCount)
{
    const uint64_t start = GetGfxTicks();
    switch (topology)
    {
    case kChunkTriangles:
    case kChunkQuads: glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, indices); break;
    case kChunkTriangleStrip: glDrawArrays(GL_TRIANGLE_STRIP, 0, vertexCount); break;
    case kChunkIndexedStrip: glDrawElements(GL_TRIANGLE_STRIP, indexCount, GL_UNSIGNED_SHORT, indices); break;
    }
    const uint64_t ticks = GetGfxTicks() - start;
    device.AddDrawCall(triangleCount, vertexCount, ticks, -1);
}
