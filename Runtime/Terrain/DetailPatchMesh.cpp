// The mesh of one detail patch and render mode: each cell's instances at the
// requested density, scattered by a generator seeded per cell, set on the
// terrain, sized and coloured by noise.

#include "Runtime/Terrain/DetailDatabase.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/BoundsMinMax.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Terrain/TerrainData.h"

#include <algorithm>
#include <cmath>

namespace
{
// The 8 x 8 ordered-dither table: lower densities thin the cells in a
// stable pattern.
const uint8_t kDither[64] = {
    1,  49, 13, 61, 4,  52, 16, 64, 33, 17, 45, 29, 36, 20, 48, 32, 9,  57, 5,  53, 12, 60,
    8,  56, 41, 25, 37, 21, 44, 28, 40, 24, 3,  51, 15, 63, 2,  50, 14, 62, 35, 19, 47, 31,
    34, 18, 46, 30, 11, 59, 7,  55, 10, 58, 6,  54, 43, 27, 39, 23, 42, 26, 38, 22,
};

// Densities past [0, 1] (or NaN) would give more instances than stored.
float ClampDensity(float density)
{
    return density > 0.0f ? std::min(density, 1.0f) : 0.0f;
}

int DitheredCount(int count, float density, int x, int y)
{
    return (int)(count * density + (kDither[(x & 7) * 8 + (y & 7)] - 0.5f) * 0.015625f);
}

float UniformValue(Rand& random)
{
    return (float)(random.Get() & 0x7FFFFF) * 1.1920930e-7f;
}

bool IndexesEveryVertex(const DetailPrototype& prototype)
{
    std::vector<bool> seen(prototype.vertices.size(), false);
    for (uint16_t index : prototype.triangles)
        if (index < seen.size())
            seen[index] = true;
    return std::find(seen.begin(), seen.end(), false) == seen.end();
}

bool HasNoZeroOrNonFinite(const BoundsMinMax& bounds)
{
    for (int i = 0; i < 3; ++i)
        for (float value : {bounds.m_Min[i], bounds.m_Max[i]})
            if (value == 0.0f || !std::isfinite(value))
                return false;
    return true;
}

// AxisAngleToQuaternion about +y, then SetTRS with that rotation, the scale
// and the root, in the same arithmetic (so the same bits), inlined for the
// instance loop: the calls cost about 15% of a grass patch mesh
// (TerrainDataBench DetailGrassPatch).
Matrix4x4f InstanceMatrix(float angle, const Vector3f& scale, const Vector3f& root, Quaternionf& q)
{
    const float halfAngle = angle * 0.5f;
    const float s = std::sin(halfAngle);
    q = Quaternionf(0.0f * s, 1.0f * s, 0.0f * s, std::cos(halfAngle));
    const float x2 = q.x * q.x, y2 = q.y * q.y, z2 = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4f m;
    m.Get(0, 0) = (1.0f - 2.0f * (y2 + z2)) * scale.x;
    m.Get(1, 0) = (2.0f * (xy + wz)) * scale.x;
    m.Get(2, 0) = (2.0f * (xz - wy)) * scale.x;
    m.Get(0, 1) = (2.0f * (xy - wz)) * scale.y;
    m.Get(1, 1) = (1.0f - 2.0f * (x2 + z2)) * scale.y;
    m.Get(2, 1) = (2.0f * (yz + wx)) * scale.y;
    m.Get(0, 2) = (2.0f * (xz + wy)) * scale.z;
    m.Get(1, 2) = (2.0f * (yz - wx)) * scale.z;
    m.Get(2, 2) = (1.0f - 2.0f * (x2 + y2)) * scale.z;
    m.Get(3, 0) = m.Get(3, 1) = m.Get(3, 2) = 0.0f;
    m.Get(0, 3) = root.x;
    m.Get(1, 3) = root.y;
    m.Get(2, 3) = root.z;
    m.Get(3, 3) = 1.0f;
    return m;
}

ColorRGBA32 MultiplyBytes(const ColorRGBA32& a, const ColorRGBA32& b)
{
    return ColorRGBA32((uint8_t)(a.r * b.r / 255), (uint8_t)(a.g * b.g / 255), (uint8_t)(a.b * b.b / 255),
                       (uint8_t)(a.a * b.a / 255));
}
} // namespace

const DetailPrototype* DetailDatabase::ContributingPrototype(int prototypeIndex, int renderMode) const
{
    // A stored layer index past the list names no prototype.
    if (prototypeIndex < 0 || prototypeIndex >= (int)m_DetailPrototypes.size())
        return nullptr;
    const DetailPrototype& prototype = m_DetailPrototypes[prototypeIndex];
    if (prototype.renderMode != renderMode || prototype.vertices.empty())
        return nullptr;
    // Billboards have four corner offsets only; a lit mesh rotates its own
    // normals, which a grass quad does not have.
    if (renderMode == kDetailBillboard && prototype.vertices.size() > 4)
        return nullptr;
    if (renderMode == kDetailMeshLit && (prototype.usePrototypeMesh == 0 || prototype.normals.size() != prototype.vertices.size()))
        return nullptr;
    if (prototype.uvs.size() != prototype.vertices.size() || prototype.colors.size() != prototype.vertices.size())
        return nullptr;
    return &prototype;
}

