#include "Runtime/GfxDevice/opengles20/DynamicVBOGLES20.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DrawGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles20/ExtensionsGLES20.h"
#include "Runtime/GfxDevice/opengles20/VertexArraysGLES20.h"

#include <cstring>

namespace
{
const uint32_t kInitialVertexBytes = 8096;
const uint32_t kInitialIndexBytes = 4096;

uint32_t RoundUpTo1024(uint64_t bytes)
{
    return (uint32_t)((bytes + 1023) & ~(uint64_t)1023);
}
} // namespace

DynamicGLES2VBO::DynamicGLES2VBO()
    : m_Topology(kChunkTriangles), m_VertexBuffer(nullptr), m_VertexCapacity(0), m_IndexBuffer(nullptr),
      m_IndexCapacity(0), m_QuadIndices(nullptr), m_QuadIndexBuffer(0)
{
    for (void*& data : m_ChannelData)
        data = nullptr;
    Grow(m_VertexBuffer, m_VertexCapacity, kInitialVertexBytes);
    Grow(m_IndexBuffer, m_IndexCapacity, kInitialIndexBytes);
}

DynamicGLES2VBO::~DynamicGLES2VBO()
{
    ORREX_FREE(kMemDynamicGeometry, m_VertexBuffer);
    ORREX_FREE(kMemDynamicGeometry, m_IndexBuffer);
    ORREX_FREE(kMemDynamicGeometry, m_QuadIndices);
    if (m_QuadIndexBuffer != 0)
        glDeleteBuffers(1, &m_QuadIndexBuffer);
}

bool DynamicGLES2VBO::Grow(uint8_t*& buffer, uint32_t& capacity, uint32_t bytes)
{
    if (capacity >= bytes && buffer != nullptr)
        return true;
    ORREX_FREE(kMemDynamicGeometry, buffer);
    buffer = (uint8_t*)MallocLabeled(bytes, 32, kMemDynamicGeometry, kAllocateOptionReturnNullIfOutOfMemory, __FILE__,
                                     __LINE__);
    capacity = buffer != nullptr ? bytes : 0;
    return buffer != nullptr;
}

bool DynamicGLES2VBO::LockChunk(uint32_t channels, uint32_t maxVertices, uint32_t maxIndices, ChunkTopology topology,
                                void** outVB, void** outIB)
{
    if (!QuadChunkFits(topology, maxVertices))
        return false;
    BeginChunk(channels);
    m_Topology = topology;

    uint64_t vertexBytes = (uint64_t)(maxVertices != 0 ? maxVertices : 8) * m_LastChunkStride;
    if (!Grow(m_VertexBuffer, m_VertexCapacity, RoundUpTo1024(vertexBytes)))
    {
        m_IsLocked = false;
        return false;
    }
    *outVB = m_VertexBuffer;

    if (maxIndices != 0 && IsIndexedChunk(topology))
    {
        if (!Grow(m_IndexBuffer, m_IndexCapacity, RoundUpTo1024((uint64_t)maxIndices * 2)))
        {
            m_IsLocked = false;
            return false;
        }
        *outIB = m_IndexBuffer;
    }
    return true;
}

void DynamicGLES2VBO::UnlockChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    FinishChunk(actualVertices, actualIndices, m_Topology, m_VertexBuffer, m_ChannelData);
}

void DynamicGLES2VBO::DrawChunk(const ChannelAssigns& channels, uint32_t triangleCount)
{
    if (m_LastChunkChannels == 0)
        return;
    GfxDevice& device = GetRealGfxDevice();

    BindVertexArrayGLES20(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (m_Topology == kChunkQuads)
    {
        if (m_QuadIndexBuffer == 0)
        {
            if (m_QuadIndices == nullptr)
            {
                m_QuadIndices = (uint16_t*)ORREX_MALLOC(kMemDynamicGeometry, kQuadIndexCount * sizeof(uint16_t));
                FillQuadIndices(m_QuadIndices, kMaxQuadChunkQuads);
            }
            glGenBuffers(1, &m_QuadIndexBuffer);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, kQuadIndexCount * sizeof(uint16_t), m_QuadIndices, GL_STATIC_DRAW);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer);
    }
    else
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    SetVertexColorPresentGLES20((m_LastChunkChannels & kShaderChannelMaskColor) != 0);

    device.BeforeDrawCall(false);
    uint32_t missing = channels.GetSourceMap() & ~m_LastChunkChannels;
    SetupVertexArraysGLES20(channels, WantedTargetsForDraw(channels, missing), m_ChannelData, m_LastChunkChannels,
                            (int)m_LastChunkStride);

    // Quads draw from the bound element buffer: whole quads only, and no more
    // than the index pattern covers.
    const bool quads = m_Topology == kChunkQuads;
    DrawChunkGLES(device, m_Topology, m_LastChunkVertices,
                  quads ? QuadChunkIndexCount(m_LastChunkVertices) : m_LastChunkIndices,
                  quads ? nullptr : m_IndexBuffer, triangleCount);
    if (m_Topology == kChunkQuads)
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void DynamicGLES2VBO::RecreateBuffers()
{
    m_QuadIndexBuffer = 0;
}

void* DynamicGLES2VBO::GetScratchBuffer(GLenum target, uint32_t bytes)
{
    uint8_t** buffer;
    uint32_t* capacity;
    if (target == GL_ARRAY_BUFFER)
    {
        buffer = &m_VertexBuffer;
        capacity = &m_VertexCapacity;
    }
    else if (target == GL_ELEMENT_ARRAY_BUFFER)
    {
        buffer = &m_IndexBuffer;
        capacity = &m_IndexCapacity;
    }
    else
    {
        return nullptr;
    }
    if (*capacity < bytes && !Grow(*buffer, *capacity, bytes))
        return nullptr;
    return *buffer;
}

void* LockScratchBuffer(GLenum target, uint32_t bytes)
{
    DynamicVBO& vbo = GetRealGfxDevice().GetDynamicVBO();
    return static_cast<DynamicGLES2VBO&>(vbo).GetScratchBuffer(target, bytes);
}

GLuint CommitScratchBuffer(uint32_t /*bytes*/)
{
    return 0;
}
