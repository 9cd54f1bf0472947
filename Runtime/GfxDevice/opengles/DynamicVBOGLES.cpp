/*
 * Points the client arrays at the last chunk of the dynamic buffer and returns the indices to draw
 * it with, or null when it is not made of quads.
 */
#include "Runtime/GfxDevice/opengles/DynamicVBOGLES.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/VertexArraysGLES.h"

#include <GLES/gl.h>

namespace
{
const uint32_t kInitialVertexBytes = 32768;
const uint32_t kInitialIndexBytes = 8096;
} // namespace

DynamicGLESVBO::DynamicGLESVBO() : DynamicVBOCommonGLES(kInitialVertexBytes, kInitialIndexBytes) {}

const void* DynamicGLESVBO::BindChunk(const ChannelAssigns& channels)
{
    ClientArraysGLES().BindObject(0);
    // With a buffer bound, GL would read the addresses in m_ChannelData as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    uint32_t missing = channels.GetSourceMap() & ~m_LastChunkChannels;
    ClientArraysGLES().Setup(channels, WantedTargetsForDraw(channels, missing), m_ChannelData, m_LastChunkChannels,
                             (int)m_LastChunkStride);
    GetRealGfxDevice().BeforeDrawCall(false);
    return m_Topology == kChunkQuads ? GetQuadIndices() : nullptr;
}
