#pragma once
// The vertex storage of a mesh: up to six channels for a number of vertices
// in one 32-byte aligned block (label "VertexData"), split into up to four
// streams. Inside a stream the channels of a vertex are interleaved in
// channel order; streams follow one another, each starting at a multiple of
// its alignment. Reading may run on the loading thread; everything else on
// the main thread.

#include "Runtime/MeshSkinning/StrideIterator.h"
#include "Runtime/GfxDevice/VertexChannels.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

// Where one channel's element of vertex 0 lies and how far apart its vertices
// are; offset -1 and stride 0 for an absent channel.
struct ChannelInfo
{
    int32_t offset;
    int32_t stride;

    bool IsValid() const { return offset >= 0; }
    bool operator==(const ChannelInfo& o) const { return offset == o.offset && stride == o.stride; }
    bool operator!=(const ChannelInfo& o) const { return !(*this == o); }
};

typedef StreamInfo VertexStreamsLayout[kMaxVertexStreams];

// Stream 0 holds all six channels (stride 60); streams 1 to 3 are empty;
// every alignment is 16. An absent layout argument means this one.
const StreamInfo* GetDefaultStreamLayout();

class VertexData
{
public:
    // Spare bytes behind the vertex data in every block; never part of a channel.
    enum
    {
        kBlockSlack = 16,
        kBlockAlignment = 32
    };

    // No block, no vertices, no channels, the default layout.
    VertexData();
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // Lays the streams out for a channel set and count (layout null: the
    // default) and returns the data size. Given the object's own streams with
    // the current channels and count, nothing moves.
    uint32_t UpdateStreams(const StreamInfo* layout, uint32_t channels, uint32_t vertexCount);
    // Channel descriptors of a stream layout.
    static void UpdateChannels(const StreamInfo* streams, ChannelInfo* outChannels, uint32_t channels);

    // Changes count, channel set and layout, keeping the value of every vertex
    // and channel that exists before and after. New vertices and channels are
    // left unset. An unchanged layout reallocates in place.
    void Resize(uint32_t vertexCount, uint32_t channels, const StreamInfo* layout = nullptr);

    // Copies the elements of the channels in the set for vertexCount vertices
    // between two layouts.
    static void CopyChannels(const uint8_t* srcData, uint32_t vertexCount, const ChannelInfo* srcChannels,
                             uint8_t* dstData, const ChannelInfo* dstChannels, uint32_t channels);

    // Exchanges every field, the block included.
    void Swap(VertexData& other);

    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    bool HasChannel(ShaderChannel channel) const { return (m_CurrentChannels & (1u << channel)) != 0; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint32_t GetVertexSize() const { return m_VertexSize; }
    uint8_t* GetDataPtr() { return m_Data; }
    const uint8_t* GetDataPtr() const { return m_Data; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    const ChannelInfo& GetChannel(ShaderChannel channel) const { return m_Channels[channel]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }

    // The element of the channel in vertex 0 and the stride; null and 0 when
    // the channel is absent. The channel ends at begin + stride x count.
    template<class T>
    StrideIterator<T> MakeStrideIterator(ShaderChannel channel) const
    {
        const ChannelInfo& info = m_Channels[channel];
        if (!info.IsValid() || m_Data == nullptr)
            return StrideIterator<T>();
        return StrideIterator<T>(m_Data + info.offset, info.stride);
    }
    template<class T>
    StrideIterator<T> MakeEndIterator(ShaderChannel channel) const
    {
        StrideIterator<T> begin = MakeStrideIterator<T>(channel);
        return begin.IsNull() ? begin : begin + m_VertexCount;
    }
    StrideIterator<Vector3f> GetPositions() const { return MakeStrideIterator<Vector3f>(kShaderChannelVertex); }
    StrideIterator<Vector3f> GetNormals() const { return MakeStrideIterator<Vector3f>(kShaderChannelNormal); }
    StrideIterator<ColorRGBA32> GetColors() const { return MakeStrideIterator<ColorRGBA32>(kShaderChannelColor); }
    // Texture coordinates of set 0 or 1.
    StrideIterator<Vector2f> GetUVs(int set) const
    {
        return MakeStrideIterator<Vector2f>((ShaderChannel)(kShaderChannelTexCoord0 + set));
    }
    StrideIterator<Vector4f> GetTangents() const { return MakeStrideIterator<Vector4f>(kShaderChannelTangent); }

    // The serialized fields in order: m_CurrentChannels, m_VertexCount,
    // m_Streams[0..3] ("StreamInfo"), m_DataSize ("TypelessData": a byte
    // count, the bytes, padding to 4). The transfer needs
    //   Transfer(field, name)            basic fields and structs with a Transfer
    //   TransferTypeless(&size, name)    the byte count of typeless data
    //   TransferTypelessData(size, data) the bytes and the padding
    //   IsReading()
    // Vertex data whose stored bytes are fewer than its channels and count
    // need, or that counts vertices without any channel, is refused after
    // reading: an error is logged and it is emptied.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "VertexData"; }

private:
    // Reading: lays the streams read out again for the channel set read and
    // computes the channels.
    void ApplyReadLayout(uint32_t channelsRead);
    // Reading: a fresh block for the stored bytes.
    uint8_t* AllocateReadBlock(uint32_t byteCount);
    // Reading: empties the vertex data when the bytes read cannot hold every
    // present channel of every vertex, or when it counts vertices but holds
    // no channel (a count nothing bounds).
    void RejectIfTooShort();

    StreamInfo m_Streams[kMaxVertexStreams];
    ChannelInfo m_Channels[kShaderChannelCount];
    uint32_t m_VertexSize;
    uint8_t* m_Data;
    uint32_t m_CurrentChannels;
    uint32_t m_VertexCount;
    uint32_t m_DataSize;
};

template<class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer)
{
    static const char* const kStreamNames[kMaxVertexStreams] = {"m_Streams[0]", "m_Streams[1]", "m_Streams[2]",
                                                                "m_Streams[3]"};
    if (transfer.IsReading())
    {
        uint32_t channels = 0;
        transfer.Transfer(channels, "m_CurrentChannels");
        transfer.Transfer(m_VertexCount, "m_VertexCount");
        for (int i = 0; i < kMaxVertexStreams; ++i)
            transfer.Transfer(m_Streams[i], kStreamNames[i]);
        ApplyReadLayout(channels);

        uint32_t byteCount = 0;
        transfer.TransferTypeless(&byteCount, "m_DataSize");
        uint8_t* block = AllocateReadBlock(byteCount);
        transfer.TransferTypelessData(byteCount, block);
        RejectIfTooShort();
        return;
    }

    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels");
    transfer.Transfer(m_VertexCount, "m_VertexCount");
    for (int i = 0; i < kMaxVertexStreams; ++i)
        transfer.Transfer(m_Streams[i], kStreamNames[i]);
    transfer.TransferTypeless(&m_DataSize, "m_DataSize");
    transfer.TransferTypelessData(m_DataSize, m_Data);
}
