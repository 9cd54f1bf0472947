/*
 * Holds what the device implementations share of vertex buffer handling: default behaviour of the
 * two buffer classes, bookkeeping of dynamic chunks, and helpers that lay out vertices and
 * indices. A dynamic chunk runs from BeginChunk, which records the channel set, to FinishChunk,
 * which records the counts and turns the set into channel pointers. For mesh data, ChannelSources
 * gathers the requested channels that have data, and both interleaving functions ask it whether
 * the source already is one finished block. Channel masks use bit i for channel i, and that order
 * is also the order inside a vertex.
 */
#include "Runtime/GfxDevice/VBO.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <GLES2/gl2.h>

#include <cstring>

// Indexed by channel number, so the rows follow the channel order. Colour is normalized: its bytes
// 0 to 255 reach the shader as 0.0 to 1.0.
const VertexChannelGLFormat kVertexChannelGLFormats[kShaderChannelCount] = {
    {3, GL_FLOAT, false},        // position
    {3, GL_FLOAT, false},        // normal
    {4, GL_UNSIGNED_BYTE, true}, // colour
    {2, GL_FLOAT, false},        // uv0
    {2, GL_FLOAT, false},        // uv1
    {4, GL_FLOAT, false},        // tangent
};

void VertexStreams::ResetStreams(VertexBufferData& data)
{
    for (StreamInfo& stream : data.streams)
        stream.Reset(0, kVertexStreamAlign);
}

VBO::VBO() : m_ListNode(this), m_VertexStride(0), m_IsLocked(false), m_IsSkinned(false), m_StreamMode(kStreamModeStatic)
{
}

VBO::~VBO() {}

void VBO::RecreateBuffers() {}

bool VBO::IsBufferLost() const
{
    return false;
}

bool VBO::IsVertexStreamLocked() const
{
    return m_IsLocked;
}

void VBO::SetStreamMode(VBOStreamMode mode)
{
    m_StreamMode = mode;
}

void VBO::MarkSkinned()
{
    m_IsSkinned = true;
}

DynamicVBO::DynamicVBO()
    : m_LastChunkChannels(0), m_LastChunkStride(0), m_LastChunkVertices(0), m_LastChunkIndices(0), m_IsLocked(false)
{
}

DynamicVBO::~DynamicVBO() {}

void DynamicVBO::RecreateBuffers() {}

bool DynamicVBO::QuadChunkFits(ChunkTopology topology, uint32_t maxVertices)
{
    // The limit applies to quads alone: 65,520 vertices pass and one more is refused, while a
    // triangle chunk passes here with any count.
    if (topology != kChunkQuads || maxVertices <= kMaxQuadChunkVertices)
        return true;
    ErrorString(FormatString("A quad chunk holds at most %d vertices (%d quads); %u were asked for",
                             (int)kMaxQuadChunkVertices, (int)kMaxQuadChunkQuads, maxVertices));
    return false;
}

uint32_t DynamicVBO::QuadChunkIndexCount(uint32_t vertices)
{
    // Vertices that do not fill a quad are dropped: 10 vertices make 2 quads and 12 indices. Large
    // counts are capped, so 70,000 vertices give 16,380 * 6 = 98,280.
    uint32_t quads = vertices / 4;
    return (quads < (uint32_t)kMaxQuadChunkQuads ? quads : (uint32_t)kMaxQuadChunkQuads) * 6;
}

void DynamicVBO::BeginChunk(uint32_t channels)
{
    m_IsLocked = true;
    // FinishChunk lays out the vertices from this set, so BeginChunk has to run first.
    m_LastChunkChannels = channels;
    m_LastChunkStride = (uint32_t)GetChannelMaskStride(channels);
}

void DynamicVBO::FinishChunk(uint32_t actualVertices, uint32_t actualIndices, ChunkTopology topology,
                             uint8_t* vertexBase, void* channelData[kShaderChannelCount])
{
    m_IsLocked = false;
    m_LastChunkVertices = actualVertices;
    m_LastChunkIndices = actualIndices;
    // Topologies without indices ignore actualIndices, so a quad chunk with 0 indices still gets
    // its pointers.
    if (actualVertices == 0 || (IsIndexedChunk(topology) && actualIndices == 0))
    {
        // The stride and the counts stay recorded, and channelData is left as it was, so the
        // cleared set is what marks the chunk as empty.
        m_LastChunkChannels = 0;
        return;
    }
    int offsets[kShaderChannelCount];
    InterleavedChannelOffsets(m_LastChunkChannels, offsets);
    // The offset of an absent channel is -1, which must become null and not a pointer just before
    // vertexBase.
    for (int i = 0; i < kShaderChannelCount; ++i)
        channelData[i] = offsets[i] >= 0 ? vertexBase + offsets[i] : nullptr;
}

void FillQuadIndices(uint16_t* indices, int quadCount)
{
    for (int k = 0; k < quadCount; ++k)
    {
        // Both triangles share the edge between corners 0 and 2 and wind the same way: quad 1
        // becomes 5, 6, 4 and 6, 7, 4. The 16-bit cast holds for the full 16,380 quads, whose last
        // base is 65,516.
        uint16_t base = (uint16_t)(k * 4);
        uint16_t* quad = indices + k * 6;
        quad[0] = (uint16_t)(base + 1);
        quad[1] = (uint16_t)(base + 2);
        quad[2] = base;
        quad[3] = (uint16_t)(base + 2);
        quad[4] = (uint16_t)(base + 3);
        quad[5] = base;
    }
}

