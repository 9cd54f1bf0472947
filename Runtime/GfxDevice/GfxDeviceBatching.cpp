// The static and dynamic batching brackets of the device base. One batch is
// gathered at a time, on the main thread; the state is process-wide, like
// the device.
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/SubMesh.h"
#include "Runtime/GfxDevice/BatchGeometry.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <climits>

namespace
{
// Carries one batch from BeginStaticBatching through the StaticBatchMesh calls to
// EndStaticBatching. Only indices are gathered; the vertices stay in the VBO handed to
// EndStaticBatching, so the meshes of a batch must all index that one buffer.
struct StaticBatchState
{
    bool inProgress = false;
    uint64_t startTicks = 0;
    ChannelAssigns channels;
    int indexCount = 0;
    uint32_t vertexCount = 0;
    int meshCount = 0;
    bool strips = false;
    // firstVertex and vertexEnd start as an empty range, so the min and max in StaticBatchMesh
    // take the first mesh's range unchanged.
    uint32_t firstVertex = UINT_MAX;
    uint32_t vertexEnd = 0;
    uint16_t* indices = nullptr; // allocated on the first batch, kept for the process
};

// Unlike the static state, this one holds write cursors into a locked chunk of the dynamic VBO,
// and vertices are copied as well as indices. The cursors hold good only between the lock in
// BeginDynamicBatching and the unlock in EndDynamicBatching.
struct DynamicBatchState
{
    bool inProgress = false;
    uint64_t startTicks = 0;
    ChannelAssigns channels;
    uint32_t channelMask = 0;
    bool strips = false;
    uint32_t maxVertices = 0;
    uint32_t maxIndices = 0;
    uint32_t stride = 0;
    uint32_t verticesWritten = 0;
    uint32_t indicesWritten = 0;
    int meshCount = 0;
    uint8_t* vertexWrite = nullptr;
    uint16_t* indexWrite = nullptr;
    bool locked = false;
};

StaticBatchState s_Static;
DynamicBatchState s_Dynamic;

const size_t kStaticIndexAlignment = 32;
} // namespace

// Opens the bracket and resets every count. The index buffer is allocated once at full capacity,
// so later batches reuse it and overwrite the indices of the batch before.
void GfxDevice::BeginStaticBatching(const ChannelAssigns& channels, bool strips)
{
    if (s_Static.indices == nullptr)
        s_Static.indices = static_cast<uint16_t*>(ORREX_MALLOC_ALIGNED(
            kMemBatchedGeometry, (size_t)GetStaticBatchIndexCapacity() * sizeof(uint16_t), kStaticIndexAlignment));
    s_Static.inProgress = true;
    s_Static.startTicks = GetGfxTicks();
    s_Static.channels = channels;
    s_Static.indexCount = 0;
    s_Static.vertexCount = 0;
    s_Static.meshCount = 0;
    s_Static.strips = strips;
    s_Static.firstVertex = UINT_MAX;
    s_Static.vertexEnd = 0;
}

