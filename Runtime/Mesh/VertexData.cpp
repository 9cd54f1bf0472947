/*
 * Lays out, allocates, resizes and checks the interleaved vertex block. UpdateStreams places the
 * streams and gives the byte count, UpdateChannels turns the streams into an offset and stride per
 * channel, and Resize uses both before it reallocates the block or copies the shared channels into
 * a new one. On reading, ApplyReadLayout comes first, then AllocateReadBlock, and RejectIfTooShort
 * once the bytes are in, because it compares the channels with the byte count stored by the step
 * before. The channel descriptors hold offsets and not pointers, so they stay right when the block
 * moves.
 */
#include "Runtime/Mesh/VertexData.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <cstring>
#include <utility>

namespace
{
struct DefaultLayout
{
    StreamInfo streams[kMaxVertexStreams];
    DefaultLayout()
    {
        streams[0].Reset(kShaderChannelMaskAll, kVertexStreamAlign);
        for (int i = 1; i < kMaxVertexStreams; ++i)
            streams[i].Reset(0, kVertexStreamAlign);
    }
};

// Alignments come from files too: 0 and 1 mean none, and rounding works for
// any value.
uint64_t AlignUp(uint64_t value, uint32_t align)
{
    // Returning early also keeps an alignment of 0 out of the division below.
    if (align <= 1)
        return value;
    // Division works for alignments that are not powers of two: 120 at 16 gives 135 / 16 = 8, so
    // 128, and 120 at 12 stays 120.
    return (value + align - 1) / align * align;
}

uint8_t* AllocateBlock(uint32_t dataSize)
{
    // dataSize is widened before the slack is added, so with a 64-bit size_t a size near the
    // 32-bit limit does not wrap to a tiny block. The slack is not counted in m_DataSize.
    return (uint8_t*)ORREX_MALLOC_ALIGNED(kMemVertexData, (size_t)dataSize + VertexData::kBlockSlack,
                                          VertexData::kBlockAlignment);
}

// Size is a template argument so that each memcpy has a constant length. The two strides are
// independent, which lets an element move between streams of different widths.
template<size_t Size>
void CopyElements(const uint8_t* src, int srcStride, uint8_t* dst, int dstStride, uint32_t count)
{
    for (uint32_t v = 0; v < count; ++v)
    {
        std::memcpy(dst, src, Size);
        src += srcStride;
        dst += dstStride;
    }
}
} // namespace

const StreamInfo* GetDefaultStreamLayout()
{
    // Built on first use, so vertex data made by static initialisers finds it.
    static const DefaultLayout layout;
    return layout.streams;
}

// The streams start with the default masks although no channel is present; m_CurrentChannels and
// the -1 offsets are what mark the channels absent.
VertexData::VertexData() : m_VertexSize(0), m_Data(nullptr), m_CurrentChannels(0), m_VertexCount(0), m_DataSize(0)
{
    for (int i = 0; i < kMaxVertexStreams; ++i)
        m_Streams[i] = GetDefaultStreamLayout()[i];
    for (ChannelInfo& channel : m_Channels)
        channel = {-1, 0};
}

VertexData::~VertexData()
{
    ORREX_FREE(kMemVertexData, m_Data);
}

// Writes only m_Streams and m_VertexSize. m_CurrentChannels, m_VertexCount and m_DataSize keep
// their old values, which the shortcut below compares against and Resize still needs for copying,
// so the caller updates them afterwards.
uint32_t VertexData::UpdateStreams(const StreamInfo* layout, uint32_t channels, uint32_t vertexCount)
{
    if (layout == nullptr)
        layout = GetDefaultStreamLayout();
    if (layout == m_Streams && channels == m_CurrentChannels && vertexCount == m_VertexCount)
    {
        // The shortcut skips the sum made further down, so a size still at 0 is taken from the
        // strides as they stand.
        if (m_VertexSize == 0)
        {
            for (const StreamInfo& stream : m_Streams)
                if (stream.channelMask != 0)
                    m_VertexSize += stream.stride;
        }
        return m_DataSize;
    }
    if (layout != m_Streams)
    {
        for (int i = 0; i < kMaxVertexStreams; ++i)
            m_Streams[i] = layout[i];
    }

    uint64_t end = 0;
    uint32_t vertexSize = 0;
    for (StreamInfo& stream : m_Streams)
    {
        // Drops the channels that are not wanted while keeping the stream's alignment. The stride
        // used below is the one for the narrowed mask, so this has to come before the offsets are
        // computed.
        stream.Reset(stream.channelMask & channels, stream.align);
        if (stream.channelMask == 0)
            continue;
        // With strides 12 and 48, alignment 16 and 10 vertices, stream 0 ends at 120, stream 1
        // starts at 128 and ends at 608, and the vertex size is 60. Empty streams take no space
        // and add no padding.
        uint64_t offset = AlignUp(end, stream.align);
        stream.offset = (uint32_t)offset;
        end = offset + (uint64_t)stream.stride * vertexCount;
        vertexSize += stream.stride;
    }
    m_VertexSize = vertexSize;
    return (uint32_t)end;
}

