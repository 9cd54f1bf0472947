#pragma once
// One GL ES version's vertex arrays as its buffers use them: the backend that
// points the inputs (client arrays on 1.1, generic attributes on 2.0), the
// process-wide mask (bits as in a ChannelAssigns target map) of the inputs
// enabled, so a draw only switches those whose state changes, and the
// version's vertex array object entry points, fetched on first use. Main
// thread only.

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/VertexArrayObjectsGLES.h"
#include "Runtime/GfxDevice/VertexChannels.h"

#include <cstdint>

class GfxDevice;

struct VertexArrayObjectCallsGLES;

class VertexArrayBackendGLES
{
public:
    virtual bool HasInput(VertexComponent input) const = 0;
    virtual void Enable(VertexComponent input) = 0;
    virtual void Disable(VertexComponent input) = 0;
    virtual void Point(VertexComponent input, int channel, void* data, int stride) = 0;
    // Three floats of the position or normal as the unit's coordinates.
    virtual void PointTexGen(int unit, void* data, int stride) = 0;
    // After a reset disabled every input.
    virtual void FinishReset() {}

protected:
    ~VertexArrayBackendGLES() = default;
};

class VertexArrayStateGLES
{
public:
    // hasObjects: the capability flag, read on use.
    VertexArrayStateGLES(VertexArrayBackendGLES& backend, const bool* hasObjects);

    // Points the wanted inputs at their source channels and disables the
    // others. channelData holds, per channel, a client address or an offset
    // into the bound array buffer; only channels in presentChannels are used.
    // Units that generate texture coordinates from the position or normal get
    // those.
    void Setup(const ChannelAssigns& channels, uint32_t wantedTargets, void* const channelData[kShaderChannelCount],
               uint32_t presentChannels, int stride);

    uint32_t GetEnabled() const { return m_Enabled; }
    void SetEnabled(uint32_t mask) { m_Enabled = mask; }

    // Binds the vertex array object when the capabilities have them and the
    // driver has the entry; else nothing.
    void BindObject(uint32_t array);
    // The entry points, fetched the first time (a null one: the driver lacks it).
    const VertexArrayObjectCallsGLES& ObjectCalls();
    // Whether the capabilities have objects and the driver makes them.
    bool HasObjects();

    // Unbinds any vertex array object and disables every input the buffers
    // may have enabled, before another path draws from client memory.
    void Reset();

private:
    VertexArrayBackendGLES& m_Backend;
    VertexArrayObjectCallsGLES m_Calls;
    bool m_CallsLoaded;
    const bool* m_HasObjects;
    uint32_t m_Enabled;
};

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
void DrawThroughVertexArraysGLES(VertexArrayStateGLES& arrays, VertexArrayObjectCacheGLES* cache,
                                 uint32_t sourceMap, uint32_t arrayBuffer, BindIndices bindIndices,
                                 PointArrays pointArrays, Draw draw)
{
    const uint32_t savedMask = arrays.GetEnabled();
    if (cache != nullptr)
    {
        const bool isNew = BindCachedVertexArrayGLES(arrays.ObjectCalls(), *cache, sourceMap);
        bindIndices();
        if (isNew)
        {
            arrays.SetEnabled(0);
            BindArrayBufferGLES(arrayBuffer);
            pointArrays();
        }
    }
    else
    {
        arrays.BindObject(0);
        bindIndices();
        BindArrayBufferGLES(arrayBuffer);
        pointArrays();
    }
    draw();
    if (cache != nullptr)
    {
        arrays.ObjectCalls().bindVertexArray(0);
        arrays.SetEnabled(savedMask);
    }
}
