/*
 * Keeps one chunk of dynamic geometry at a time in two reusable client-memory buffers. LockChunk
 * makes room and hands out the start of each buffer, the caller fills them, UnlockChunk passes on
 * the counts really written, and DrawChunk draws between the device's BindChunk and UnbindChunk.
 * Each lock starts at the front of the same memory, so a chunk has to be drawn before the next one
 * is locked.
 */
#include "Runtime/GfxDevice/DynamicVBOCommonGLES.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DrawGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"

DynamicVBOCommonGLES::DynamicVBOCommonGLES(uint32_t vertexBytes, uint32_t indexBytes)
    : m_Topology(kChunkTriangles), m_VertexBuffer(nullptr), m_VertexCapacity(0), m_IndexBuffer(nullptr),
      m_IndexCapacity(0), m_QuadIndices(nullptr)
{
    for (void*& data : m_ChannelData)
        data = nullptr;
    // A buffer that cannot be made here stays null with capacity 0; the next lock that needs it
    // tries again, because Grow tests the pointer as well as the capacity.
    Grow(m_VertexBuffer, m_VertexCapacity, vertexBytes);
    Grow(m_IndexBuffer, m_IndexCapacity, indexBytes);
}

DynamicVBOCommonGLES::~DynamicVBOCommonGLES()
{
    ORREX_FREE(kMemDynamicGeometry, m_VertexBuffer);
    ORREX_FREE(kMemDynamicGeometry, m_IndexBuffer);
    ORREX_FREE(kMemDynamicGeometry, m_QuadIndices);
}

bool DynamicVBOCommonGLES::Grow(uint8_t*& buffer, uint32_t& capacity, uint64_t bytes)
{
    if (capacity >= bytes && buffer != nullptr)
        return true;
    // The sum is done in 64 bits so that a request near 4 GB cannot wrap before the range test.
    // 1025 bytes become 2048, while 1024 stay 1024.
    const uint64_t rounded = (bytes + 1023) & ~(uint64_t)1023;
    if (rounded > UINT32_MAX)
        return false;
    void* grown = buffer != nullptr ? ReallocLabeled(buffer, (size_t)rounded, 32, kMemDynamicGeometry,
                                                     kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__)
                                    : MallocLabeled((size_t)rounded, 32, kMemDynamicGeometry,
                                                    kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (grown == nullptr)
        return false;
    buffer = (uint8_t*)grown;
    capacity = (uint32_t)rounded;
    return true;
}

bool DynamicVBOCommonGLES::LockChunk(uint32_t channels, uint32_t maxVertices, uint32_t maxIndices,
                                     ChunkTopology topology, void** outVB, void** outIB)
{
    // Refused before BeginChunk and the topology change, so m_Topology still describes the
    // previous chunk.
    if (!QuadChunkFits(topology, maxVertices))
        return false;
    BeginChunk(channels);
    m_Topology = topology;

    // A maximum of 0 still gets room for eight vertices: with a stride of 24 that is 192 bytes.
    const uint64_t vertexBytes = (uint64_t)(maxVertices != 0 ? maxVertices : 8) * m_LastChunkStride;
    if (!Grow(m_VertexBuffer, m_VertexCapacity, vertexBytes))
    {
        m_IsLocked = false;
        return false;
    }
    *outVB = m_VertexBuffer;

    // For a chunk without indices outIB is not written, so the caller must not rely on its value.
    if (maxIndices != 0 && IsIndexedChunk(topology))
    {
        if (!Grow(m_IndexBuffer, m_IndexCapacity, (uint64_t)maxIndices * 2))
        {
            m_IsLocked = false;
            return false;
        }
        *outIB = m_IndexBuffer;
    }
    return true;
}

void DynamicVBOCommonGLES::UnlockChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    FinishChunk(actualVertices, actualIndices, m_Topology, m_VertexBuffer, m_ChannelData);
}

void DynamicVBOCommonGLES::DrawChunk(const ChannelAssigns& channels, uint32_t triangleCount)
{
    if (m_LastChunkChannels == 0)
        return;
    const void* quadIndices = BindChunk(channels);
    const bool quads = m_Topology == kChunkQuads;
    // Quads ignore the chunk's own index count and index buffer: the count follows from the
    // vertices, and a null quadIndices means offset 0 in the bound element buffer.
    DrawChunkGLES(GetRealGfxDevice(), m_Topology, m_LastChunkVertices,
                  quads ? QuadChunkIndexCount(m_LastChunkVertices) : m_LastChunkIndices,
                  quads ? quadIndices : m_IndexBuffer, triangleCount);
    UnbindChunk();
}

const uint16_t* DynamicVBOCommonGLES::GetQuadIndices()
{
    if (m_QuadIndices == nullptr)
    {
        m_QuadIndices = (uint16_t*)ORREX_MALLOC(kMemDynamicGeometry, kQuadIndexCount * sizeof(uint16_t));
        FillQuadIndices(m_QuadIndices, kMaxQuadChunkQuads);
    }
    return m_QuadIndices;
}