// Walks each stream's channels in ascending order and advances by the element size: in a stream at
// 128, a 12-byte channel followed by an 8-byte one gives offsets 128 and 140. The masks should
// already be narrowed to the channel set, as UpdateStreams does, or the offsets would close up
// over channels the stride still counts.
void VertexData::UpdateChannels(const StreamInfo* streams, ChannelInfo* outChannels, uint32_t channels)
{
    for (int c = 0; c < kShaderChannelCount; ++c)
        outChannels[c] = {-1, 0};
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        uint32_t mask = streams[s].channelMask & channels;
        uint32_t offset = streams[s].offset;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if (!(mask & (1u << c)))
                continue;
            outChannels[c] = {(int32_t)offset, (int32_t)streams[s].stride};
            offset += GetVertexChannelSize(c);
        }
    }
}

// The new descriptors go into a local array because m_Channels must go on describing the old block
// until its values are copied. m_Streams is already the new layout by then and cannot serve for
// that.
void VertexData::Resize(uint32_t vertexCount, uint32_t channels, const StreamInfo* layout)
{
    ChannelInfo newChannels[kShaderChannelCount];
    uint32_t dataSize = UpdateStreams(layout, channels, vertexCount);
    UpdateChannels(m_Streams, newChannels, channels);

    // Equal descriptors mean every element keeps its byte position. With a single stream a new
    // count passes this test; with several, a new count can shift the later streams, and then the
    // copying path is taken.
    bool sameLayout = m_Data != nullptr && channels == m_CurrentChannels;
    for (int c = 0; c < kShaderChannelCount && sameLayout; ++c)
        sameLayout = newChannels[c] == m_Channels[c];

    if (sameLayout)
    {
        m_Data = (uint8_t*)ReallocLabeled(m_Data, (size_t)dataSize + kBlockSlack, kBlockAlignment, kMemVertexData,
                                          kAllocateOptionNone, __FILE__, __LINE__);
    }
    else
    {
        uint8_t* newData = AllocateBlock(dataSize);
        if (m_Data != nullptr)
        {
            // Growing copies the old vertices and shrinking only the first vertexCount, so neither
            // block is overrun.
            uint32_t keep = m_VertexCount < vertexCount ? m_VertexCount : vertexCount;
            // The intersection of the old and new sets leaves out channels that have offset -1 on
            // either side.
            CopyChannels(m_Data, keep, m_Channels, newData, newChannels, m_CurrentChannels & channels);
            ORREX_FREE(kMemVertexData, m_Data);
        }
        for (int c = 0; c < kShaderChannelCount; ++c)
            m_Channels[c] = newChannels[c];
        m_Data = newData;
        m_CurrentChannels = channels;
    }
    m_DataSize = dataSize;
    m_VertexCount = vertexCount;
}

// Every channel in the set must be present in both layouts, since the offsets are used without a
// check. The blocks must not overlap, because the elements are moved with memcpy.
void VertexData::CopyChannels(const uint8_t* srcData, uint32_t vertexCount, const ChannelInfo* srcChannels,
                              uint8_t* dstData, const ChannelInfo* dstChannels, uint32_t channels)
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(channels & (1u << c)))
            continue;
        const uint8_t* src = srcData + srcChannels[c].offset;
        uint8_t* dst = dstData + dstChannels[c].offset;
        int srcStride = srcChannels[c].stride;
        int dstStride = dstChannels[c].stride;
        switch (GetVertexChannelSize(c))
        {
        case 4: CopyElements<4>(src, srcStride, dst, dstStride, vertexCount); break;
        case 8: CopyElements<8>(src, srcStride, dst, dstStride, vertexCount); break;
        case 12: CopyElements<12>(src, srcStride, dst, dstStride, vertexCount); break;
        default: CopyElements<16>(src, srcStride, dst, dstStride, vertexCount); break;
        }
    }
}

