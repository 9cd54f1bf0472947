/*
 * Keeps a mesh's vertices and indices in GL buffers and draws from them. SetVertexData packs the
 * present channels into one interleaved block and turns the channel pointers of its record into
 * offsets within the array buffer; locks, draws and vertex array objects work from those offsets.
 * Both draw calls end in DrawInternal and differ in where the indices lie. A lock moves on to the
 * next rotating buffer, and the unlock completes what was written there. Cached vertex array
 * objects remember buffers and offsets, so the calls that remake or delete array buffers also
 * empty the caches.
 */
#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DrawGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/ExtensionsGLES20.h"
#include "Runtime/GfxDevice/opengles20/VertexArraysGLES20.h"

#include <cstring>

namespace
{
// The interleaved vertices of an upload whose source is laid out otherwise
// (the cloth's streams), kept for the next: a new block each time cost 45%
// of an upload (ChangedMesh10000 against a bare glBufferData). Main thread
// only, as all GL calls.
uint8_t* InterleaveScratch(int byteSize)
{
    static uint8_t* s_Scratch = nullptr;
    static int s_Capacity = 0;
    if (byteSize > s_Capacity)
    {
        // The old block is freed before the new one is taken, so nothing is carried over and a
        // caller fills the block anew. The capacity only grows: after a request for 4000 bytes,
        // one for 1000 returns the same block.
        ORREX_FREE(kMemVertexData, s_Scratch);
        s_Capacity = byteSize;
        s_Scratch = (uint8_t*)ORREX_MALLOC_ALIGNED(kMemVertexData, s_Capacity, 32);
    }
    return s_Scratch;
}
} // namespace

GLES2VBO::GLES2VBO()
    : m_CurrentBufferIndex(0), m_IndexBufferID(0), m_Usage(GL_STATIC_DRAW), m_LockStaging(nullptr), m_VertexByteSize(0),
      m_IndexByteSize(0), m_VAOAllowed(true), m_OwnerIndexData(nullptr), m_Channels(0)
{
    std::memset(&m_CurrentBuffer, 0, sizeof(m_CurrentBuffer));
    std::memset(&m_IndexBuffer, 0, sizeof(m_IndexBuffer));
    for (GLuint& name : m_VertexBufferID)
        name = 0;
}

GLES2VBO::~GLES2VBO()
{
    ReleaseBuffers();
    ORREX_FREE(kMemVertexData, m_LockStaging);
    m_LockStaging = nullptr;
    ClearVAOCaches();
    GfxDevice::UnlinkVBO(*this);
}

int GLES2VBO::GetCachedVAOCount() const
{
    int count = 0;
    for (const VAOCache& cache : m_VAOCaches)
        count += (int)cache.size();
    return count;
}

// An object's element buffer binding can be changed only while that object is bound, so each one
// is bound, cleared of it and unbound before it is deleted.
void GLES2VBO::ClearVAOCaches()
{
    const VertexArrayObjectCallsGLES& ext = AttributeArraysGLES20().ObjectCalls();
    for (VAOCache& cache : m_VAOCaches)
    {
        for (VAOCache::iterator it = cache.begin(); it != cache.end(); ++it)
        {
            ext.bindVertexArray(it->second);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            ext.bindVertexArray(0);
            ext.deleteVertexArrays(1, &it->second);
        }
        cache.clear();
    }
}

// vertices: the bytes after the lead. A buffer of the same size keeps its
// zero lead and takes only the vertices.
void GLES2VBO::UploadArrayBuffers(const uint8_t* vertices, bool fullUpload)
{
    static const uint8_t kZeroLead[kVertexLead] = {};
    // In dynamic mode each rotating buffer receives the same vertices, so all of them start out
    // with the whole mesh.
    int count = m_StreamMode == kStreamModeDynamic ? kRotatingBuffers : 1;
    GfxDeviceStats& stats = GetRealGfxDevice().GetFrameStats();
    for (int i = 0; i < count; ++i)
    {
        glBindBuffer(GL_ARRAY_BUFFER, m_VertexBufferID[i]);
        if (fullUpload)
        {
            // Storage is made without data and filled in two parts, as the lead and the vertices
            // do not lie together in memory. A stride of 24 and 100 vertices give 2432 bytes: 32
            // zeros, then 2400 bytes of vertices.
            glBufferData(GL_ARRAY_BUFFER, m_VertexByteSize, nullptr, m_Usage);
            glBufferSubData(GL_ARRAY_BUFFER, 0, kVertexLead, kZeroLead);
        }
        // An empty mesh has only the lead, and its vertices pointer is not read.
        if (m_VertexByteSize > kVertexLead)
            glBufferSubData(GL_ARRAY_BUFFER, kVertexLead, m_VertexByteSize - kVertexLead, vertices);
        stats.AddUploadVB(m_VertexByteSize);
    }
}

