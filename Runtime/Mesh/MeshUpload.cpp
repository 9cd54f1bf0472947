// Handing the mesh to vertex buffers: the channels a draw asks for, the two
// upload records, and uploads only when something changed.

#include "Runtime/MeshSkinning/DeviceColorOrder.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"

#include <cstring>

// Only colours and the second UV set are made up when absent. Other absent channels are left for
// GetVertexBufferData to handle.
void Mesh::RequireChannels(uint32_t requested)
{
    const uint32_t available = GetAvailableChannels();
    const uint32_t add = requested & ~available & (kShaderChannelMaskColor | kShaderChannelMaskTexCoord1);
    if (add != 0)
    {
        AddChannels(available | add);
        FillDefaultChannels(0, GetVertexCount(), add);
    }
    // The colours are swizzled in place, once: the flag records it, and the setters and getters
    // consult it to convert on the way in and out.
    if (gGraphicsCaps.needsToSwizzleVertexColors && !m_ColorsInDeviceOrder)
    {
        StrideIterator<ColorRGBA32> colors = m_VertexData.GetColors();
        for (uint32_t v = 0; !colors.IsNull() && v < GetVertexCount(); ++v)
            colors[v] = ToDeviceColorOrder(colors[v]);
        m_ColorsInDeviceOrder = true;
    }
}

void Mesh::GetVertexBufferData(VertexBufferData& out, uint32_t requested, uint32_t& missing)
{
    // Must come before any pointer or stream is taken, since adding channels can lay the block out
    // anew. The pointers put into out refer to the mesh's own block and go stale when that is
    // resized.
    RequireChannels(requested);
    std::memset(&out, 0, sizeof(out));
    out.channelFormats[kShaderChannelColor] = kChannelFormatColor;
    out.vertexSize = (int32_t)m_VertexData.GetVertexSize();
    for (int s = 0; s < kMaxVertexStreams; ++s)
        out.streams[s] = m_VertexData.GetStream(s);
    out.vertexCount = (int32_t)GetVertexCount();
    missing = 0;

    uint8_t* block = m_VertexData.GetDataPtr();
    const ChannelInfo& position = m_VertexData.GetChannel(kShaderChannelVertex);
    // Absent positions are not reported in missing, unlike the channels below.
    if ((requested & kShaderChannelMaskVertex) && position.IsValid())
    {
        out.channelData[kShaderChannelVertex] = block + position.offset;
        out.channelStrides[kShaderChannelVertex] = position.stride;
    }
    const ShaderChannel others[] = {kShaderChannelTangent, kShaderChannelNormal, kShaderChannelTexCoord0,
                                    kShaderChannelTexCoord1, kShaderChannelColor};
    for (ShaderChannel channel : others)
    {
        if (!(requested & (1u << channel)))
            continue;
        const ChannelInfo& info = m_VertexData.GetChannel(channel);
        if (info.IsValid())
        {
            out.channelData[channel] = block + info.offset;
            out.channelStrides[channel] = info.stride;
        }
        else
        {
            missing |= 1u << channel;
        }
    }
}

void Mesh::GetIndexBufferData(IndexBufferData& out) const
{
    out.indices = (void*)m_IndexBuffer.data();
    // Indices are 16 bits wide.
    out.stride = 2;
    out.count = (int32_t)GetIndexCount();
}

// Uploads unconditionally and leaves the dirty flags alone, as these describe m_VBO. Without
// indices it returns false and does not set missing.
bool Mesh::UploadToVBO(uint32_t requested, uint32_t& missing, VBO& vbo)
{
    if (m_IndexBuffer.empty())
        return false;
    VertexBufferData vertices;
    GetVertexBufferData(vertices, requested, missing);
    vbo.SetVertexData(vertices);
    IndexBufferData indices;
    GetIndexBufferData(indices);
    vbo.SetIndexData(indices);
    return true;
}

VBO* Mesh::GetSharedVBO(uint32_t requested, uint32_t& missing)
{
    if (m_IndexBuffer.empty() || m_VBO == nullptr)
        return nullptr;
    // A request for nothing is treated as one for positions.
    const uint32_t wanted = requested != 0 ? requested : (uint32_t)kShaderChannelMaskVertex;
    // Channels already in the buffer stay in it. If it holds positions and normals and a draw
    // wants positions and UVs, all three are uploaded, and then both kinds of draw find what they
    // need without another upload.
    const uint32_t upload = wanted | m_ChannelsInVBO;

    const bool unchanged = !m_VerticesDirty && !m_IndicesDirty && upload == m_ChannelsInVBO;
    // A buffer that lost its contents needs vertices and indices again, even if the mesh has not
    // changed.
    const bool lost = m_VBO->NeedsVertexData();
    if (unchanged && !lost)
    {
        missing = m_MissingChannelsInVBO & wanted;
        return m_VBO;
    }

    VertexBufferData vertices;
    VertexStreams::ResetStreams(vertices);
    GetVertexBufferData(vertices, upload, missing);
    if (m_VerticesDirty || upload != m_ChannelsInVBO || lost)
        m_VBO->SetVertexData(vertices);
    IndexBufferData indices;
    GetIndexBufferData(indices);
    if (m_IndicesDirty || lost)
        m_VBO->SetIndexData(indices);

    m_ChannelsInVBO = upload;
    m_VerticesDirty = false;
    m_IndicesDirty = false;
    // The full set is kept before it is narrowed to this request, so that a later call with other
    // channels can be answered from it.
    m_MissingChannelsInVBO = missing;
    missing &= wanted;
    return m_VBO;
}