// Adds one mesh's indices to the batch without drawing. A mesh that does not fit is left out
// whole, and the bracket stays open with its totals untouched, so a smaller mesh may still be
// added afterwards.
void GfxDevice::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const SubMesh& subMesh,
                                const uint8_t* indexData, int indexCount)
{
    if (!s_Static.inProgress)
    {
        ErrorString("StaticBatchMesh called outside BeginStaticBatching / EndStaticBatching");
        return;
    }
    // Nothing may be written past the index buffer; the batching callers
    // keep within it, so this only catches a caller that did not.
    const int needed = AppendedIndexCount(s_Static.indexCount, indexCount, s_Static.strips);
    if (s_Static.indexCount + needed > GetStaticBatchIndexCapacity())
    {
        ErrorString(FormatString("Static batch is full: a mesh of %d indices does not fit the %d left of %d, "
                                 "and is left out of the batch",
                                 indexCount, GetStaticBatchIndexCapacity() - s_Static.indexCount,
                                 GetStaticBatchIndexCapacity()));
        return;
    }
    // The sum and the range differ when meshes do not lie side by side. Meshes of 50 vertices at
    // 100 and 20 at 300 give a vertexCount of 70, but a range from 100 to 320.
    s_Static.vertexCount += vertexCount;
    s_Static.firstVertex = std::min(s_Static.firstVertex, firstVertex);
    s_Static.vertexEnd = std::max(s_Static.vertexEnd, firstVertex + vertexCount);
    // The indices are not rebased, which is why the draw needs the vertex range. The mesh's
    // firstByte is a byte offset, so it is added before the cast to 16-bit indices.
    AppendIndices(s_Static.indices, s_Static.indexCount,
                  reinterpret_cast<const uint16_t*>(indexData + subMesh.firstByte), indexCount, s_Static.strips);
    ++s_Static.meshCount;
}

// Draws what was gathered in a single call and closes the bracket. Without an open bracket it
// returns before it touches the matrix or the frame statistics.
void GfxDevice::EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType, int triangleCount,
                                  int missingChannels)
{
    if (!s_Static.inProgress)
        return;
    SetWorldMatrixAndType(matrix, transformType);
    const int topology = s_Static.strips ? kVBOTopologyTriangleStrip : kVBOTopologyTriangles;
    // With no mesh added, firstVertex is still UINT_MAX; 0 replaces it, so the empty range is 0 to
    // 0.
    const uint32_t firstVertex = s_Static.meshCount > 0 ? s_Static.firstVertex : 0;
    vbo.DrawWithIndices(s_Static.channels, s_Static.indices, (uint32_t)s_Static.indexCount, topology,
                        (uint32_t)triangleCount, firstVertex, s_Static.vertexEnd, s_Static.vertexCount,
                        (uint32_t)missingChannels);
    AddBatch((int)DrawnPrimitivesForIndices(topology, (uint32_t)s_Static.indexCount), (int)s_Static.vertexCount,
             s_Static.meshCount, GetGfxTicks() - s_Static.startTicks);
    s_Static.inProgress = false;
}

// Opens the bracket and locks a chunk large enough for the whole batch, so both maxima must be
// known up front. A failed lock still leaves the bracket open: the meshes are then ignored and
// EndDynamicBatching draws nothing.
void GfxDevice::BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, uint32_t maxVertices,
                                     uint32_t maxIndices, bool strips)
{
    s_Dynamic.inProgress = true;
    s_Dynamic.startTicks = GetGfxTicks();
    s_Dynamic.channels = channels;
    s_Dynamic.channelMask = channelMask & kShaderChannelMaskAll;
    s_Dynamic.strips = strips;
    s_Dynamic.maxVertices = maxVertices;
    s_Dynamic.maxIndices = maxIndices;
    // The stride comes from the same masked channels that LockChunk receives, so the write cursor
    // and the chunk agree on the vertex layout.
    s_Dynamic.stride = (uint32_t)GetChannelMaskStride(s_Dynamic.channelMask);
    s_Dynamic.verticesWritten = 0;
    s_Dynamic.indicesWritten = 0;
    s_Dynamic.meshCount = 0;
    void* vertices = nullptr;
    void* indices = nullptr;
    s_Dynamic.locked = GetDynamicVBO().LockChunk(s_Dynamic.channelMask, maxVertices, maxIndices,
                                                 strips ? kChunkIndexedStrip : kChunkTriangles, &vertices, &indices);
    s_Dynamic.vertexWrite = static_cast<uint8_t*>(vertices);
    s_Dynamic.indexWrite = static_cast<uint16_t*>(indices);
}

