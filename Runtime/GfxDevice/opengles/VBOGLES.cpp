/*
 * Keeps an interleaved copy of the vertices and draws static data through a GL array buffer,
 * dynamic data from the copy itself. SetVertexData builds the copy and the channel pointers, and
 * both draw calls meet in DrawInternal, which may draw through a cached vertex array object.
 * Whatever changes the buffer or its layout must also empty that cache, since the objects remember
 * the old pointers.
 */
#include "Runtime/GfxDevice/opengles/VBOGLES.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DrawGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/VertexArraysGLES.h"

#include <GLES/gl.h>

#include <cstring>

GLESVBO::GLESVBO() : m_VertexBufferID(0), m_VertexByteSize(0), m_VertexCopy(nullptr), m_Channels(0)
{
    std::memset(&m_CurrentBuffer, 0, sizeof(m_CurrentBuffer));
    std::memset(&m_IndexBuffer, 0, sizeof(m_IndexBuffer));
}

GLESVBO::~GLESVBO()
{
    ReleaseBuffers();
    ClearVAOCache();
    GfxDevice::UnlinkVBO(*this);
}

// The early return keeps the entry points from being called when no object was ever cached, as
// they may be null on such a driver.
void GLESVBO::ClearVAOCache()
{
    if (m_VAOCache.empty())
        return;
    const VertexArrayObjectCallsGLES& ext = ClientArraysGLES().ObjectCalls();
    ext.bindVertexArray(0);
    for (VAOCache::iterator it = m_VAOCache.begin(); it != m_VAOCache.end(); ++it)
        ext.deleteVertexArrays(1, &it->second);
    m_VAOCache.clear();
}

