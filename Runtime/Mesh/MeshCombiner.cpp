/*
 * Merges several meshes into one, in two ways. CombineMeshes does it in one call: it measures and
 * checks the inputs, sizes the destination once, then appends each mesh's vertices, skin and
 * indices, shifting indices by the vertices already written. The other two functions split the
 * work: CombineMeshVertices fills the vertices and leaves no submeshes, then CombineMeshIndices
 * writes one submesh per instance against those vertices, so it has to run second. The result has
 * every channel that some input has, and an input lacking one gets a fixed fill value.
 */
#include "Runtime/Mesh/MeshCombiner.h"

#include "Runtime/MeshSkinning/DeviceColorOrder.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Strips/TriangleStrips.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <vector>

namespace
{
// 16-bit indices reach vertices 0 to 65535.
const size_t kMaxCombinedVertices = 65536;

// The upper 3x3 with each column scaled to unit length: the rotation of a
// transform without its scale.
Matrix4x4f RotationOnly(const Matrix4x4f& m)
{
    // Starting from identity leaves the translation at zero. Only lengths are removed, so a column
    // (2, 0, 0) becomes (1, 0, 0) and a mirrored (-2, 0, 0) becomes (-1, 0, 0).
    Matrix4x4f rotation = Matrix4x4f::identity;
    for (int column = 0; column < 3; ++column)
    {
        Vector3f axis = NormalizeSafe(Vector3f(m.Get(0, column), m.Get(1, column), m.Get(2, column)));
        for (int row = 0; row < 3; ++row)
            rotation.Get(row, column) = axis[row];
    }
    return rotation;
}

// Writes count values of a channel at dest[first ...]: the source's, passed
// through convert, or fill when the source lacks the channel.
template<class T, class Convert>
void CombineChannel(StrideIterator<T> dest, uint32_t first, StrideIterator<T> source, uint32_t count, const T& fill,
                    Convert convert)
{
    // The fill bypasses convert, so callers pass a value that already suits the destination.
    for (uint32_t v = 0; v < count; ++v)
        dest[first + v] = source.IsNull() ? fill : convert(source[v]);
}

template<class T>
T Unchanged(const T& value)
{
    return value;
}
} // namespace

