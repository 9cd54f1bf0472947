/*
 * Converts a mesh's vertex channels, indices and skin to packed bit arrays and back. Compress
 * quantises positions, UVs and the x and y of unit vectors, keeping the dropped z as a sign, and
 * writes skin weights as entries of varying length. Decompress first checks every array's count
 * against the vertex count, then sizes the mesh and unpacks straight into its buffers; the
 * unpacking itself has no bounds checks, so the checks must come first. Compress, CountSkinEntries
 * and the skin loop in Decompress share one rule for where a vertex's weights end and must change
 * together.
 */
#include "Runtime/Mesh/CompressedMesh.h"

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

namespace
{
// The bit widths matter only when packing, as each array carries its own width for unpacking.
// kWeightSteps is used in both directions, so changing it would alter the meaning of weights
// already stored.
enum
{
    kPositionBits = 20,
    kUVBits = 16,
    kNormalBits = 8,
    kTangentBits = 8,
    // Skin weights are stored in 31sts: a vertex's weights add up to 31.
    kWeightSteps = 31,
    // 16-bit indices reach this many vertices.
    kMaxCompressedVertices = 65536,
    // A packed array of width 0 holds any number of items in no bytes; no
    // 16-bit mesh comes near this many.
    kMaxCompressedItems = 1 << 24,
    // Bind poses of width 0 (every float the same) cost no bytes however
    // many they claim: at most this many matrices (4 MB) are expanded.
    kMaxConstantBindPoses = 65536,
    // A vertex's skin entry packs at most three weights and four bones.
    kMaxWeightsPerVertex = 3,
    kMaxBonesPerVertex = 4,
};

// Levels 1, 2 and 3 all give the full width passed in; any other level gives 0.
uint32_t ChannelBits(int level, uint32_t bits)
{
    return level >= 1 && level <= 3 ? bits : 0;
}

// An empty string means no problem was found, here and in the other checks that return a string.
template<class Vector>
std::string CheckPacked(const Vector& vector, const char* name)
{
    if (!vector.IsConsistent())
        return FormatString("%s claims %u items of %u bits in %u bytes", name, vector.m_NumItems,
                            (unsigned)vector.m_BitSize, (unsigned)vector.m_Data.size());
    if (vector.m_NumItems > (uint32_t)kMaxCompressedItems)
        return FormatString("%s claims %u items", name, vector.m_NumItems);
    return std::string();
}

// items must be one of the allowed counts.
std::string CheckCount(const char* name, uint32_t items, std::initializer_list<uint32_t> allowed)
{
    // The list of accepted counts is built up for the message as the loop goes: 0, 200 and 400
    // read as "0 or 200 or 400".
    std::string expected;
    for (uint32_t count : allowed)
    {
        if (items == count)
            return std::string();
        expected += (expected.empty() ? "" : " or ") + std::to_string(count);
    }
    return FormatString("%s holds %u items where %s belong", name, items, expected.c_str());
}

// Constant bind poses (width 0) are all alike and cost nothing to claim: at
// most kMaxConstantBindPoses of them, and with skin data no more than its
// bone indices reach.
std::string CheckConstantBindPoses(const PackedBitVectorFloat& bindPoses, const PackedBitVectorInt& boneIndices)
{
    const uint32_t matrices = bindPoses.m_NumItems / 16;
    if (matrices > (uint32_t)kMaxConstantBindPoses)
        return FormatString("m_BindPoses claims %u matrices, more than %d", matrices, (int)kMaxConstantBindPoses);
    if (boneIndices.m_NumItems == 0)
        return std::string();
    // Unpacking the bone indices is affordable because Decompress has already tied their number to
    // the vertex count before calling this.
    dynamic_array<uint32_t> bones((size_t)boneIndices.m_NumItems, kMemGeometryTemp);
    boneIndices.Unpack(bones.data());
    uint32_t largest = 0;
    for (uint32_t bone : bones)
        largest = bone > largest ? bone : largest;
    // If the largest bone index is 7, up to 8 matrices pass. The sum is taken in 64 bits because
    // an index of 0xFFFFFFFF plus 1 would wrap to 0.
    if (uint64_t(matrices) > uint64_t(largest) + 1)
        return FormatString("m_BindPoses claims %u matrices, more than the %u its bone indices reach", matrices,
                            largest + 1);
    return std::string();
}

// Walks the packed skin weights as Decompress reads them: a vertex ends when
// its weights pass 30 (of 31) or after its third weight, which implies a
// fourth bone. Counts the vertices and the bone indices they take; false when
// the weights end inside a vertex.
bool CountSkinEntries(const dynamic_array<uint32_t>& weights, uint32_t* vertices, uint32_t* bones)
{
    *vertices = 0;
    *bones = 0;
    // A stored weight can be any 32-bit value, so the sum is 64 bits wide and cannot wrap back
    // below the limit.
    uint64_t sum = 0;
    int slot = 0;
    for (uint32_t q : weights)
    {
        sum += q;
        ++*bones;
        // Weights 15, 16 end a vertex at the second one, with sum 31 and two bones. Weights 7, 7,
        // 7 end it at the third, with sum 21, and take a fourth bone for the missing 10.
        if (sum > kWeightSteps - 1 || slot == 2)
        {
            if (sum <= kWeightSteps - 1)
                ++*bones;
            ++*vertices;
            sum = 0;
            slot = 0;
        }
        else
        {
            ++slot;
        }
    }
    // A slot other than 0 means the last vertex was still waiting for weights. An empty list
    // passes with both counts 0.
    return slot == 0;
}

// trunc(weight x 31); negative and NaN weights give 0.
uint32_t QuantiseWeight(float weight)
{
    float scaled = weight * (float)kWeightSteps;
    // The upper limit is the largest float below 2^32. Anything from there on gives the largest
    // integer, as the cast could not represent values past the range.
    return scaled > 0.0f ? (scaled < 4294967040.0f ? (uint32_t)scaled : 0xFFFFFFFFu) : 0u;
}

// z of a unit vector from x and y; (x, y) beyond the unit circle is scaled
// onto it with z = 0.
void CompleteUnitVector(float& x, float& y, float& z)
{
    // For (0.6, 0) this leaves 0.36 to subtract and z becomes 0.8. Quantised components can land
    // just outside the circle, as can any stored pair: (0.8, 0.8) gives -0.28 and ends as about
    // (0.707, 0.707, 0).
    float zz = 1.0f - x * x - y * y;
    if (zz >= 0.0f)
    {
        z = std::sqrt(zz);
        return;
    }
    z = 0.0f;
    // For finite input x * x + y * y is above 1 here, so the divisions below cannot be by zero.
    float length = std::sqrt(x * x + y * y);
    x /= length;
    y /= length;
}
// Unit vectors from their packed x and y: z rebuilt, negative where the
// vector's first sign (of signStride per vertex) is 0. The signs are left in
// signs.
template<class Vector>
void UnpackUnitVectors(const PackedBitVectorFloat& packed, const PackedBitVectorInt& packedSigns, int signStride,
                       uint32_t n, StrideIterator<Vector> out, dynamic_array<uint32_t>& signs)
{
    dynamic_array<Vector2f> xy((size_t)n, kMemGeometryTemp);
    // Normals use one sign per vertex, tangents two: z, then w. Unpack fills the bare array, so
    // the caller must have checked that the packed count is exactly n * signStride.
    signs.resize_uninitialized((size_t)n * signStride);
    packed.Unpack((float*)xy.data(), 2, sizeof(Vector2f));
    packedSigns.Unpack(signs.data());
    for (uint32_t v = 0; v < n; ++v)
    {
        Vector& vector = out[v];
        vector.x = xy[v].x;
        vector.y = xy[v].y;
        CompleteUnitVector(vector.x, vector.y, vector.z);
        if (signs[v * signStride] == 0)
            vector.z = -vector.z;
    }
}
} // namespace