void DetailDatabase::ComputeVertexAndTriangleCount(const DetailPatch& patch, int renderMode, float density,
                                                   int* vertexCount, int* indexCount) const
{
    density = ClampDensity(density);
    const int S = m_PatchSamples;
    uint32_t vertices = 0, indices = 0;
    for (size_t layer = 0; layer < patch.layerIndices.size(); ++layer)
    {
        const DetailPrototype* prototype = ContributingPrototype(patch.layerIndices[layer], renderMode);
        if (prototype == nullptr)
            continue;
        const uint8_t* counts = &patch.numberOfObjects[layer * S * S];
        uint32_t c = 0;
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x)
                if (counts[y * S + x] != 0)
                    c += (uint32_t)std::max(DitheredCount(counts[y * S + x], density, x, y), 0);
        const uint32_t pv = (uint32_t)prototype->vertices.size();
        c = std::min(c, (kDetailMaxPatchVertices - vertices) / pv);
        vertices += c * pv;
        indices += c * (uint32_t)prototype->triangles.size();
    }
    *vertexCount = (int)vertices;
    *indexCount = (int)indices;
}

Mesh* DetailDatabase::CreatePatchMesh(int px, int py, const Vector3f& size, int, int renderMode, float density)
{
    if (px < 0 || py < 0 || px >= m_PatchCount || py >= m_PatchCount)
        return nullptr;
    density = ClampDensity(density);
    const DetailPatch& patch = m_Patches[px + py * m_PatchCount];
    int vertexCount = 0, indexCount = 0;
    ComputeVertexAndTriangleCount(patch, renderMode, density, &vertexCount, &indexCount);
    if (vertexCount == 0 || indexCount == 0)
        return nullptr;

    // Written straight into the mesh's vertices, cut to what was written.
    const bool billboard = renderMode == kDetailBillboard;
    const uint32_t channels = billboard ? kShaderChannelMaskAll : (kShaderChannelMaskAll & ~kShaderChannelMaskTangent);
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->PostLoad(4);
    mesh->SetHideFlags(13);
    mesh->Clear(true);
    mesh->ResizeVertices((uint32_t)vertexCount, channels);
    const VertexData& data = mesh->GetVertexData();
    StrideIterator<Vector3f> positions = data.GetPositions(), normals = data.GetNormals();
    StrideIterator<ColorRGBA32> colors = data.GetColors();
    StrideIterator<Vector2f> uvs = data.GetUVs(0), uvs2 = data.GetUVs(1);
    StrideIterator<Vector4f> tangents = data.GetTangents();
    dynamic_array<uint16_t> indices(kMemTerrainTemp);
    indices.resize_uninitialized(indexCount);

    const Heightmap& heightmap = m_Owner.GetHeightmap();
    const int P = m_PatchCount, S = m_PatchSamples;
    const float step = 1.0f / (S * P);
    // Instances of neighbouring cells share their grid points' normals.
    HeightmapNormalCache normalCache(heightmap, (float)px / P, (float)py / P, (float)(px + 1) / P, (float)(py + 1) / P);
    uint32_t V = 0, I = 0;
    float maxHalfWidth = 0.0f, maxHeight = 0.0f;
    // Gathered as the positions are written, in vertex order as the mesh
    // would gather them.
    BoundsMinMax bounds;
    bool everyVertexIndexed = true;
    for (size_t layer = 0; layer < patch.layerIndices.size(); ++layer)
    {
        const DetailPrototype* prototype = ContributingPrototype(patch.layerIndices[layer], renderMode);
        if (prototype == nullptr)
            continue;
        const uint32_t pv = (uint32_t)prototype->vertices.size(), pt = (uint32_t)prototype->triangles.size();
        everyVertexIndexed = everyVertexIndexed && IndexesEveryVertex(*prototype);
        for (int y = 0; y < S; ++y)
        {
            for (int x = 0; x < S; ++x)
            {
                const size_t k = layer * S * S + (size_t)y * S + x;
                int n = patch.numberOfObjects[k];
                if (n == 0)
                    continue;
                const float baseU = (float)px / P + (float)x / (S * P);
                const float baseV = (float)py / P + (float)y / (S * P);
                // The same sequence every time the patch is rebuilt.
                m_Random.SetSeed((uint32_t)(k + 1013 * (size_t)(P * px + py)));
                n = std::min<int>(n, (int)((kDetailMaxPatchVertices - V) / pv));
                const int instances = DitheredCount(n, density, x, y);
                for (int instance = 0; instance < instances; ++instance)
                {
                    // The counts above bound what is written; never past them.
                    if (V + pv > (uint32_t)vertexCount || I + pt > (uint32_t)indexCount)
                        break;
                    const float first = UniformValue(m_Random);
                    const float second = UniformValue(m_Random);
                    const float u = baseU + first * step, v = baseV + second * step;
                    const Vector3f root(u * size.x, heightmap.GetInterpolatedHeight(u, v), v * size.z);
                    const float noise =
                        PerlinNoiseNormalized(root.x * prototype->noiseSpread, root.z * prototype->noiseSpread);
                    const ColorRGBA32 color(prototype->dryColor * (1.0f - noise) + prototype->healthyColor * noise);
                    for (uint32_t j = 0; j < pv; ++j)
                    {
                        uvs2[V + j] = Vector2f(u, v);
                        uvs[V + j] = prototype->uvs[j];
                        colors[V + j] = MultiplyBytes(prototype->colors[j], color);
                    }
                    if (billboard)
                    {
                        const float hw = prototype->minWidth * 0.5f + (prototype->maxWidth - prototype->minWidth) * 0.5f * noise;
                        const float h = prototype->minHeight + (prototype->maxHeight - prototype->minHeight) * noise;
                        maxHalfWidth = std::max(maxHalfWidth, hw);
                        maxHeight = std::max(maxHeight, h);
                        const Vector4f corners[4] = {Vector4f(-hw, 0.0f, 0.0f, 0.0f), Vector4f(-hw, h, 0.0f, 0.0f),
                                                     Vector4f(hw, h, 0.0f, 0.0f), Vector4f(hw, 0.0f, 0.0f, 0.0f)};
                        const Vector3f normal = heightmap.GetInterpolatedNormal(u, v, normalCache);
                        for (uint32_t j = 0; j < pv; ++j)
                        {
                            positions[V + j] = root;
                            tangents[V + j] = corners[j];
                            normals[V + j] = normal;
                        }
                        bounds.Encapsulate(root);
                    }
                    else
                    {
                        const float t = UniformValue(m_Random);
                        const float width = noise * prototype->maxWidth + (1.0f - noise) * prototype->minWidth;
                        const float height = noise * prototype->maxHeight + (1.0f - noise) * prototype->minHeight;
                        Quaternionf rotation;
                        const Matrix4x4f matrix =
                            InstanceMatrix(t * 6.2831855f, Vector3f(width, height, width), root, rotation);
                        const Vector3f terrainNormal =
                            renderMode == kDetailGrass ? heightmap.GetInterpolatedNormal(u, v, normalCache) : Vector3f();
                        for (uint32_t j = 0; j < pv; ++j)
                        {
                            const Vector3f position = matrix.MultiplyPoint3(prototype->vertices[j]);
                            positions[V + j] = position;
                            bounds.Encapsulate(position);
                            normals[V + j] = renderMode == kDetailGrass ? terrainNormal
                                                                         : RotateVector(rotation, prototype->normals[j]);
                        }
                    }
                    for (uint32_t j = 0; j < pt; ++j)
                        indices[I + j] = (uint16_t)(prototype->triangles[j] + V);
                    V += pv;
                    I += pt;
                }
            }
        }
    }
    if (V == 0 || I == 0)
    {
        Object::DestroyLocked(mesh);
        return nullptr;
    }
    if (V < (uint32_t)vertexCount)
        mesh->ResizeVertices(V, channels);
    // The submesh's bounds are the mesh's when it indexes every vertex;
    // only a zero at a corner could then differ, in its sign, with the
    // order the mesh would visit the indices in.
    if (everyVertexIndexed && HasNoZeroOrNonFinite(bounds))
    {
        mesh->SetBounds(bounds.ToAABB());
        mesh->ReplaceSubMeshIndices(indices.data(), I, 0, kIndicesAre16Bit | kIndicesUseWholeMeshRange);
        mesh->MarkChannelsChanged(mesh->GetAvailableChannels(), true);
    }
    else
    {
        mesh->ReplaceSubMeshIndices(indices.data(), I, 0, kIndicesAre16Bit | kIndicesUseWholeMeshRange);
        mesh->MarkChannelsChanged(mesh->GetAvailableChannels(), true);
        mesh->RecalculateBounds();
    }
    if (billboard)
    {
        // Grown so that every quad, standing on its root, fits.
        AABB bounds = mesh->GetBounds();
        const float m = std::max(maxHalfWidth, maxHeight);
        bounds.m_Extent.x += m;
        bounds.m_Extent.z += m;
        bounds.m_Extent.y += maxHeight / 2.0f;
        bounds.m_Center.y += maxHeight / 2.0f;
        mesh->SetBounds(bounds);
    }
    return mesh;
}