// Instances without a mesh are skipped and take no submesh: three instances with a null mesh in
// the middle give two submeshes, or one when merging. A refusal logs an error and returns before
// the vertices, indices or submeshes of dest are touched; only its skin caches are empty by then,
// and those are rebuilt on first use.
void CombineMeshes(const dynamic_array<CombineInstance>& instances, Mesh& dest, bool mergeSubMeshes, bool useMatrices)
{
    dest.ClearSkinCache();

    uint32_t channels = 0;
    bool skinned = false;
    size_t bindPoseTotal = 0;
    size_t vertexTotal = 0;
    int meshCount = 0;
    bool allStrips = true;
    size_t stripTotal = 0;
    for (const CombineInstance& instance : instances)
    {
        const Mesh* mesh = instance.mesh;
        if (mesh == nullptr)
            continue;
        // dest is cleared before the inputs are copied, so as an input it would lose its own data.
        if (mesh == &dest)
        {
            ErrorString("Output mesh can't be the same as one of the input meshes!");
            return;
        }
        channels |= mesh->GetAvailableChannels();
        // Poses count only for a mesh that has a skin too. The copy loop follows the same rule,
        // and it must, because m_BindPose is sized from this total and left uninitialised.
        if (!mesh->GetSkin().empty() && !mesh->GetBindposes().empty())
        {
            skinned = true;
            bindPoseTotal += mesh->GetBindposes().size();
        }
        vertexTotal += mesh->GetVertexCount();
        ++meshCount;
        // Once a list submesh is found the strip total no longer matters, and the second pass
        // checks every submesh index again from the start.
        if (!allStrips)
            continue;
        if (instance.subMeshIndex < 0 || instance.subMeshIndex >= mesh->GetSubMeshCount())
        {
            ErrorString(FormatString("Submesh index out of range: %d!", instance.subMeshIndex));
            return;
        }
        const SubMesh& subMesh = mesh->GetSubMesh(instance.subMeshIndex);
        // Joining a strip to the previous ones takes 2 extra indices, or 3 when the count so far
        // is odd. This has to match what the copy loop writes: strips of 5 and 4 indices need 5 +
        // 3 + 4 = 12.
        if (!subMesh.isTriStrip)
            allStrips = false;
        else if (subMesh.indexCount != 0)
            stripTotal += (stripTotal == 0 ? 0 : (stripTotal & 1) ? 3 : 2) + subMesh.indexCount;
    }
    // Past this limit a shifted index would no longer fit and the casts to uint16_t below would
    // wrap.
    if (vertexTotal > kMaxCombinedVertices)
    {
        ErrorString(FormatString("Combining meshes of %u vertices in all: 16-bit indices reach %u; nothing is combined",
                                 (unsigned)vertexTotal, (unsigned)kMaxCombinedVertices));
        return;
    }

    // Strips become lists when the submeshes are not all strips.
    std::vector<dynamic_array<uint32_t>> lists(allStrips ? 0 : instances.size(), dynamic_array<uint32_t>(kMemGeometryTemp));
    // Strips are converted ahead of the copy because the index buffer is sized once, from the
    // exact total.
    size_t listTotal = 0;
    for (size_t i = 0; !allStrips && i < instances.size(); ++i)
    {
        const Mesh* mesh = instances[i].mesh;
        if (mesh == nullptr)
            continue;
        if (instances[i].subMeshIndex < 0 || instances[i].subMeshIndex >= mesh->GetSubMeshCount())
        {
            ErrorString("Submesh index out of range!");
            return;
        }
        const SubMesh& subMesh = mesh->GetSubMesh(instances[i].subMeshIndex);
        if (subMesh.isTriStrip)
        {
            mesh->GetSubMeshTriangles(lists[i], instances[i].subMeshIndex);
            listTotal += lists[i].size();
        }
        else
        {
            listTotal += subMesh.indexCount;
        }
    }

    // All the checks of this function are done; from here on dest is rewritten.
    dest.Clear(true);
    dest.m_SubMeshes.clear();
    dest.m_SubMeshes.resize_filled(mergeSubMeshes ? 1 : (size_t)meshCount, SubMesh());
    dest.ResizeVertices((uint32_t)vertexTotal, channels);
    const size_t indexTotal = allStrips ? stripTotal : listTotal;
    if (mergeSubMeshes)
    {
        SubMesh& merged = dest.m_SubMeshes[0];
        // The vertex count, and the triangle count of a strip, are filled in after the loop.
        merged.indexCount = (uint32_t)indexTotal;
        merged.isTriStrip = allStrips ? 1 : 0;
        if (!allStrips)
            merged.triangleCount = (uint32_t)(listTotal / 3);
    }
    dest.m_IndexBuffer.resize_uninitialized(indexTotal * 2);
    if (skinned)
    {
        // Vertices from meshes without a skin keep the default influence set here, while every
        // bind pose slot is written by the loop.
        dest.m_Skin.resize_filled(vertexTotal, BoneInfluence());
        dest.m_BindPose.resize_uninitialized(bindPoseTotal);
    }

    const VertexData& out = dest.m_VertexData;
    uint32_t base = 0;
    size_t bindPoseBase = 0;
    size_t written = 0;
    int subMeshSlot = 0;
    // Taken after the resize, since resizing m_IndexBuffer again could move its storage. The loop
    // writes exactly indexTotal entries through it.
    uint16_t* indicesOut = (uint16_t*)dest.m_IndexBuffer.data();
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const Mesh* mesh = instances[i].mesh;
        if (mesh == nullptr)
            continue;
        const VertexData& in = mesh->GetVertexData();
        const uint32_t count = in.GetVertexCount();
        const Matrix4x4f& transform = instances[i].transform;
        const Matrix4x4f rotation = RotationOnly(transform);

        if (channels & kShaderChannelMaskVertex)
        {
            StrideIterator<Vector3f> from = in.GetPositions(), to = out.GetPositions();
            // A mesh without positions contributes zeros, which are not moved by its transform.
            if (from.IsNull())
                CombineChannel(to, base, from, count, Vector3f(0.0f, 0.0f, 0.0f), Unchanged<Vector3f>);
            else if (useMatrices)
                TransformPoints3x4(transform, &*from, from.GetStride(), &to[base], to.GetStride(), count);
            else
                CombineChannel(to, base, from, count, Vector3f(), Unchanged<Vector3f>);
        }
        if (channels & kShaderChannelMaskNormal)
        {
            auto rotate = [&](const Vector3f& n) { return useMatrices ? rotation.MultiplyVector3(n) : n; };
            CombineChannel(out.GetNormals(), base, in.GetNormals(), count, Vector3f(0.0f, 1.0f, 0.0f), rotate);
        }
        if (channels & kShaderChannelMaskTangent)
        {
            auto rotate = [&](const Vector4f& t) {
                if (!useMatrices)
                    return t;
                // Only the direction is rotated; w holds the sign of the bitangent and passes
                // through.
                Vector3f xyz = rotation.MultiplyVector3(Vector3f(t.x, t.y, t.z));
                return Vector4f(xyz.x, xyz.y, xyz.z, t.w);
            };
            CombineChannel(out.GetTangents(), base, in.GetTangents(), count, Vector4f(1.0f, 0.0f, 0.0f, 1.0f), rotate);
        }
        for (int set = 0; set < 2; ++set)
            if (channels & (kShaderChannelMaskTexCoord0 << set))
                CombineChannel(out.GetUVs(set), base, in.GetUVs(set), count, Vector2f(0.0f, 0.0f), Unchanged<Vector2f>);
        if (channels & kShaderChannelMaskColor)
        {
            // Colour bytes are converted only when the two meshes store them in different orders.
            // The white fill is the same in both.
            const bool sameOrder = mesh->AreColorsInDeviceOrder() == dest.AreColorsInDeviceOrder();
            auto reorder = [&](const ColorRGBA32& c) {
                return sameOrder ? c : mesh->AreColorsInDeviceOrder() ? FromDeviceColorOrder(c) : ToDeviceColorOrder(c);
            };
            CombineChannel(out.GetColors(), base, in.GetColors(), count, ColorRGBA32(255, 255, 255, 255), reorder);
        }

        if (skinned)
        {
            const dynamic_array<BoneInfluence>& skin = mesh->GetSkin();
            for (uint32_t v = 0; v < count && v < skin.size(); ++v)
            {
                BoneInfluence& influence = dest.m_Skin[base + v];
                influence = skin[v];
                // Bone indices refer to the mesh's own poses, so they move by the poses already
                // copied: bone 2 of a mesh whose poses start at 10 becomes 12.
                for (int32_t& bone : influence.boneIndex)
                    bone += (int32_t)bindPoseBase;
            }
            // Poses of a mesh without a skin are left out, as they were in the total.
            if (!skin.empty())
            {
                const dynamic_array<Matrix4x4f>& poses = mesh->GetBindposes();
                for (size_t p = 0; p < poses.size(); ++p)
                    dest.m_BindPose[bindPoseBase + p] = poses[p];
                bindPoseBase += poses.size();
            }
        }

        const SubMesh& source = mesh->GetSubMesh(instances[i].subMeshIndex);
        const uint16_t* sourceIndices = mesh->GetSubMeshIndices(instances[i].subMeshIndex);
        // The slot advances only for instances with a mesh, which is how the submesh list was
        // sized.
        SubMesh* own = mergeSubMeshes ? nullptr : &dest.m_SubMeshes[subMeshSlot++];
        if (allStrips)
        {
            const uint32_t n = source.indexCount;
            // Repeating the last old and the first new index joins two strips through triangles of
            // no area. An empty strip adds no join, so sourceIndices[0] is read only when it
            // exists.
            if (n != 0 && written != 0)
            {
                const uint16_t last = indicesOut[written - 1];
                const uint16_t first = (uint16_t)(base + sourceIndices[0]);
                indicesOut[written++] = last;
                indicesOut[written++] = first;
                // The new strip must begin at an even position or its winding would flip. After 5
                // indices ending in 4, a strip starting with 9 gets 4, 9, 9 at positions 5 to 7
                // and begins at 8.
                if ((written - 2) & 1)
                    indicesOut[written++] = first;
            }
            if (own != nullptr)
            {
                // Taken after the join, so a separate submesh starts at its own first index and
                // leaves the joining indices out.
                own->firstByte = (uint32_t)(written * 2);
                own->indexCount = n;
                own->isTriStrip = 1;
                own->triangleCount = (uint32_t)CountTrianglesInStrip(sourceIndices, (int)n);
                // The range covers the whole source mesh, not just the vertices this submesh uses.
                own->firstVertex = base;
                own->vertexCount = count;
            }
            for (uint32_t k = 0; k < n; ++k)
                indicesOut[written++] = (uint16_t)(base + sourceIndices[k]);
        }
        else
        {
            // Only strips have an entry in lists; list submeshes are read straight from the
            // source's index buffer.
            const bool converted = source.isTriStrip != 0;
            const uint32_t n = converted ? (uint32_t)lists[i].size() : source.indexCount;
            if (own != nullptr)
            {
                own->firstByte = (uint32_t)(written * 2);
                own->indexCount = n;
                own->isTriStrip = 0;
                own->triangleCount = n / 3;
                own->firstVertex = base;
                own->vertexCount = count;
            }
            for (uint32_t k = 0; k < n; ++k)
                indicesOut[written++] = (uint16_t)(base + (converted ? lists[i][k] : sourceIndices[k]));
        }
        // Moves on by the whole mesh even if the submesh uses few of its vertices, since all of
        // them were copied.
        base += count;
    }

    if (mergeSubMeshes)
    {
        SubMesh& merged = dest.m_SubMeshes[0];
        merged.vertexCount = (uint32_t)vertexTotal;
        // The strip can be counted only now that it is written, joins included.
        if (allStrips)
            merged.triangleCount = (uint32_t)CountTrianglesInStrip(indicesOut, (int)written);
    }
    lists.clear();
    // The skin was written directly into m_Skin, so caches derived from it must go.
    dest.ClearSkinCache();
    // The users are told only once vertices, skin and indices are complete. The bounds come last
    // because they are computed from the new positions and indices.
    dest.MarkChannelsChanged(dest.GetAvailableChannels(), true);
    dest.RecalculateBounds();
}