// Works out the layout first, then makes or drops GL buffers to fit the stream mode, and uploads
// last. The record kept from the source ends up with offsets in place of the caller's channel
// pointers.
void GLES2VBO::SetVertexData(const VertexBufferData& buffer)
{
    m_CurrentBuffer = buffer;
    bool dynamic = m_StreamMode == kStreamModeDynamic;
    m_Usage = dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;

    m_Channels = PresentChannels(buffer);
    int stride = GetChannelMaskStride(m_Channels);
    int vertexCount = buffer.vertexCount > 0 ? buffer.vertexCount : 0;
    int oldSize = m_VertexByteSize;
    m_VertexByteSize = stride * vertexCount + kVertexLead;

    const uint8_t* vertices = InterleavedVertexBytes(buffer, m_Channels);
    // Null means that the source cannot be sent as it lies. The scratch block is shared by all
    // buffers, which works because the upload below copies it before this call returns.
    if (vertices == nullptr)
    {
        uint8_t* scratch = InterleaveScratch(m_VertexByteSize - kVertexLead);
        InterleaveVertexChannels(buffer, m_Channels, scratch);
        vertices = scratch;
    }
    // The staging block is as large as one array buffer, so a new size makes it useless; the next
    // lock that needs one allocates it again.
    if (oldSize != m_VertexByteSize)
    {
        ORREX_FREE(kMemVertexData, m_LockStaging);
        m_LockStaging = nullptr;
    }

    m_VertexStride = stride;
    int offsets[kShaderChannelCount];
    InterleavedChannelOffsets(m_Channels, offsets);
    // The lead keeps a present channel from being null even at offset 0: offsets 0 and 12 become
    // 32 and 44. Null therefore marks an absent channel, and LockVertexStream relies on that.
    for (int i = 0; i < kShaderChannelCount; ++i)
        m_CurrentBuffer.channelData[i] = offsets[i] >= 0 ? (void*)(uintptr_t)(kVertexLead + offsets[i]) : nullptr;
    m_CurrentBuffer.vertexSize = stride;
    m_CurrentBuffer.vertexCount = vertexCount;

    bool fullUpload = false;
    if (m_VertexBufferID[0] == 0)
    {
        glGenBuffers(dynamic ? kRotatingBuffers : 1, m_VertexBufferID);
        fullUpload = true;
    }
    else
    {
        fullUpload = oldSize != m_VertexByteSize;
    }
    // A buffer that was static until now owns only the first name. The two names added here have
    // no storage yet, which forces a full upload even when the size is unchanged.
    if (dynamic && m_VertexBufferID[1] == 0)
    {
        glGenBuffers(kRotatingBuffers - 1, &m_VertexBufferID[1]);
        fullUpload = true;
    }
    else if (!dynamic && m_VertexBufferID[1] != 0)
    {
        // Static mode uses the first buffer alone. The second name being 0 is also what makes
        // LockVertexStream refuse.
        glDeleteBuffers(kRotatingBuffers - 1, &m_VertexBufferID[1]);
        m_VertexBufferID[1] = 0;
        m_VertexBufferID[2] = 0;
    }

    UploadArrayBuffers(vertices, fullUpload);
    m_CurrentBufferIndex = 0;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Cached objects may still describe the former offsets and stride.
    ClearVAOCaches();
}

void GLES2VBO::SetIndexData(const IndexBufferData& buffer)
{
    if (m_IndexBufferID == 0)
        glGenBuffers(1, &m_IndexBufferID);
    // The element-buffer binding belongs to a bound vertex array object.
    AttributeArraysGLES20().BindObject(0);
    int byteSize = buffer.ByteSize();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBufferID);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, byteSize, buffer.indices, GL_STATIC_DRAW);
    GetRealGfxDevice().GetFrameStats().AddUploadIB(byteSize);
    m_IndexByteSize = byteSize;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    // The owner's array is not copied. RecreateBuffers reads m_IndexByteSize bytes from it again,
    // so it must stay valid until other indices are set.
    m_OwnerIndexData = buffer.indices;
    m_IndexBuffer = buffer;
    m_IndexBuffer.indices = nullptr;
}

