#pragma once
// The GL_OES_vertex_array_object entry points, alike on both GL ES versions,
// and the per-buffer cache of objects keyed by the channel source map. A null
// entry means the driver lacks it; the capabilities say whether to call it at
// all.

#include "Runtime/Allocator/STLAllocator.h"

#include <cstdint>

class ChannelAssigns;
class GfxDevice;

struct VertexArrayObjectCallsGLES
{
    void (*genVertexArrays)(int n, uint32_t* arrays);
    void (*bindVertexArray)(uint32_t array);
    void (*deleteVertexArrays)(int n, const uint32_t* arrays);
};

// Fetches the three entries of the current context.
void LoadVertexArrayObjectCallsGLES(VertexArrayObjectCallsGLES& calls);

// Binds the object when the capabilities have them (hasObjects) and the
// driver has the entry; else nothing.
void BindVertexArrayObjectGLES(const VertexArrayObjectCallsGLES& calls, bool hasObjects, uint32_t array);

// glBindBuffer of GL_ARRAY_BUFFER.
void BindArrayBufferGLES(uint32_t buffer);

// Channel source map -> object name.
typedef map_labeled<uint32_t, uint32_t, kMemRenderer> VertexArrayObjectCacheGLES;

// What a version gives the shared draw: its entry points, whether the
// capabilities have objects, and its process-wide mask of enabled arrays.
struct VertexArrayVersionGLES
{
    const VertexArrayObjectCallsGLES& calls;
    bool hasObjects;
    uint32_t (*getEnabledArrays)();
    void (*setEnabledArrays)(uint32_t mask);
};

// Binds the object cached for the source map. Where there is none, a new one
// is made, cached and bound, and true returned: its arrays are still to be
// pointed, from none enabled.
bool BindCachedVertexArrayGLES(const VertexArrayObjectCallsGLES& calls, VertexArrayObjectCacheGLES& cache,
                               uint32_t sourceMap);

// Whether a buffer's draw may go through a cached object: not while texture
// coordinates are generated from the position or normal, which the set-up
// points per draw, nor with channels wired other than directly.
bool MayDrawThroughVertexArrayObjectGLES(const ChannelAssigns& channels, const GfxDevice& device);

// A vertex-buffer draw with its arrays. With a cache, through the object
// cached for the source map: its arrays are pointed once (the array buffer
// bound, then pointArrays, from none enabled), and the enabled-array mask,
// which describes the bound object meanwhile, is given back after the draw.
// Without one, through loose arrays with no object bound. bindIndices runs
// once the object is chosen.
template<class BindIndices, class PointArrays, class Draw>
void DrawThroughVertexArraysGLES(const VertexArrayVersionGLES& version, VertexArrayObjectCacheGLES* cache,
                                 uint32_t sourceMap, uint32_t arrayBuffer, BindIndices bindIndices,
                                 PointArrays pointArrays, Draw draw)
{
    const uint32_t savedMask = version.getEnabledArrays();
    if (cache != nullptr)
    {
        const bool isNew = BindCachedVertexArrayGLES(version.calls, *cache, sourceMap);
        bindIndices();
        if (isNew)
        {
            version.setEnabledArrays(0);
            BindArrayBufferGLES(arrayBuffer);
            pointArrays();
        }
    }
    else
    {
        BindVertexArrayObjectGLES(version.calls, version.hasObjects, 0);
        bindIndices();
        BindArrayBufferGLES(arrayBuffer);
        pointArrays();
    }
    draw();
    if (cache != nullptr)
    {
        version.calls.bindVertexArray(0);
        version.setEnabledArrays(savedMask);
    }
}
