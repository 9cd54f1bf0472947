// Setting and reading vertex channels, resizing, clearing, normals and
// transformed copies.

#include "Runtime/MeshSkinning/DeviceColorOrder.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/NormalCalculation.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <cstring>

namespace
{
// Indexed by ShaderChannel value, so the order must follow that enumeration.
const char* const kChannelScriptNames[kShaderChannelCount] = {"vertices", "normals", "colors", "uv", "uv2", "tangents"};

template<class T>
void CopyIntoChannel(StrideIterator<T> destination, const T* source, uint32_t count)
{
    for (uint32_t v = 0; v < count; ++v)
        destination[v] = source[v];
}

// Fills the vertices from first up to, but not including, first + count. The channel must exist,
// as a null iterator is not checked for here.
template<class T>
void FillChannel(StrideIterator<T> channel, uint32_t first, uint32_t count, const T& value)
{
    for (uint32_t v = first; v < first + count; ++v)
        channel[v] = value;
}

// A channel the mesh lacks leaves the destination untouched, so the caller has to initialise it if
// that matters.
template<class T>
void CopyFromChannel(StrideIterator<T> source, T* destination, uint32_t count)
{
    if (source.IsNull())
        return;
    for (uint32_t v = 0; v < count; ++v)
        destination[v] = source[v];
}
} // namespace

// Common path of every channel setter except SetVertices. Only Channel, the stored type, is named
// by the caller; the source type and the conversion are deduced. The count must match the vertex
// count, which only SetVertices among the setters may change.
template<class Channel, class Source, class Convert>
void Mesh::SetChannelValues(int channel, const Source* values, uint32_t count, Convert convert)
{
    ReleaseSkinningToken();
    // A null array or count 0 leaves the channel alone, but still counts as
    // a change.
    const bool given = values != nullptr && count != 0;
    if (given && count != GetVertexCount())
    {
        ErrorString(FormatString("Mesh.%s is out of bounds. The supplied array needs to be the same size as the "
                                 "Mesh.vertices array.",
                                 kChannelScriptNames[channel]));
        return;
    }
    if (given)
    {
        // The channel is added before the iterator is made, because adding it can move the vertex
        // block.
        AddChannels(GetAvailableChannels() | (1u << channel));
        StrideIterator<Channel> destination = m_VertexData.MakeStrideIterator<Channel>((ShaderChannel)channel);
        for (uint32_t v = 0; v < count; ++v)
            destination[v] = convert(values[v]);
    }
    MarkChannelsChanged(1u << channel, false);
}