// A channel the mesh lacks leaves its packed array untouched, so the record is expected to start
// out empty. Decompress takes an empty array to mean that the channel is absent.
void CompressedMesh::Compress(Mesh& mesh, int level)
{
    const VertexData& data = mesh.GetVertexData();
    const int n = (int)data.GetVertexCount();

    const ChannelInfo& position = data.GetChannel(kShaderChannelVertex);
    if (position.IsValid())
        m_Vertices.Pack((const float*)(data.GetDataPtr() + position.offset), 3, position.stride, n,
                        ChannelBits(level, kPositionBits), false);

    m_Triangles.PackUInt16((const uint16_t*)mesh.m_IndexBuffer.data(), (int)mesh.GetIndexCount());

    StrideIterator<Vector2f> uv0 = data.GetUVs(0);
    StrideIterator<Vector2f> uv1 = data.GetUVs(1);
    if (!uv0.IsNull() && !uv1.IsNull())
    {
        // Both UV sets go into one array, all of the first before all of the second. With 100
        // vertices that makes 400 floats, the second set starting at float 200. The count alone
        // later tells one set from two.
        dynamic_array<Vector2f> pairs((size_t)n * 2, kMemGeometryTemp);
        for (int v = 0; v < n; ++v)
        {
            pairs[v] = uv0[v];
            pairs[n + v] = uv1[v];
        }
        m_UV.Pack((const float*)pairs.data(), 2, sizeof(Vector2f), n * 2, ChannelBits(level, kUVBits), true);
    }
    else if (!uv0.IsNull())
    {
        m_UV.Pack((const float*)uv0.GetPointer(), 2, uv0.GetStride(), n, ChannelBits(level, kUVBits), true);
    }
    else if (!uv1.IsNull())
    {
        ErrorString("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs "
                    "will be dropped.");
    }

    StrideIterator<Vector3f> normals = data.GetNormals();
    if (!normals.IsNull())
    {
        // Two floats are taken per stride, which skips z; its sign is stored apart and its size
        // follows from the unit length.
        m_Normals.Pack((const float*)normals.GetPointer(), 2, normals.GetStride(), n, ChannelBits(level, kNormalBits),
                       false);
        dynamic_array<uint32_t> signs((size_t)n, kMemGeometryTemp);
        for (int v = 0; v < n; ++v)
            signs[v] = normals[v].z > 0.0f ? 1 : 0;
        m_NormalSigns.Pack(signs.data(), n);
    }

    StrideIterator<Vector4f> tangents = data.GetTangents();
    if (!tangents.IsNull())
    {
        m_Tangents.Pack((const float*)tangents.GetPointer(), 2, tangents.GetStride(), n,
                        ChannelBits(level, kTangentBits), false);
        dynamic_array<uint32_t> signs((size_t)n * 2, kMemGeometryTemp);
        for (int v = 0; v < n; ++v)
        {
            // The two signs alternate, so vertex 3 has z at 6 and w at 7. Only the sign of w
            // survives: it comes back as 1 or -1, and a w of 0 as -1.
            signs[v * 2] = tangents[v].z > 0.0f ? 1 : 0;
            signs[v * 2 + 1] = tangents[v].w > 0.0f ? 1 : 0;
        }
        m_TangentSigns.Pack(signs.data(), n * 2);
    }

    StrideIterator<ColorRGBA32> colors = data.GetColors();
    if (!colors.IsNull())
    {
        dynamic_array<uint32_t> words((size_t)n, kMemGeometryTemp);
        for (int v = 0; v < n; ++v)
            words[v] = colors[v].AsUInt32();
        m_Colors.Pack(words.data(), n);
    }

    const dynamic_array<BoneInfluence>& skin = mesh.m_Skin;
    if (!skin.empty())
    {
        dynamic_array<uint32_t> weights(kMemGeometryTemp);
        dynamic_array<uint32_t> bones(kMemGeometryTemp);
        for (const BoneInfluence& influence : skin)
        {
            // Finds the last non-zero weight so that trailing zeros cost nothing. Starting at 0
            // gives even a vertex with all weights zero one entry, which the remainder below then
            // raises to 31.
            int last = 0;
            for (int j = 1; j < 4; ++j)
                if (influence.weight[j] != 0.0f)
                    last = j;
            uint64_t sum = 0;
            int j = 0;
            for (; j < 3 && j <= last && sum <= kWeightSteps - 1; ++j)
            {
                uint32_t q = QuantiseWeight(influence.weight[j]);
                weights.push_back(q);
                bones.push_back((uint32_t)influence.boneIndex[j]);
                sum += q;
            }
            // The weights kept add up to 31: the rest goes to the last one,
            // or, after three weights, to an implied fourth.
            if (sum <= kWeightSteps - 1)
            {
                // Weights 0.5 and 0.5 truncate to 15 and 15; the missing 1 makes the second 16, so
                // the reader sees 31 and stops. Four weights of 0.25 store 7, 7, 7 plus the fourth
                // bone index, and the reader derives 10 for it.
                if (j < 3)
                    weights.back() += kWeightSteps - (uint32_t)sum;
                else
                    bones.push_back((uint32_t)influence.boneIndex[3]);
            }
        }
        m_Weights.Pack(weights.data(), (int)weights.size());
        m_BoneIndices.Pack(bones.data(), (int)bones.size());
    }
}

