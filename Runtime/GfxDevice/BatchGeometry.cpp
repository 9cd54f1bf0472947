/*
 * Merges meshes into shared index and vertex buffers. Indices are copied as they are or rebased to
 * where the mesh's vertices land, and strips are joined by repeating indices.
 * TransformVerticesToWorld writes the vertices, choosing the stream kernels or the per-channel
 * path by how the source is laid out. AppendedIndexCount repeats the append rules without writing,
 * so a change to the joining must be made in all three functions.
 */
#include "Runtime/GfxDevice/BatchGeometry.h"

#include "Runtime/GfxDevice/VertexChannels.h"
#include "Runtime/MeshSkinning/VertexStreamTransform.h"

#include <cstring>

namespace
{
const int kStaticBatchIndexCapacity = 49152;

uint16_t ReadIndex(const uint8_t* source, int i)
{
    // Copied bytewise because source is a plain byte pointer that need not be 2-byte aligned.
    uint16_t index;
    std::memcpy(&index, source + 2 * i, sizeof(index));
    return index;
}

int ChannelStride(const VertexBufferData& data, int channel)
{
    if (data.channelStrides[channel] != 0)
        return data.channelStrides[channel];
    if (data.vertexSize != 0)
        return data.vertexSize;
    return GetVertexChannelSize(channel);
}

// One stride for every present channel, the normal right after the position
// and colour, uv0 and uv1 back to back: the layout the stream kernels read.
bool IsSingleInterleavedStream(const uint8_t* const sources[kShaderChannelCount],
                               const int strides[kShaderChannelCount])
{
    const uint8_t* position = sources[kShaderChannelVertex];
    if (position == nullptr)
        return false;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (sources[c] != nullptr && strides[c] != strides[kShaderChannelVertex])
            return false;
    if (sources[kShaderChannelNormal] != nullptr && sources[kShaderChannelNormal] != position + 12)
        return false;
    const uint8_t* next = nullptr;
    for (int c = kShaderChannelColor; c <= kShaderChannelTexCoord1; ++c)
    {
        // Absent channels leave no gap: without uv0, uv1 must directly follow the colour.
        if (sources[c] == nullptr)
            continue;
        if (next != nullptr && sources[c] != next)
            return false;
        next = sources[c] + GetVertexChannelSize(c);
    }
    return true;
}
} // namespace

int GetStaticBatchIndexCapacity()
{
    return kStaticBatchIndexCapacity;
}

int AppendedIndexCount(int existing, int n, bool strips)
{
    if (n <= 0)
        return 0;
    if (!strips)
        return n;
    // For 3 strip indices after 4 existing ones this is 3 + 2 + 1 = 6.
    return n + (existing > 0 ? 2 : 0) + (n % 2 != 0 ? 1 : 0);
}

void AppendIndices(uint16_t* destination, int& count, const uint16_t* source, int n, bool strips)
{
    if (n <= 0)
        return;
    if (strips && count > 0)
    {
        // Strip 0 1 2 is stored as 0 1 2 2; appending 4 5 6 then gives 0 1 2 2 2 4 4 5 6 6.
        // Starting from an even count, a strip append leaves an even count, which keeps the
        // winding of the next strip.
        destination[count] = destination[count - 1];
        destination[count + 1] = source[0];
        count += 2;
    }
    std::memcpy(destination + count, source, (size_t)n * sizeof(uint16_t));
    count += n;
    if (strips && n % 2 != 0)
    {
        destination[count] = destination[count - 1];
        ++count;
    }
}

int AppendIndicesRebased(uint16_t* destination, const uint8_t* sourceBase, uint32_t byteOffset, int n,
                         uint32_t firstVertex, uint32_t baseVertex, bool strips)
{
    if (n <= 0)
        return 0;
    const uint8_t* source = sourceBase + byteOffset;
    int written = 0;
    if (strips && baseVertex > 0)
    {
        // Here baseVertex, not an index count, tells that earlier indices exist, so
        // destination[-1] must be readable whenever it is above 0.
        destination[0] = destination[-1];
        // Index 12 with firstVertex 10 and baseVertex 100 becomes 102. The cast keeps the low 16
        // bits, so the rebased value must stay below 65536.
        destination[1] = (uint16_t)(ReadIndex(source, 0) - firstVertex + baseVertex);
        written = 2;
    }
    for (int i = 0; i < n; ++i)
        destination[written++] = (uint16_t)(ReadIndex(source, i) - firstVertex + baseVertex);
    if (strips && n % 2 != 0)
    {
        destination[written] = destination[written - 1];
        ++written;
    }
    return written;
}

uint32_t TransformVerticesToWorld(uint8_t* destination, const Matrix4x4f& matrix, const VertexBufferData& channels,
                                  uint32_t firstVertex, uint32_t vertexCount)
{
    const uint8_t* sources[kShaderChannelCount];
    const void* sourcePointers[kShaderChannelCount];
    int strides[kShaderChannelCount];
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        strides[c] = ChannelStride(channels, c);
        const uint8_t* data = static_cast<const uint8_t*>(channels.channelData[c]);
        // firstVertex is skipped here by each channel's own stride, so both paths below count from
        // the start of the range. Absent channels stay null.
        sources[c] = data != nullptr ? data + (size_t)firstVertex * (size_t)strides[c] : nullptr;
        sourcePointers[c] = sources[c];
    }
    if (IsSingleInterleavedStream(sources, strides))
        TransformVertexStream(sources[kShaderChannelVertex], sources[kShaderChannelNormal],
                              sources[kShaderChannelColor], sources[kShaderChannelTexCoord0],
                              sources[kShaderChannelTexCoord1], sources[kShaderChannelTangent], destination, matrix,
                              (int)vertexCount, strides[kShaderChannelVertex]);
    else
        TransformVertexChannels(sourcePointers, strides, destination, matrix, (int)vertexCount);
    return vertexCount;
}