// The array buffer must be bound when this runs: with buffer 0 bound, GL would take the channel
// offsets for addresses.
void GLES2VBO::SetupArrays(const ChannelAssigns& channels, uint32_t missingChannels)
{
    AttributeArraysGLES20().Setup(channels, WantedTargetsForDraw(channels, missingChannels),
                                  m_CurrentBuffer.channelData, m_Channels, m_VertexStride);
}

// With an element buffer, indices is a byte offset into it; with 0 it is an address in client
// memory. The cacheKind must match that choice, because a vertex array object records the element
// buffer bound to it.
void GLES2VBO::DrawInternal(const ChannelAssigns& channels, const void* indices, GLuint elementBuffer,
                            VAOCacheKind cacheKind, uint32_t indexCount, int topology, uint32_t triangleCount,
                            uint32_t vertexCount, uint32_t missingChannels)
{
    GfxDevice& device = GetRealGfxDevice();
    GLuint arrayBuffer = m_VertexBufferID[m_CurrentBufferIndex];
    // The channel pointers are offsets into the array buffer: without one
    // (released, or never uploaded) there is nothing to draw from.
    if (arrayBuffer == 0)
        return;

    uint32_t wanted = WantedTargetsForDraw(channels, missingChannels);
    // True only if the draw wants a colour, takes it from the colour channel and the mesh has that
    // channel.
    SetVertexColorPresentGLES20((wanted & kTargetBitColor) && channels.GetSourceForTarget(kVertexCompColor) == kShaderChannelColor &&
                                (m_Channels & kShaderChannelMaskColor));

    VertexArrayStateGLES& arrays = AttributeArraysGLES20();
    const bool useVAO = arrays.HasObjects() && m_VAOAllowed && MayDrawThroughVertexArrayObjectGLES(channels, device);
    // The element buffer is part of an object's state: bound with it chosen.
    DrawThroughVertexArraysGLES(
        arrays, useVAO ? &m_VAOCaches[cacheKind] : nullptr, channels.GetSourceMap(), arrayBuffer,
        [&] { glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elementBuffer); }, [&] { SetupArrays(channels, missingChannels); },
        [&] { DrawIndexedGLES(device, topology, indices, indexCount, triangleCount, vertexCount); });
}

void GLES2VBO::DrawIndexed(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology,
                           uint32_t triangleCount, uint32_t /*firstVertex*/, uint32_t vertexCount,
                           uint32_t missingChannels)
{
    // The start is given in bytes, not in indices: to begin at the seventh 16-bit index, pass 12.
    if (m_IndexBufferID != 0)
    {
        DrawInternal(channels, (const void*)(uintptr_t)firstIndexByte, m_IndexBufferID, kVAOElementBuffer, indexCount,
                     topology, triangleCount, vertexCount, missingChannels);
    }
    else if (m_IndexBuffer.indices != nullptr)
    {
        DrawInternal(channels, (const uint8_t*)m_IndexBuffer.indices + firstIndexByte, 0, kVAONoElementBuffer,
                     indexCount, topology, triangleCount, vertexCount, missingChannels);
    }
    // Without indices there is nothing to draw.
}

void GLES2VBO::DrawWithIndices(const ChannelAssigns& channels, const uint16_t* indices, uint32_t indexCount,
                               int topology, uint32_t triangleCount, uint32_t /*vertexRangeBegin*/,
                               uint32_t /*vertexRangeEnd*/, uint32_t vertexCount, uint32_t missingChannels)
{
    // Element buffer 0 makes GL read the caller's array, which must stay valid during this call.
    DrawInternal(channels, indices, 0, kVAOCallerIndices, indexCount, topology, triangleCount, vertexCount,
                 missingChannels);
}