bool CompressedMesh::Decompress(Mesh& mesh) const
{
    // Stays empty while all is well. Each later check runs only if it still is, so the first
    // problem is the one reported and later checks can rely on the earlier ones.
    std::string problem;
    const std::string packed[] = {
        CheckPacked(m_Vertices, "m_Vertices"),         CheckPacked(m_UV, "m_UV"),
        CheckPacked(m_BindPoses, "m_BindPoses"),       CheckPacked(m_Normals, "m_Normals"),
        CheckPacked(m_NormalSigns, "m_NormalSigns"),   CheckPacked(m_Tangents, "m_Tangents"),
        CheckPacked(m_TangentSigns, "m_TangentSigns"), CheckPacked(m_Weights, "m_Weights"),
        CheckPacked(m_BoneIndices, "m_BoneIndices"),   CheckPacked(m_Triangles, "m_Triangles"),
        CheckPacked(m_Colors, "m_Colors"),
    };
    for (const std::string& result : packed)
        if (problem.empty())
            problem = result;

    // Rounds down, and counts as the vertex count only once the remainder check below has passed.
    const uint32_t n = m_Vertices.m_NumItems / 3;
    const bool hasNormals = m_Normals.m_NumItems != 0;
    const bool hasTangents = m_Tangents.m_NumItems != 0;
    dynamic_array<uint32_t> weights(kMemGeometryTemp);
    if (problem.empty())
    {
        if (m_Vertices.m_NumItems % 3 != 0)
            problem = FormatString("m_Vertices holds %u items, not three per vertex", m_Vertices.m_NumItems);
        else if (n > (uint32_t)kMaxCompressedVertices)
            problem = FormatString("m_Vertices holds %u vertices, more than 16-bit indices reach", n);
        else if (m_BindPoses.m_NumItems % 16 != 0)
            problem = FormatString("m_BindPoses holds %u items, not 16 per matrix", m_BindPoses.m_NumItems);
    }
    // The multiples of n cannot overflow, since n is known to be at most 65536 by now.
    if (problem.empty())
        problem = CheckCount("m_UV", m_UV.m_NumItems, {0, 2 * n, 4 * n});
    if (problem.empty())
        problem = CheckCount("m_Normals", m_Normals.m_NumItems, {0, 2 * n});
    if (problem.empty())
        problem = CheckCount("m_NormalSigns", m_NormalSigns.m_NumItems, {hasNormals ? n : 0});
    if (problem.empty())
        problem = CheckCount("m_Tangents", m_Tangents.m_NumItems, {0, 2 * n});
    if (problem.empty())
        problem = CheckCount("m_TangentSigns", m_TangentSigns.m_NumItems, {hasTangents ? 2 * n : 0});
    if (problem.empty())
        problem = CheckCount("m_Colors", m_Colors.m_NumItems, {0, n});
    // Counts tied to the vertex count before anything is expanded: a width-0
    // array claims its items in no bytes.
    if (problem.empty() && m_Weights.m_NumItems > uint64_t(n) * kMaxWeightsPerVertex)
        problem = FormatString("m_Weights holds %u items, more than %u vertices take", m_Weights.m_NumItems, n);
    if (problem.empty() && m_BoneIndices.m_NumItems > uint64_t(n) * kMaxBonesPerVertex)
        problem = FormatString("m_BoneIndices holds %u items, more than %u vertices take", m_BoneIndices.m_NumItems, n);
    if (problem.empty())
    {
        // The limits above keep this to at most 3 * 65536 = 196608 weights, whatever the array
        // claims.
        weights.resize_uninitialized(m_Weights.m_NumItems);
        m_Weights.Unpack(weights.data());
        uint32_t vertices = 0, bones = 0;
        if (!CountSkinEntries(weights, &vertices, &bones))
            problem = "m_Weights end inside a vertex";
        else if (m_Weights.m_NumItems != 0 && vertices != n)
            problem = FormatString("m_Weights make %u skin entries for %u vertices", vertices, n);
        else if (bones != m_BoneIndices.m_NumItems)
            problem = FormatString("m_Weights take %u bone indices but m_BoneIndices holds %u", bones,
                                   m_BoneIndices.m_NumItems);
    }
    // Wider bind poses need no such limit, because the consistency check has already matched their
    // items to real bytes.
    if (problem.empty() && m_BindPoses.m_BitSize == 0)
        problem = CheckConstantBindPoses(m_BindPoses, m_BoneIndices);

    // Cleared on both paths, so a record without weights leaves the mesh without old skin data.
    mesh.m_Skin.clear_and_free();
    if (!problem.empty())
    {
        ErrorString(FormatString("Mesh '%s': its compressed form cannot be expanded (%s); the mesh is left empty",
                                 mesh.GetName(), problem.c_str()));
        mesh.m_IndexBuffer.clear_and_free();
        mesh.m_SubMeshes.clear_and_free();
        // Even the emptied mesh keeps one default submesh. The swap below passes the old vertex
        // data to a local that frees it on return.
        mesh.m_SubMeshes.push_back(SubMesh());
        VertexData empty;
        mesh.m_VertexData.Swap(empty);
        return false;
    }

    // The buffer is sized in bytes, two for each 16-bit index.
    mesh.m_IndexBuffer.resize_uninitialized((size_t)m_Triangles.m_NumItems * 2);
    m_Triangles.UnpackUInt16((uint16_t*)mesh.m_IndexBuffer.data());

    uint32_t channels = 0;
    if (m_Vertices.m_NumItems != 0)
        channels |= kShaderChannelMaskVertex;
    if (hasNormals)
        channels |= kShaderChannelMaskNormal;
    if (m_UV.m_NumItems != 0)
        channels |= kShaderChannelMaskTexCoord0;
    // The test on n matters for an empty mesh, where 4 * n equals the 0 items held and would
    // otherwise switch the second UV set on.
    if (m_UV.m_NumItems == 4 * n && n != 0)
        channels |= kShaderChannelMaskTexCoord1;
    if (m_Colors.m_NumItems != 0)
        channels |= kShaderChannelMaskColor;
    if (hasTangents)
        channels |= kShaderChannelMaskTangent;
    {
        // The old vertex data moves into a local that ends with this block, so ResizeVertices
        // starts from empty data and builds only the channels gathered above.
        VertexData fresh;
        mesh.m_VertexData.Swap(fresh);
    }
    mesh.ResizeVertices(n, channels);
    const VertexData& data = mesh.m_VertexData;

    if (n != 0)
    {
        StrideIterator<Vector3f> positions = data.GetPositions();
        m_Vertices.Unpack((float*)positions.GetPointer(), 3, positions.GetStride());
    }
    if (m_UV.m_NumItems != 0)
    {
        StrideIterator<Vector2f> uv0 = data.GetUVs(0);
        // The start is counted in floats and the length in vertices: the first set begins at 0,
        // the second at 2 * n.
        m_UV.Unpack((float*)uv0.GetPointer(), 2, uv0.GetStride(), 0, (int)n);
        if (channels & kShaderChannelMaskTexCoord1)
        {
            StrideIterator<Vector2f> uv1 = data.GetUVs(1);
            m_UV.Unpack((float*)uv1.GetPointer(), 2, uv1.GetStride(), (int)(2 * n), (int)n);
        }
    }
    if (m_BindPoses.m_NumItems != 0)
    {
        mesh.m_BindPose.resize_uninitialized(m_BindPoses.m_NumItems / 16);
        // The first matrix's pointer is needed to write through, which is why an empty array is
        // skipped.
        m_BindPoses.Unpack(mesh.m_BindPose.data()->GetPtr(), 16, sizeof(Matrix4x4f));
    }

    if (hasNormals)
    {
        dynamic_array<uint32_t> signs(kMemGeometryTemp);
        UnpackUnitVectors(m_Normals, m_NormalSigns, 1, n, data.GetNormals(), signs);
    }
    if (hasTangents)
    {
        dynamic_array<uint32_t> signs(kMemGeometryTemp);
        StrideIterator<Vector4f> tangents = data.GetTangents();
        // Besides filling x, y and z, the call leaves the signs behind, and the loop below reads w
        // from the odd positions.
        UnpackUnitVectors(m_Tangents, m_TangentSigns, 2, n, tangents, signs);
        for (uint32_t v = 0; v < n; ++v)
            tangents[v].w = signs[v * 2 + 1] == 1 ? 1.0f : -1.0f;
    }
    if (m_Colors.m_NumItems != 0)
    {
        dynamic_array<uint32_t> words((size_t)n, kMemGeometryTemp);
        m_Colors.Unpack(words.data());
        StrideIterator<ColorRGBA32> colors = data.GetColors();
        for (uint32_t v = 0; v < n; ++v)
            colors[v] = ColorRGBA32::FromUInt32(words[v]);
    }

    if (!weights.empty())
    {
        dynamic_array<uint32_t> bones((size_t)m_BoneIndices.m_NumItems, kMemGeometryTemp);
        m_BoneIndices.Unpack(bones.data());
        // Every influence starts from its default, and slots beyond a vertex's stored weights are
        // not written again.
        mesh.m_Skin.resize_filled(n, BoneInfluence());
        // Runs through the bone indices across all vertices. Neither it nor vertex is checked in
        // the loop, because CountSkinEntries has matched both totals beforehand.
        size_t bone = 0;
        uint32_t vertex = 0;
        uint64_t sum = 0;
        int slot = 0;
        for (uint32_t q : weights)
        {
            BoneInfluence& influence = mesh.m_Skin[vertex];
            influence.weight[slot] = (float)q / (float)kWeightSteps;
            influence.boneIndex[slot] = (int32_t)bones[bone++];
            sum += q;
            // The same end test as in CountSkinEntries; a different one would shift the bone
            // indices of every following vertex.
            if (sum > kWeightSteps - 1)
            {
                // Complete: the remaining slots stay zero.
                ++vertex;
                sum = 0;
                slot = 0;
            }
            else if (slot == 2)
            {
                // The fourth weight is what the three stored ones leave of 31: after 7, 7, 7 it is
                // 10/31, about 0.32.
                influence.weight[3] = (float)(kWeightSteps - (uint32_t)sum) / (float)kWeightSteps;
                influence.boneIndex[3] = (int32_t)bones[bone++];
                ++vertex;
                sum = 0;
                slot = 0;
            }
            else
            {
                ++slot;
            }
        }
    }
    return true;
}