void CombineMeshVertices(const dynamic_array<StaticBatchMeshInstance>& instances, const std::string& name, Mesh& dest)
{
    // Scale 1 and offset 0, which leaves texture coordinates as they are.
    const Vector4f kNoTiling(1.0f, 1.0f, 0.0f, 0.0f);
    size_t vertexTotal = 0;
    uint32_t channels = kShaderChannelMaskVertex;
    for (const StaticBatchMeshInstance& instance : instances)
    {
        if (instance.mesh == nullptr)
            continue;
        vertexTotal += instance.mesh->GetVertexCount();
        const uint32_t available = instance.mesh->GetAvailableChannels();
        channels |= available & (kShaderChannelMaskNormal | kShaderChannelMaskTangent | kShaderChannelMaskTexCoord0 |
                                 kShaderChannelMaskColor | kShaderChannelMaskTexCoord1);
        // A lightmap tiling needs uv1 to hold its result, even when no input has that channel.
        if (instance.lightmapTilingOffset != kNoTiling)
            channels |= kShaderChannelMaskTexCoord1;
    }
    // One vertex fewer than CombineMeshes allows, because SetVertices refuses 65536 positions.
    if (vertexTotal > Mesh::kMaxVertexCount)
    {
        ErrorString(FormatString("Combining meshes of %u vertices in all: a mesh holds at most %u; nothing is combined",
                                 (unsigned)vertexTotal, (unsigned)Mesh::kMaxVertexCount));
        return;
    }

    // An array of length 0 also marks its channel as absent; the empty() tests below rely on that.
    dynamic_array<Vector3f> positions(vertexTotal, kMemGeometryTemp);
    dynamic_array<Vector3f> normals((channels & kShaderChannelMaskNormal) ? vertexTotal : 0, kMemGeometryTemp);
    dynamic_array<Vector4f> tangents((channels & kShaderChannelMaskTangent) ? vertexTotal : 0, kMemGeometryTemp);
    dynamic_array<Vector2f> uv0((channels & kShaderChannelMaskTexCoord0) ? vertexTotal : 0, kMemGeometryTemp);
    dynamic_array<Vector2f> uv1((channels & kShaderChannelMaskTexCoord1) ? vertexTotal : 0, kMemGeometryTemp);
    dynamic_array<ColorRGBA32> colors((channels & kShaderChannelMaskColor) ? vertexTotal : 0, kMemGeometryTemp);

    uint32_t base = 0;
    for (const StaticBatchMeshInstance& instance : instances)
    {
        if (instance.mesh == nullptr)
            continue;
        const VertexData& in = instance.mesh->GetVertexData();
        const uint32_t count = in.GetVertexCount();
        const Matrix4x4f& transform = instance.transform;
        Matrix4x4f normalMatrix = Matrix4x4f::identity;
        if (channels & (kShaderChannelMaskNormal | kShaderChannelMaskTangent))
        {
            // Normals need the inverse transpose to stay perpendicular to a surface scaled
            // unevenly. With x scaled by 2, the normal (1, 1, 0) becomes (0.5, 1, 0) before it is
            // normalised.
            Matrix4x4f::InvertAffine(transform, normalMatrix);
            normalMatrix.Transpose();
        }

        StrideIterator<Vector3f> from = in.GetPositions();
        for (uint32_t v = 0; v < count; ++v)
            positions[base + v] = from.IsNull() ? Vector3f(0.0f, 0.0f, 0.0f) : transform.MultiplyPoint3(from[v]);
        if (!normals.empty())
        {
            StrideIterator<Vector3f> source = in.GetNormals();
            for (uint32_t v = 0; v < count; ++v)
                normals[base + v] = source.IsNull() ? Vector3f(0.0f, 1.0f, 0.0f)
                                                    : NormalizeSafe(normalMatrix.MultiplyVector3(source[v]));
        }
        if (!tangents.empty())
        {
            StrideIterator<Vector4f> source = in.GetTangents();
            for (uint32_t v = 0; v < count; ++v)
            {
                if (source.IsNull())
                {
                    tangents[base + v] = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
                    continue;
                }
                const Vector4f t = source[v];
                Vector3f xyz = NormalizeSafe(normalMatrix.MultiplyVector3(Vector3f(t.x, t.y, t.z)));
                tangents[base + v] = Vector4f(xyz.x, xyz.y, xyz.z, t.w);
            }
        }
        if (!uv0.empty())
        {
            StrideIterator<Vector2f> source = in.GetUVs(0);
            for (uint32_t v = 0; v < count; ++v)
                uv0[base + v] = source.IsNull() ? Vector2f(0.0f, 0.0f) : source[v];
        }
        if (!uv1.empty())
        {
            // A mesh without uv1 uses its uv0 as the lightmap coordinates, and zeros when it has
            // neither.
            StrideIterator<Vector2f> source = in.HasChannel(kShaderChannelTexCoord1) ? in.GetUVs(1) : in.GetUVs(0);
            const Vector4f& tiling = instance.lightmapTilingOffset;
            const bool tiled = tiling != kNoTiling;
            for (uint32_t v = 0; v < count; ++v)
            {
                Vector2f uv = source.IsNull() ? Vector2f(0.0f, 0.0f) : source[v];
                // x and y scale, z and w shift: with tiling (0.5, 0.5, 0.25, 0) the coordinate (1,
                // 1) becomes (0.75, 0.5).
                uv1[base + v] = tiled ? Vector2f(uv.x * tiling.x + tiling.z, uv.y * tiling.y + tiling.w) : uv;
            }
        }
        if (!colors.empty())
        {
            StrideIterator<ColorRGBA32> source = in.GetColors();
            for (uint32_t v = 0; v < count; ++v)
                colors[base + v] = source.IsNull() ? ColorRGBA32(255, 255, 255, 255) : source[v];
        }
        base += count;
    }

    const uint32_t n = (uint32_t)vertexTotal;
    // Clearing first drops the old indices, which could otherwise make SetVertices refuse a
    // smaller count. The resize then fixes the count that the other setters require.
    dest.Clear(true);
    dest.ResizeVertices(n, channels);
    dest.SetName(name.c_str());
    dest.SetVertices(positions.data(), n);
    // An absent channel is passed as null with count 0, which the setters ignore.
    dest.SetNormals(normals.empty() ? nullptr : normals.data(), normals.empty() ? 0 : n);
    dest.SetTangents(tangents.empty() ? nullptr : tangents.data(), tangents.empty() ? 0 : n);
    dest.SetColors(colors.empty() ? nullptr : colors.data(), colors.empty() ? 0 : n);
    dest.SetUV(0, uv0.empty() ? nullptr : uv0.data(), uv0.empty() ? 0 : n);
    dest.SetUV(1, uv1.empty() ? nullptr : uv1.data(), uv1.empty() ? 0 : n);
    dest.SetSubMeshCount(0);
}