// A field added to the class must be added here too: RejectIfTooShort empties the object by
// swapping with a fresh one, and a field left out would keep its old value.
void VertexData::Swap(VertexData& other)
{
    for (int i = 0; i < kMaxVertexStreams; ++i)
        std::swap(m_Streams[i], other.m_Streams[i]);
    for (int c = 0; c < kShaderChannelCount; ++c)
        std::swap(m_Channels[c], other.m_Channels[c]);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
}

void VertexData::ApplyReadLayout(uint32_t channelsRead)
{
    // With vertices but an empty channel set, the set is rebuilt from the masks of the streams
    // just read.
    if (m_VertexCount != 0 && channelsRead == 0)
    {
        for (const StreamInfo& stream : m_Streams)
            channelsRead |= stream.channelMask;
    }
    // m_CurrentChannels still holds the set from before the read, and UpdateStreams compares
    // against it, so it is assigned last. The returned size is not used; m_DataSize comes from the
    // stored byte count.
    UpdateStreams(m_Streams, channelsRead, m_VertexCount);
    UpdateChannels(m_Streams, m_Channels, channelsRead);
    m_CurrentChannels = channelsRead;
}

uint8_t* VertexData::AllocateReadBlock(uint32_t byteCount)
{
    ORREX_FREE(kMemVertexData, m_Data);
    m_Data = AllocateBlock(byteCount);
    m_DataSize = byteCount;
    return m_Data;
}

// Must run after the bytes are read and before a channel is used. The early return for 0 vertices
// also keeps m_VertexCount - 1 below from wrapping.
void VertexData::RejectIfTooShort()
{
    if (m_VertexCount == 0)
        return;
    // Bits outside the known channels do not count: the loop below would never look at them,
    // needed would stay 0 and any byte count would pass.
    if ((m_CurrentChannels & kShaderChannelMaskAll) == 0)
    {
        ErrorString(FormatString("Vertex data of %u vertices holds no channel; the vertex data is emptied",
                                 m_VertexCount));
        // After the swap the local object owns the refused block and frees it on leaving the
        // scope.
        VertexData empty;
        Swap(empty);
        return;
    }
    // Offsets and strides may come straight from the file (when the channel
    // set matched the previous one), so every channel's last element is
    // bounded by the bytes actually read.
    uint64_t needed = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(m_CurrentChannels & (1u << c)))
            continue;
        const ChannelInfo& info = m_Channels[c];
        // Channels are read as floats in place; a file's odd alignment or
        // offset would place them off a 4-byte boundary.
        if ((info.offset & 3) != 0 || (info.stride & 3) != 0)
        {
            ErrorString(FormatString("Vertex data channel %d at offset %d with stride %d is not 4-byte aligned; the "
                                     "vertex data is emptied",
                                     c, info.offset, info.stride));
            VertexData empty;
            Swap(empty);
            return;
        }
        // The last element needs only its own size, not a full stride: offset 12, stride 60, 10
        // vertices and 12 bytes give 12 + 540 + 12 = 564. A negative stride becomes a huge
        // unsigned one, and the sum still fits in 64 bits.
        uint64_t end = (uint64_t)(uint32_t)info.offset + (uint64_t)(uint32_t)info.stride * (m_VertexCount - 1) +
                       (uint64_t)GetVertexChannelSize(c);
        // A negative offset that is a multiple of 4 gets past the alignment test; -1 does not. The
        // maximum set here cannot be lowered by later channels, so the data is refused.
        if (info.offset < 0)
            needed = UINT64_MAX;
        else if (end > needed)
            needed = end;
    }
    if (needed <= m_DataSize)
        return;
    ErrorString(FormatString("Vertex data of %u vertices with channels 0x%x needs %llu bytes but holds %u; the vertex "
                             "data is emptied",
                             m_VertexCount, m_CurrentChannels, (unsigned long long)needed, m_DataSize));
    VertexData empty;
    Swap(empty);
}