void GLES2VBO::RecreateBuffers()
{
    // The lost context took the vertices with it: the array buffers stay
    // unmade until the owner hands its vertices again.
    for (GLuint& name : m_VertexBufferID)
        name = 0;
    m_CurrentBufferIndex = 0;
    // The owner's array allows the indices to be restored at once. The vertices wait for
    // SetVertexData, which finds name 0 and uploads in full even if the size has not changed.
    if (m_IndexByteSize > 0)
    {
        AttributeArraysGLES20().BindObject(0);
        glGenBuffers(1, &m_IndexBufferID);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBufferID);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, m_IndexByteSize, m_OwnerIndexData, GL_STATIC_DRAW);
        GetRealGfxDevice().GetFrameStats().AddUploadIB(m_IndexByteSize);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    ClearVAOCaches();
}

// Hands out addresses in the next rotating buffer: 0, 1, 2, then 0 again. A failed lock leaves the
// current index alone, so draws go on with the earlier vertices. Nothing is copied over from the
// current buffer, so a caller changing some vertices must write the others too.
bool GLES2VBO::LockVertexStream(VertexBufferData& outData)
{
    // Only rotating (dynamic-mode) buffers give writable memory; a static
    // buffer's record holds offsets, not addresses.
    int next = (m_CurrentBufferIndex + 1) % kRotatingBuffers;
    if (m_VertexBufferID[next] == 0)
        return false;

    outData = m_CurrentBuffer;
    uint8_t* base;
    glBindBuffer(GL_ARRAY_BUFFER, m_VertexBufferID[next]);
    if (gGraphicsCaps.gles20.hasMapbuffer && GetExtensionsGLES20().mapBuffer != nullptr)
    {
        base = (uint8_t*)GetExtensionsGLES20().mapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
        if (base == nullptr)
        {
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            return false;
        }
    }
    else
    {
        if (m_LockStaging == nullptr)
        {
            m_LockStaging = (uint8_t*)ORREX_MALLOC_ALIGNED(kMemVertexData, m_VertexByteSize, 32);
            // The unlock sends the whole block, so the lead and any bytes the caller skips need
            // defined values.
            std::memset(m_LockStaging, 0, m_VertexByteSize);
        }
        base = m_LockStaging;
    }
    m_CurrentBufferIndex = next;
    // An object made earlier points into the buffer just left, so this VBO draws without objects
    // from its first lock on.
    m_VAOAllowed = false;

    // The stored offsets include the lead and so count from the very start of the buffer: a
    // channel at 44 is written from base + 44.
    for (int i = 0; i < kShaderChannelCount; ++i)
        outData.channelData[i] = m_CurrentBuffer.channelData[i] != nullptr
                                     ? base + (uintptr_t)m_CurrentBuffer.channelData[i]
                                     : nullptr;
    outData.vertexSize = m_VertexStride;
    m_IsLocked = true;
    return true;
}

// Pairs with a successful LockVertexStream, which has already made the locked buffer the current
// one.
void GLES2VBO::UnlockVertexStream()
{
    m_IsLocked = false;
    glBindBuffer(GL_ARRAY_BUFFER, m_VertexBufferID[m_CurrentBufferIndex]);
    if (gGraphicsCaps.gles20.hasMapbuffer && GetExtensionsGLES20().unmapBuffer != nullptr)
        GetExtensionsGLES20().unmapBuffer(GL_ARRAY_BUFFER);
    else
        glBufferSubData(GL_ARRAY_BUFFER, 0, m_VertexByteSize, m_LockStaging);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// True before the first upload and again after RecreateBuffers or ReleaseBuffers, which set each
// name to 0.
bool GLES2VBO::NeedsVertexData() const
{
    return m_VertexBufferID[m_CurrentBufferIndex] == 0;
}

int GLES2VBO::GetMemorySize() const
{
    return m_VertexByteSize + m_IndexByteSize;
}

// Sizes and the owner's index pointer are kept, so RecreateBuffers can still bring back the
// indices.
void GLES2VBO::ReleaseBuffers()
{
    ClearVAOCaches();
    // The second name tells whether the rotating set exists, whatever the stream mode is by now.
    int count = m_VertexBufferID[1] != 0 ? kRotatingBuffers : 1;
    if (m_VertexBufferID[0] != 0 || m_VertexBufferID[1] != 0)
        glDeleteBuffers(count, m_VertexBufferID);
    for (GLuint& name : m_VertexBufferID)
        name = 0;
    if (m_IndexBufferID != 0)
        glDeleteBuffers(1, &m_IndexBufferID);
    m_IndexBufferID = 0;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}