// Sends the whole copy, never a range, and leaves no array buffer bound; later client pointers
// would otherwise be read as offsets.
void GLESVBO::UploadKeptCopy()
{
    glBindBuffer(GL_ARRAY_BUFFER, m_VertexBufferID);
    glBufferData(GL_ARRAY_BUFFER, m_VertexByteSize, m_VertexCopy, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GLESVBO::SetVertexData(const VertexBufferData& buffer)
{
    m_CurrentBuffer = buffer;
    m_Channels = PresentChannels(buffer);
    int stride = GetChannelMaskStride(m_Channels);
    int vertexCount = buffer.vertexCount > 0 ? buffer.vertexCount : 0;
    int size = stride * vertexCount;
    // The allocation is reused when the size is unchanged: stride 24 with 100 vertices needs 2400
    // bytes, and the next upload of 2400 bytes overwrites them in place.
    if (size != m_VertexByteSize || m_VertexCopy == nullptr)
    {
        ORREX_FREE(kMemVertexData, m_VertexCopy);
        m_VertexCopy = size > 0 ? (uint8_t*)ORREX_MALLOC_ALIGNED(kMemVertexData, size, 32) : nullptr;
        m_VertexByteSize = size;
    }
    if (m_VertexCopy != nullptr)
        InterleaveVertexChannels(buffer, m_Channels, m_VertexCopy);

    m_VertexStride = stride;
    bool dynamic = m_StreamMode == kStreamModeDynamic;
    int offsets[kShaderChannelCount];
    InterleavedChannelOffsets(m_Channels, offsets);
    // Present channels become an address or an offset. For offset 12 and the copy at P, dynamic
    // mode stores P + 12, static mode the bare value 12, which GL counts from the start of the
    // bound buffer. Absent channels become null.
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if (offsets[i] < 0)
            m_CurrentBuffer.channelData[i] = nullptr;
        else if (dynamic)
            m_CurrentBuffer.channelData[i] = m_VertexCopy + offsets[i];
        else
            m_CurrentBuffer.channelData[i] = (void*)(uintptr_t)offsets[i];
    }
    m_CurrentBuffer.vertexSize = stride;
    m_CurrentBuffer.vertexCount = vertexCount;

    if (!dynamic)
    {
        if (m_VertexBufferID == 0)
            glGenBuffers(1, &m_VertexBufferID);
        // If GL made no name, the copy still holds the data, NeedsVertexData answers true and
        // DrawInternal draws nothing.
        if (m_VertexBufferID != 0)
        {
            UploadKeptCopy();
            GetRealGfxDevice().GetFrameStats().AddUploadVB(m_VertexByteSize);
        }
    }
    ClearVAOCache();
}

void GLESVBO::SetIndexData(const IndexBufferData& buffer)
{
    m_IndexBuffer = buffer;
}

// The pointers in m_CurrentBuffer only make sense with the array buffer that DrawInternal chose:
// m_VertexBufferID for offsets, 0 for addresses.
void GLESVBO::SetupArrays(const ChannelAssigns& channels, uint32_t missingChannels)
{
    ClientArraysGLES().Setup(channels, WantedTargetsForDraw(channels, missingChannels), m_CurrentBuffer.channelData,
                             m_Channels, m_VertexStride);
}

void GLESVBO::DrawInternal(const ChannelAssigns& channels, const void* indices, uint32_t indexCount, int topology,
                           uint32_t triangleCount, uint32_t vertexCount, uint32_t missingChannels)
{
    GfxDevice& device = GetRealGfxDevice();
    bool dynamic = m_StreamMode == kStreamModeDynamic;
    GLuint arrayBuffer = dynamic ? 0 : m_VertexBufferID;
    // Without vertex data the channel pointers lead nowhere: draw nothing.
    if (m_Channels == 0 || (!dynamic && arrayBuffer == 0))
        return;

    VertexArrayStateGLES& arrays = ClientArraysGLES();
    // Needs working entry points, static data and a draw that the helper accepts; otherwise a null
    // cache is passed.
    const bool useVAO = arrays.HasObjects() && !dynamic && MayDrawThroughVertexArrayObjectGLES(channels, device);
    // 1.1 indices stay in client memory: nothing to bind for them.
    DrawThroughVertexArraysGLES(
        arrays, useVAO ? &m_VAOCache : nullptr, channels.GetSourceMap(), arrayBuffer, [] {},
        [&] { SetupArrays(channels, missingChannels); },
        [&] { DrawIndexedGLES(device, topology, indices, indexCount, triangleCount, vertexCount); });
}

// firstIndexByte is a byte offset, not an index number: with 16-bit indices, starting at index 6
// means passing 12.
void GLESVBO::DrawIndexed(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology,
                          uint32_t triangleCount, uint32_t /*firstVertex*/, uint32_t vertexCount,
                          uint32_t missingChannels)
{
    if (m_IndexBuffer.indices == nullptr)
        return;
    DrawInternal(channels, (const uint8_t*)m_IndexBuffer.indices + firstIndexByte, indexCount, topology, triangleCount,
                 vertexCount, missingChannels);
}

void GLESVBO::DrawWithIndices(const ChannelAssigns& channels, const uint16_t* indices, uint32_t indexCount,
                              int topology, uint32_t triangleCount, uint32_t /*vertexRangeBegin*/,
                              uint32_t /*vertexRangeEnd*/, uint32_t vertexCount, uint32_t missingChannels)
{
    DrawInternal(channels, indices, indexCount, topology, triangleCount, vertexCount, missingChannels);
}

void GLESVBO::RecreateBuffers()
{
    // Static buffers only; with nothing kept the owner uploads again.
    if (m_StreamMode != kStreamModeStatic || m_VertexCopy == nullptr)
        return;
    // The old name is overwritten without being deleted, so call this only when that name is
    // already gone with its context.
    glGenBuffers(1, &m_VertexBufferID);
    UploadKeptCopy();
    GetRealGfxDevice().GetFrameStats().AddUploadVB(m_VertexByteSize);
    ClearVAOCache();
}

// Gives pointers into the kept copy, not into GL memory; UnlockVertexStream must follow, as it
// sends the edits to GL.
bool GLESVBO::LockVertexStream(VertexBufferData& outData)
{
    // A static buffer without its GL buffer holds offsets, nothing writable.
    if (m_VertexBufferID == 0 && m_StreamMode != kStreamModeDynamic)
        return false;
    glBindBuffer(GL_ARRAY_BUFFER, m_VertexBufferID);
    outData = m_CurrentBuffer;
    if (m_VertexBufferID != 0)
    {
        int offsets[kShaderChannelCount];
        InterleavedChannelOffsets(m_Channels, offsets);
        for (int i = 0; i < kShaderChannelCount; ++i)
            outData.channelData[i] = offsets[i] >= 0 && m_VertexCopy != nullptr ? m_VertexCopy + offsets[i] : nullptr;
        outData.vertexSize = m_VertexStride;
    }
    m_IsLocked = true;
    return true;
}

void GLESVBO::UnlockVertexStream()
{
    m_IsLocked = false;
    // UploadKeptCopy unbinds by itself; without a GL buffer only the binding needs resetting, as
    // draws read the copy.
    if (m_VertexBufferID != 0)
        UploadKeptCopy();
    else
        glBindBuffer(GL_ARRAY_BUFFER, 0);
}

bool GLESVBO::NeedsVertexData() const
{
    // Matches the refusal in LockVertexStream; a dynamic buffer never reports a need here, even
    // when empty.
    return m_VertexBufferID == 0 && m_StreamMode != kStreamModeDynamic;
}

int GLESVBO::GetMemorySize() const
{
    return m_VertexByteSize;
}

// Names, pointer and size are zeroed after release, so a second call finds nothing left to free,
// and m_Channels at 0 makes DrawInternal return early.
void GLESVBO::ReleaseBuffers()
{
    if (m_VertexBufferID != 0)
        glDeleteBuffers(1, &m_VertexBufferID);
    m_VertexBufferID = 0;
    ORREX_FREE(kMemVertexData, m_VertexCopy);
    m_VertexCopy = nullptr;
    m_VertexByteSize = 0;
    // The record pointed into the copy in dynamic mode.
    std::memset(m_CurrentBuffer.channelData, 0, sizeof(m_CurrentBuffer.channelData));
    m_Channels = 0;
    ClearVAOCache();
}