// Copies one mesh into the chunk, with its vertices moved to world space. The result is the
// batch's running vertex total, not this mesh's count: a caller sees that a mesh was left out when
// the total has not grown.
uint32_t GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex,
                                     uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte,
                                     uint32_t indexCount)
{
    if (!s_Dynamic.inProgress)
    {
        ErrorString("DynamicBatchMesh called outside BeginDynamicBatching / EndDynamicBatching");
        return 0;
    }
    // A chunk that could not be locked takes nothing; a mesh without
    // indices draws nothing.
    if (!s_Dynamic.locked || indexCount == 0 || vertexCount == 0)
        return s_Dynamic.verticesWritten;
    const int neededIndices = AppendedIndexCount((int)s_Dynamic.verticesWritten, (int)indexCount, s_Dynamic.strips);
    if (s_Dynamic.verticesWritten + vertexCount > s_Dynamic.maxVertices ||
        s_Dynamic.indicesWritten + (uint32_t)neededIndices > s_Dynamic.maxIndices || s_Dynamic.indexWrite == nullptr)
    {
        ErrorString(FormatString("Dynamic batch is full: a mesh of %u vertices and %u indices does not fit the "
                                 "chunk of %u vertices and %u indices, and is left out of the batch",
                                 vertexCount, indexCount, s_Dynamic.maxVertices, s_Dynamic.maxIndices));
        return s_Dynamic.verticesWritten;
    }

    // Vertices are packed from the start of the chunk, so indices must follow them. With
    // firstVertex 100 and 40 vertices already written, index 103 has to come out as 43. This must
    // run before verticesWritten grows below.
    const int written =
        AppendIndicesRebased(s_Dynamic.indexWrite, static_cast<const uint8_t*>(indices.indices), firstIndexByte,
                             (int)indexCount, firstVertex, s_Dynamic.verticesWritten, s_Dynamic.strips);
    // Only the batch's channels are written, so every vertex takes the
    // chunk's stride at most.
    VertexBufferData batchChannels = vertices;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((s_Dynamic.channelMask & (1u << c)) == 0)
            batchChannels.channelData[c] = nullptr;
    TransformVerticesToWorld(s_Dynamic.vertexWrite, matrix, batchChannels, firstVertex, vertexCount);

    // The cursors move only after both copies. Indices advance by what was written, which
    // stitching can make more than indexCount, and vertices by whole strides: 10 vertices of 24
    // bytes move the cursor 240 bytes.
    s_Dynamic.indexWrite += written;
    s_Dynamic.vertexWrite += (size_t)vertexCount * s_Dynamic.stride;
    s_Dynamic.indicesWritten += (uint32_t)written;
    s_Dynamic.verticesWritten += vertexCount;
    ++s_Dynamic.meshCount;
    return s_Dynamic.verticesWritten;
}

// Hands the chunk back with the amounts really written, then draws it. The unlock must come before
// the draw, since the chunk is still being written until then.
void GfxDevice::EndDynamicBatching(int transformType)
{
    if (!s_Dynamic.inProgress)
        return;
    // Cleared before the lock test, so a batch whose chunk could not be locked is closed too.
    s_Dynamic.inProgress = false;
    if (!s_Dynamic.locked)
        return;
    DynamicVBO& vbo = GetDynamicVBO();
    vbo.UnlockChunk(s_Dynamic.verticesWritten, s_Dynamic.indicesWritten);
    // The vertices are already in world space; any other matrix here would transform them twice.
    SetWorldMatrixAndType(Matrix4x4f::identity, transformType);
    const int topology = s_Dynamic.strips ? kVBOTopologyTriangleStrip : kVBOTopologyTriangles;
    const uint32_t triangles = DrawnPrimitivesForIndices(topology, s_Dynamic.indicesWritten);
    vbo.DrawChunk(s_Dynamic.channels, triangles);
    AddBatch((int)triangles, (int)s_Dynamic.verticesWritten, s_Dynamic.meshCount,
             GetGfxTicks() - s_Dynamic.startTicks);
}