// Submesh i of dest belongs to instance i. An instance without a mesh keeps its place and gets no
// indices, unlike in CombineMeshes, so callers can address submeshes by instance number.
void CombineMeshIndices(const dynamic_array<StaticBatchSubMeshInstance>& instances, bool useStrips, Mesh& dest)
{
    bool allStrips = useStrips;
    uint32_t maxCount = 0;
    for (const StaticBatchSubMeshInstance& instance : instances)
    {
        if (instance.mesh == nullptr)
            continue;
        if (instance.subMeshIndex < 0 || instance.subMeshIndex >= instance.mesh->GetSubMeshCount())
        {
            ErrorString("Submesh index out of range!");
            return;
        }
        // A single list submesh turns the whole batch into lists.
        allStrips = allStrips && instance.mesh->GetSubMesh(instance.subMeshIndex).isTriStrip != 0;
    }
    for (const StaticBatchSubMeshInstance& instance : instances)
    {
        if (instance.mesh == nullptr)
            continue;
        const SubMesh& subMesh = instance.mesh->GetSubMesh(instance.subMeshIndex);
        uint32_t count = subMesh.indexCount;
        // A strip of n indices gives at most n - 2 triangles, so 5 indices need room for 9.
        if (subMesh.isTriStrip && !allStrips)
            count = subMesh.indexCount >= 3 ? (subMesh.indexCount - 2) * 3 : 0;
        maxCount = count > maxCount ? count : maxCount;
    }
    // The extra element is for the index that an inverted strip gains. One buffer, sized for the
    // largest submesh, serves all instances.
    dynamic_array<uint16_t> scratch((size_t)maxCount + 1, kMemGeometryTemp);
    dynamic_array<uint32_t> indices(kMemGeometryTemp);

    dest.SetSubMeshCount((int)instances.size());
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const StaticBatchSubMeshInstance& instance = instances[i];
        if (instance.mesh == nullptr)
            continue;
        // Strip indices are taken raw, while GetSubMeshTriangles gives plain triangles for both
        // kinds of submesh.
        if (allStrips)
            instance.mesh->GetSubMeshStripIndices(indices, instance.subMeshIndex);
        else
            instance.mesh->GetSubMeshTriangles(indices, instance.subMeshIndex);
        const uint16_t offset = (uint16_t)instance.vertexOffset;
        uint32_t count = (uint32_t)indices.size();
        uint16_t* out = scratch.data();
        // The count test protects indices[0]; an empty strip falls through to the next branch,
        // which then copies nothing.
        if (instance.invertWinding && allStrips && count != 0)
        {
            // One extra index flips the winding of every triangle of a strip.
            *out++ = (uint16_t)(offset + indices[0]);
            for (uint32_t k = 0; k < count; ++k)
                *out++ = (uint16_t)(offset + indices[k]);
            // The strip a b c d is now a a b c d: the first triangle has no area and each later
            // one moves by one position, which swaps its winding.
            ++count;
        }
        else if (instance.invertWinding)
        {
            // Reading a list backwards reverses the corners of each triangle, and the order of the
            // triangles with them: 0 1 2 3 4 5 becomes 5 4 3 2 1 0.
            for (uint32_t k = 0; k < count; ++k)
                *out++ = (uint16_t)(offset + indices[count - 1 - k]);
        }
        else
        {
            for (uint32_t k = 0; k < count; ++k)
                *out++ = (uint16_t)(offset + indices[k]);
        }
        // Indices are checked against dest's vertex count, so its vertices must be in place by
        // now. Without kIndicesRebuildCollision, cooked collision data is kept.
        dest.ReplaceSubMeshIndices(scratch.data(), count, (int)i,
                                   kIndicesAre16Bit | (allStrips ? kIndicesAreStrip : 0));
    }
}