// The count given here becomes the vertex count. Both rejections come before anything is modified,
// so a refused call leaves the mesh as it was.
void Mesh::SetVertices(const Vector3f* positions, uint32_t count)
{
    const uint32_t previous = GetVertexCount();
    if (count > kMaxVertexCount)
    {
        ErrorString("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
        return;
    }
    // Shrinking must not strand an index: if the highest index is 9, a count of 10 passes and 9 is
    // refused.
    if (count < previous && GetMaxIndex() >= (int)count)
    {
        ErrorString("Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by "
                    "the triangles array.");
        return;
    }
    ReleaseSkinningToken();
    if (count != previous)
    {
        const uint32_t others = GetAvailableChannels() & ~(uint32_t)kShaderChannelMaskVertex;
        ResizeVertices(count, GetAvailableChannels() | kShaderChannelMaskVertex);
        // New vertices take the defaults of the other channels; from 0 vertices
        // too, which a layout kept by Clear leaves with channels and no values.
        if (count > previous && others != 0)
            FillDefaultChannels(previous, count - previous, others);
    }
    else if (!m_VertexData.HasChannel(kShaderChannelVertex))
    {
        AddChannels(GetAvailableChannels() | kShaderChannelMaskVertex);
    }
    // Bounded by the count the mesh now has, so the copy cannot run past the storage.
    uint32_t copied = count < GetVertexCount() ? count : GetVertexCount();
    if (copied != 0)
        CopyIntoChannel(m_VertexData.GetPositions(), positions, copied);
    MarkChannelsChanged(kShaderChannelMaskVertex, false);
    // Replacing positions with the same number of them keeps the old bounds; a caller that moves
    // vertices this way has to recalculate them.
    if (count != previous)
        RecalculateBounds();
}

void Mesh::SetNormals(const Vector3f* normals, uint32_t count)
{
    SetChannelValues<Vector3f>(kShaderChannelNormal, normals, count, [](const Vector3f& value) { return value; });
}

void Mesh::SetTangents(const Vector4f* tangents, uint32_t count)
{
    SetChannelValues<Vector4f>(kShaderChannelTangent, tangents, count, [](const Vector4f& value) { return value; });
}

void Mesh::SetUV(int set, const Vector2f* uvs, uint32_t count)
{
    // Any set other than 0 means the second one.
    const int channel = set == 0 ? kShaderChannelTexCoord0 : kShaderChannelTexCoord1;
    SetChannelValues<Vector2f>(channel, uvs, count, [](const Vector2f& value) { return value; });
}

void Mesh::SetColors(const ColorRGBA32* colors, uint32_t count)
{
    SetChannelValues<ColorRGBA32>(kShaderChannelColor, colors, count, [this](const ColorRGBA32& color) {
        // The flag covers the whole channel, so new colours are stored in whatever order the block
        // is in at present.
        return m_ColorsInDeviceOrder ? ToDeviceColorOrder(color) : color;
    });
}

void Mesh::SetColorsFloat(const ColorRGBAf* colors, uint32_t count)
{
    SetChannelValues<ColorRGBA32>(kShaderChannelColor, colors, count, [this](const ColorRGBAf& value) {
        // Quantised to bytes first, because the device order is defined on the byte form.
        const ColorRGBA32 color(value);
        return m_ColorsInDeviceOrder ? ToDeviceColorOrder(color) : color;
    });
}

// The caller provides room for GetVertexCount() elements, as for the other getters.
void Mesh::GetVertices(Vector3f* out) const
{
    CopyFromChannel(m_VertexData.GetPositions(), out, GetVertexCount());
}

void Mesh::GetUV(int set, Vector2f* out) const
{
    CopyFromChannel(m_VertexData.GetUVs(set == 0 ? 0 : 1), out, GetVertexCount());
}

void Mesh::GetColors32(ColorRGBA32* out) const
{
    StrideIterator<ColorRGBA32> colors = m_VertexData.GetColors();
    // Converts each value on the way out, so callers see standard order while the block stays
    // ready for the device.
    for (uint32_t v = 0; !colors.IsNull() && v < GetVertexCount(); ++v)
        out[v] = m_ColorsInDeviceOrder ? FromDeviceColorOrder(colors[v]) : colors[v];
}

void Mesh::GetColors(ColorRGBAf* out) const
{
    StrideIterator<ColorRGBA32> colors = m_VertexData.GetColors();
    for (uint32_t v = 0; !colors.IsNull() && v < GetVertexCount(); ++v)
        out[v].SetFromBytes(m_ColorsInDeviceOrder ? FromDeviceColorOrder(colors[v]) : colors[v]);
}

// Returns the channels that were not there before, whose values are the caller's to fill: going
// from positions to positions and normals returns the normal bit. If neither the count nor the
// channels change nothing happens, and a layout passed in is ignored.
uint32_t Mesh::ResizeVertices(uint32_t count, uint32_t channels, const StreamInfo* layout)
{
    const uint32_t before = GetAvailableChannels();
    if (channels != before || count != GetVertexCount())
    {
        ReleaseSkinningToken();
        m_VertexData.Resize(count, channels, layout);
        // A skin is kept at one entry per vertex; added vertices get a default BoneInfluence.
        if (!m_Skin.empty())
            m_Skin.resize_filled(count, BoneInfluence());
    }
    return channels & ~before;
}

// Writes defaults into the given vertex range. The channels named must already exist in the vertex
// data.
void Mesh::FillDefaultChannels(uint32_t first, uint32_t count, uint32_t channels)
{
    const VertexData& data = m_VertexData;
    if (channels & kShaderChannelMaskVertex)
        FillChannel(data.GetPositions(), first, count, Vector3f(0.0f, 0.0f, 0.0f));
    if (channels & kShaderChannelMaskNormal)
        FillChannel(data.GetNormals(), first, count, Vector3f(0.0f, 0.0f, 0.0f));
    if (channels & kShaderChannelMaskColor)
        FillChannel(data.GetColors(), first, count, ColorRGBA32(255, 255, 255, 255));
    if (channels & kShaderChannelMaskTexCoord0)
        FillChannel(data.GetUVs(0), first, count, Vector2f(0.0f, 0.0f));
    // Runs after the first UV set has been filled, so when both are new the second copies finished
    // values. With no first set it gets zeros.
    if (channels & kShaderChannelMaskTexCoord1)
    {
        StrideIterator<Vector2f> uv0 = data.GetUVs(0), uv1 = data.GetUVs(1);
        for (uint32_t v = first; v < first + count; ++v)
            uv1[v] = uv0.IsNull() ? Vector2f(0.0f, 0.0f) : uv0[v];
    }
    if (channels & kShaderChannelMaskTangent)
        FillChannel(data.GetTangents(), first, count, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}

void Mesh::Clear(bool keepVertexLayout)
{
    ReleaseSkinningToken();
    // Taken before the vertex data is emptied, since MarkChannelsChanged below has to be told
    // which channels were there.
    const uint32_t channels = GetAvailableChannels();
    m_SubMeshes.clear_and_free();
    // A mesh keeps at least one submesh, even when it has no triangles.
    m_SubMeshes.push_back(SubMesh());
    m_IndexBuffer.clear_and_free();
    if (GetVertexCount() != 0)
    {
        if (keepVertexLayout)
        {
            ResizeVertices(0, channels);
        }
        else
        {
            // The swap moves the old block into the local, which releases it at the end of this
            // scope.
            VertexData empty;
            m_VertexData.Swap(empty);
        }
    }
    m_Skin.clear_and_free();
    // No colours are left, so later ones start in standard order.
    m_ColorsInDeviceOrder = false;
    ClearSkinCache();
    MarkChannelsChanged(channels, true);
}

void Mesh::RecalculateNormals()
{
    if (GetVertexCount() != 0)
    {
        // Comes before the iterators are fetched, because adding the normals can relocate the
        // positions.
        AddChannels(GetAvailableChannels() | kShaderChannelMaskNormal);
        dynamic_array<uint32_t> triangles(kMemGeometryTemp);
        GetTriangles(triangles);
        // Without positions there are no faces: the normals are all zero.
        StrideIterator<Vector3f> positions = m_VertexData.GetPositions();
        const int triangleCount = positions.IsNull() ? 0 : (int)(triangles.size() / 3);
        CalculateNormals(positions, triangles.data(), (int)GetVertexCount(), triangleCount, m_VertexData.GetNormals());
    }
    MarkChannelsChanged(kShaderChannelMaskNormal, false);
}

// The source may be this mesh itself. The transform is then done in place, and the resize and the
// plain copies are skipped.
void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    const VertexData& from = source.m_VertexData;
    const uint32_t count = from.GetVertexCount();
    const uint32_t channels = from.GetChannelMask();
    // Takes over the source's stream layout along with its count and channels.
    if (&source != this)
        ResizeVertices(count, channels, from.GetStreams());
    const VertexData& to = m_VertexData;

    if (channels & kShaderChannelMaskVertex)
    {
        StrideIterator<Vector3f> in = from.GetPositions(), out = to.GetPositions();
        for (uint32_t v = 0; v < count; ++v)
            out[v] = matrix.MultiplyPoint3(in[v]);
    }
    // Normals need the inverse transpose to stay perpendicular under uneven scale. With x scaled
    // by 2, the normal (1, 1, 0) becomes (0.5, 1, 0), while the surface direction (1, -1, 0)
    // becomes (2, -1, 0); their dot product is still 0.
    Matrix3x3f normalMatrix;
    normalMatrix.FromMatrix4x4(matrix);
    normalMatrix.InvertTranspose();
    if (channels & kShaderChannelMaskNormal)
    {
        StrideIterator<Vector3f> in = from.GetNormals(), out = to.GetNormals();
        for (uint32_t v = 0; v < count; ++v)
            out[v] = NormalizeSafe(normalMatrix.MultiplyVector3(in[v]));
    }
    if (channels & kShaderChannelMaskTangent)
    {
        StrideIterator<Vector4f> in = from.GetTangents(), out = to.GetTangents();
        for (uint32_t v = 0; v < count; ++v)
        {
            const Vector4f tangent = in[v];
            Vector3f xyz = NormalizeSafe(normalMatrix.MultiplyVector3(Vector3f(tangent.x, tangent.y, tangent.z)));
            // The w component is carried over unchanged; only the direction is transformed.
            out[v] = Vector4f(xyz.x, xyz.y, xyz.z, tangent.w);
        }
    }
    if (&source != this)
    {
        // These channels do not depend on the matrix and are copied as stored.
        const ShaderChannel copied[] = {kShaderChannelTexCoord0, kShaderChannelTexCoord1, kShaderChannelColor};
        for (ShaderChannel channel : copied)
            if (channels & (1u << channel))
                VertexData::CopyChannels(from.GetDataPtr(), count, from.GetChannels(), m_VertexData.GetDataPtr(),
                                         m_VertexData.GetChannels(), 1u << channel);
        m_IndexBuffer = source.m_IndexBuffer;
        m_SubMeshes = source.m_SubMeshes;
        m_Skin = source.m_Skin;
        // The colours were copied in the source's order, so the flag describing that order must
        // come with them.
        m_ColorsInDeviceOrder = source.m_ColorsInDeviceOrder;
        m_LocalAABB = source.m_LocalAABB;
    }
    MarkChannelsChanged(channels, true);
    // The skin and positions may have changed, so the forms derived from them are dropped.
    ClearSkinCache();
}
