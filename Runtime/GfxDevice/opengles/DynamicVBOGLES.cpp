#include "Runtime/GfxDevice/opengles/DynamicVBOGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DrawGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"
#include "Runtime/GfxDevice/opengles/VertexArraysGLES.h"

#include <GLES/gl.h>

namespace
{
const uint32_t kInitialVertexBytes = 32768;
const uint32_t kInitialIndexBytes = 8096;

// Grows a buffer keeping its content.
bool Grow(uint8_t*& buffer, uint32_t& capacity, uint64_t bytes, size_t alignment)
{
    if (capacity >= bytes && buffer != nullptr)
        return true;
    if (bytes > UINT32_MAX)
        return false;
    void* grown = buffer != nullptr ? ReallocLabeled(buffer, (size_t)bytes, alignment, kMemDynamicGeometry,
                                                     kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__)
                                    : MallocLabeled((size_t)bytes, alignment, kMemDynamicGeometry,
                                                    kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (grown == nullptr)
        return false;
    buffer = (uint8_t*)grown;
    capacity = (uint32_t)bytes;
    return true;
}
} // namespace

DynamicGLESVBO::DynamicGLESVBO()
    : m_Topology(kChunkTriangles), m_VertexBuffer(nullptr), m_VertexCapacity(0), m_IndexBuffer(nullptr),
      m_IndexCapacity(0), m_QuadIndices(nullptr)
{
    for (void*& data : m_ChannelData)
        data = nullptr;
    Grow(m_VertexBuffer, m_VertexCapacity, kInitialVertexBytes, 32);
    Grow(m_IndexBuffer, m_IndexCapacity, kInitialIndexBytes, 4);
}

DynamicGLESVBO::~DynamicGLESVBO()
{
    ORREX_FREE(kMemDynamicGeometry, m_VertexBuffer);
    ORREX_FREE(kMemDynamicGeometry, m_IndexBuffer);
    ORREX_FREE(kMemDynamicGeometry, m_QuadIndices);
}

bool DynamicGLESVBO::LockChunk(uint32_t channels, uint32_t maxVertices, uint32_t maxIndices, ChunkTopology topology,
                               void** outVB, void** outIB)
{
    if (!QuadChunkFits(topology, maxVertices))
        return false;
    BeginChunk(channels);
    m_Topology = topology;

    uint64_t vertexBytes = (uint64_t)(maxVertices != 0 ? maxVertices : 8) * m_LastChunkStride;
    if (vertexBytes % 8 != 0)
        vertexBytes += 4;
    if (!Grow(m_VertexBuffer, m_VertexCapacity, vertexBytes, 32))
    {
        m_IsLocked = false;
        return false;
    }
    *outVB = m_VertexBuffer;

    if (maxIndices != 0 && IsIndexedChunk(topology))
    {
        if (!Grow(m_IndexBuffer, m_IndexCapacity, (uint64_t)maxIndices * 2, 4))
        {
            m_IsLocked = false;
            return false;
        }
        *outIB = m_IndexBuffer;
    }
    return true;
}

void DynamicGLESVBO::UnlockChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    FinishChunk(actualVertices, actualIndices, m_Topology, m_VertexBuffer, m_ChannelData);
}

void DynamicGLESVBO::DrawChunk(const ChannelAssigns& channels, uint32_t triangleCount)
{
    if (m_LastChunkChannels == 0)
        return;
    GfxDevice& device = GetRealGfxDevice();

    BindVertexArrayGLES(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    uint32_t missing = channels.GetSourceMap() & ~m_LastChunkChannels;
    SetupVertexArraysGLES(channels, WantedTargetsForDraw(channels, missing), m_ChannelData, m_LastChunkChannels,
                          (int)m_LastChunkStride);
    device.BeforeDrawCall(false);

    if (m_Topology == kChunkQuads && m_QuadIndices == nullptr)
    {
        m_QuadIndices = (uint16_t*)ORREX_MALLOC(kMemDynamicGeometry, kQuadIndexCount * sizeof(uint16_t));
        FillQuadIndices(m_QuadIndices, kMaxQuadChunkQuads);
    }
    // Whole quads only, and no more than the index pattern covers.
    const bool quads = m_Topology == kChunkQuads;
    DrawChunkGLES(device, m_Topology, m_LastChunkVertices,
                  quads ? QuadChunkIndexCount(m_LastChunkVertices) : m_LastChunkIndices,
                  quads ? (const void*)m_QuadIndices : m_IndexBuffer, triangleCount);
}
