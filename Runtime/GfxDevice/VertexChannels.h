#pragma once
// Vertex channels, stream descriptors and the record that hands vertices to
// a vertex buffer: the device's own vertex types, on which meshes, terrains
// and batches lay out their vertex data.

#include <cstdint>

// Channel i of a vertex; bit i of a channel set stands for it.
enum ShaderChannel
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,    // 3 floats
    kShaderChannelNormal = 1,    // 3 floats
    kShaderChannelColor = 2,     // 4 bytes r, g, b, a
    kShaderChannelTexCoord0 = 3, // 2 floats
    kShaderChannelTexCoord1 = 4, // 2 floats
    kShaderChannelTangent = 5,   // 4 floats
    kShaderChannelCount = 6
};

enum ShaderChannelMask
{
    kShaderChannelMaskVertex = 1 << kShaderChannelVertex,
    kShaderChannelMaskNormal = 1 << kShaderChannelNormal,
    kShaderChannelMaskColor = 1 << kShaderChannelColor,
    kShaderChannelMaskTexCoord0 = 1 << kShaderChannelTexCoord0,
    kShaderChannelMaskTexCoord1 = 1 << kShaderChannelTexCoord1,
    kShaderChannelMaskTangent = 1 << kShaderChannelTangent,
    kShaderChannelMaskAll = 0x3F
};

enum
{
    kMaxVertexStreams = 4,
    kVertexStreamAlign = 16
};

// Bytes of one element of a channel.
inline int GetVertexChannelSize(int channel)
{
    static const uint32_t kSizes[kShaderChannelCount] = {12, 12, 4, 8, 8, 16};
    return (int)kSizes[channel];
}

// Bytes per vertex of the channels in a set, interleaved without padding.
inline int GetChannelMaskStride(uint32_t channels)
{
    int stride = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
        if (channels & (1u << i))
            stride += GetVertexChannelSize(i);
    return stride;
}

// One stream of a vertex block: which channels it holds, where its first
// vertex starts and how far apart its vertices are.
struct StreamInfo
{
    uint32_t channelMask;
    uint32_t offset; // bytes from the start of the block
    uint32_t stride; // sum of the sizes of its channels
    uint32_t align;  // the offset is a multiple of this power of two

    // Mask and align as given, offset 0, stride from the mask.
    void Reset(uint32_t mask, uint32_t alignment)
    {
        channelMask = mask;
        offset = 0;
        stride = (uint32_t)GetChannelMaskStride(mask);
        align = alignment;
    }

    bool operator==(const StreamInfo& o) const
    {
        return channelMask == o.channelMask && offset == o.offset && stride == o.stride && align == o.align;
    }
    bool operator!=(const StreamInfo& o) const { return !(*this == o); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(channelMask, "channelMask");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(stride, "stride");
        transfer.Transfer(align, "align");
    }
    static const char* GetTypeString() { return "StreamInfo"; }
};

// Channel component formats of VertexBufferData.
enum VertexChannelFormat
{
    kChannelFormatFloat = 0,
    kChannelFormatColor = 7,
};

// How a mesh hands its vertices to a vertex buffer.
struct VertexBufferData
{
    // Element of vertex 0 of each channel; null for channels not handed over.
    void* channelData[kShaderChannelCount];
    // Bytes from one vertex to the next in every channel (single-stream data);
    // 0 when each channel is packed with its own size.
    int32_t vertexSize;
    int32_t channelStrides[kShaderChannelCount];
    StreamInfo streams[kMaxVertexStreams];
    int32_t channelFormats[kShaderChannelCount];
    int32_t vertexCount;
};