uint32_t WantedTargetsForDraw(const ChannelAssigns& channels, uint32_t missingChannels)
{
    uint32_t targets = channels.GetTargetMap();
    if (missingChannels & kShaderChannelMaskVertex)
        targets &= ~(uint32_t)kTargetBitVertex;
    if (missingChannels & kShaderChannelMaskColor)
        targets &= ~(uint32_t)kTargetBitColor;
    if (missingChannels & kShaderChannelMaskNormal)
        targets &= ~(uint32_t)kTargetBitNormal;
    if (missingChannels & kShaderChannelMaskTexCoord0)
        targets &= ~(uint32_t)kTargetBitTexCoord0;
    // uv1 feeds texture unit 1, whose bit lies one above that of unit 0: with bits 5 and 6 set and
    // uv1 missing, bit 5 remains.
    if (missingChannels & kShaderChannelMaskTexCoord1)
        targets &= ~((uint32_t)kTargetBitTexCoord0 << 1);
    return targets;
}

uint32_t DrawnPrimitivesForIndices(int topology, uint32_t indexCount)
{
    // The count is unsigned, so a strip of 0 or 1 indices would wrap to a huge number without the
    // test. A strip of 5 gives 3 triangles, a list of 7 gives 2.
    if (topology != kVBOTopologyTriangles)
        return indexCount >= 2 ? indexCount - 2 : 0;
    return indexCount / 3;
}

uint32_t PresentChannels(const VertexBufferData& data)
{
    uint32_t channels = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
        if (data.channelData[i] != nullptr)
            channels |= 1u << i;
    return channels;
}

void InterleavedChannelOffsets(uint32_t channels, int offsets[kShaderChannelCount])
{
    // Grows only for channels in the set, which leaves no gaps: position, colour and uv0 of 12, 4
    // and 8 bytes get offsets 0, 12 and 16.
    int offset = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if (channels & (1u << i))
        {
            offsets[i] = offset;
            offset += GetVertexChannelSize(i);
        }
        else
        {
            offsets[i] = -1;
        }
    }
}

namespace
{
// One channel into every vertex of the interleaved block: a copy of fixed
// size per vertex, chosen once per channel rather than once per element.
template<size_t Size>
void CopyChannel(uint8_t* dest, int destStride, const uint8_t* source, int sourceStep, int count)
{
    for (int v = 0; v < count; ++v, dest += destStride, source += sourceStep)
        std::memcpy(dest, source, Size);
}

void CopyChannelOfSize(uint8_t* dest, int destStride, const uint8_t* source, int sourceStep, int size, int count)
{
    switch (size)
    {
    case 4: CopyChannel<4>(dest, destStride, source, sourceStep, count); break;
    case 8: CopyChannel<8>(dest, destStride, source, sourceStep, count); break;
    case 12: CopyChannel<12>(dest, destStride, source, sourceStep, count); break;
    // Sizes other than 4, 8 and 12 are copied as 16 bytes, so a channel of a new size needs its
    // own case.
    default: CopyChannel<16>(dest, destStride, source, sourceStep, count); break;
    }
}
} // namespace

namespace
{
// The channels of the set that have data, in channel order, with their sizes
// and the distance between their vertices.
struct ChannelSources
{
    // Packed without gaps: entries 0 to present - 1 are set, the rest stay uninitialized. The
    // pointers are borrowed from the record.
    const uint8_t* sources[kShaderChannelCount];
    int sizes[kShaderChannelCount];
    int steps[kShaderChannelCount];
    int present = 0;
    int stride = 0;

    ChannelSources(const VertexBufferData& source, uint32_t channels)
    {
        for (int i = 0; i < kShaderChannelCount; ++i)
        {
            if (!(channels & (1u << i)) || source.channelData[i] == nullptr)
                continue;
            sources[present] = (const uint8_t*)source.channelData[i];
            sizes[present] = GetVertexChannelSize(i);
            // A channel's own stride wins: the vertex size is the distance
            // between vertices only when all channels share one stream.
            steps[present] = source.channelStrides[i] != 0 ? source.channelStrides[i]
                             : source.vertexSize != 0     ? source.vertexSize
                                                          : sizes[present];
            stride += sizes[present];
            ++present;
        }
    }

    bool Interleaved() const
    {
        bool interleaved = present > 0;
        // Each channel must step by the full packed stride and start right after the one before
        // it. Channels of 12 and 8 bytes qualify with steps of 20 and the second 12 bytes in; a
        // further channel in the source that was not asked for widens the step and fails the test.
        for (int c = 0, offset = 0; c < present && interleaved; offset += sizes[c], ++c)
            interleaved = steps[c] == stride && sources[c] == sources[0] + offset;
        return interleaved;
    }
};
} // namespace

void InterleaveVertexChannels(const VertexBufferData& source, uint32_t channels, uint8_t* dest)
{
    const ChannelSources channelSources(source, channels);
    if (channelSources.present == 0 || source.vertexCount <= 0)
        return;
    const int stride = channelSources.stride;
    // One copy covers the whole block here; otherwise each channel is spread over the vertices in
    // turn. Either way dest needs stride * vertexCount bytes.
    if (channelSources.Interleaved())
    {
        std::memcpy(dest, channelSources.sources[0], (size_t)stride * (size_t)source.vertexCount);
        return;
    }
    for (int c = 0, offset = 0; c < channelSources.present; offset += channelSources.sizes[c], ++c)
        CopyChannelOfSize(dest + offset, stride, channelSources.sources[c], channelSources.steps[c],
                          channelSources.sizes[c], source.vertexCount);
}

const uint8_t* InterleavedVertexBytes(const VertexBufferData& source, uint32_t channels)
{
    const ChannelSources channelSources(source, channels);
    // The pointer leads into the caller's own data and lasts no longer than it. Null is also the
    // answer when no requested channel has data.
    return channelSources.Interleaved() ? channelSources.sources[0] : nullptr;
}
