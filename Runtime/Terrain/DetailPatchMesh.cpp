// The mesh of one detail patch and render mode: each cell's instances at the
// requested density, scattered by a generator seeded per cell, set on the
// terrain, sized and coloured by noise.

#include "Runtime/Terrain/DetailDatabase.h"

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Geometry/BoundsMinMax.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Terrain/TerrainData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <emmintrin.h>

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

// ColorRGBA32(dry * (1 - noise) + healthy * noise) as 16-bit lanes: each
// channel clamped to 0..1 (NaN to 0), times 255, plus 0.5, truncated.
__m128i InstanceColor(__m128 dry, __m128 healthy, float noise)
{
    const __m128 mixed = _mm_add_ps(_mm_mul_ps(dry, _mm_set1_ps(1.0f - noise)), _mm_mul_ps(healthy, _mm_set1_ps(noise)));
    const __m128 clamped = _mm_and_ps(_mm_cmpgt_ps(mixed, _mm_setzero_ps()), _mm_min_ps(mixed, _mm_set1_ps(1.0f)));
    const __m128i bytes = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(clamped, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
    return _mm_packs_epi32(bytes, bytes);
}

// A vertex colour times the instance's, a / 255 per byte as
// (a * 0x8081) >> 23, exact for every product of two bytes.
uint32_t MultiplyColor(const ColorRGBA32& vertex, __m128i instance)
{
    const __m128i bytes = _mm_unpacklo_epi8(_mm_cvtsi32_si128((int)vertex.AsUInt32()), _mm_setzero_si128());
    const __m128i product = _mm_mullo_epi16(bytes, instance);
    const __m128i quotient = _mm_srli_epi16(_mm_mulhi_epu16(product, _mm_set1_epi16((short)0x8081)), 7);
    return (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(quotient, quotient));
}

// A patch mesh's vertices: ResizeVertices without a layout interleaves
// every channel in one stream, so one stride steps all of them.
struct VertexLayout
{
    uint8_t* data;
    size_t stride, position, normal, color, uv0, uv1, tangent;

    explicit VertexLayout(const VertexData& vertices)
    {
        data = (uint8_t*)vertices.GetPositions().GetPointer();
        stride = (size_t)vertices.GetPositions().GetStride();
        position = 0;
        normal = Offset(vertices.GetNormals());
        color = Offset(vertices.GetColors());
        uv0 = Offset(vertices.GetUVs(0));
        uv1 = Offset(vertices.GetUVs(1));
        tangent = Offset(vertices.GetTangents());
    }
    template<class T>
    size_t Offset(const StrideIterator<T>& channel) const
    {
        return channel.IsNull() ? 0 : (size_t)((uint8_t*)channel.GetPointer() - data);
    }
};

template<class T>
void Put(uint8_t* vertex, size_t offset, const T& value)
{
    std::memcpy(vertex + offset, &value, sizeof(T));
}

void PutXYZ(uint8_t* vertex, size_t offset, __m128 value)
{
    _mm_storel_pi((__m64*)(vertex + offset), value);
    _mm_store_ss((float*)(vertex + offset + 8), _mm_movehl_ps(value, value));
}

// out[i] = run[i] + first, eight at a time.
void AddToIndices(const uint16_t* run, uint32_t count, uint16_t first, uint16_t* out)
{
    const __m128i add = _mm_set1_epi16((short)first);
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8)
        _mm_storeu_si128((__m128i*)(out + i), _mm_add_epi16(_mm_loadu_si128((const __m128i*)(run + i)), add));
    for (; i < count; ++i)
        out[i] = (uint16_t)(run[i] + first);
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
    dynamic_array<uint16_t> indices(kMemTerrainTemp);
    indices.resize_uninitialized(indexCount);

    const Heightmap& heightmap = m_Owner.GetHeightmap();
    const int P = m_PatchCount, S = m_PatchSamples;
    const float step = 1.0f / (S * P);
    // Instances of neighbouring cells share their grid points' normals.
    HeightmapNormalCache normalCache(heightmap, (float)px / P, (float)py / P, (float)(px + 1) / P, (float)(py + 1) / P);
    // One cell's instances (at most 255): their heights, noise and normals
    // are each found in one pass over the cell before its vertices are
    // written.
    const int kCellMax = 256;
    float cellU[kCellMax], cellV[kCellMax], cellT[kCellMax], cellHeight[kCellMax];
    float noiseX[kCellMax], noiseZ[kCellMax], cellNoise[kCellMax];
    Vector3f cellNormal[kCellMax];
    const int kIndexRunMax = 255 * 6;
    uint16_t indexRun[kIndexRunMax];
    const VertexLayout layout(data);
    uint32_t V = 0, I = 0;
    float maxHalfWidth = 0.0f, maxHeight = 0.0f;
    // Gathered as the positions are written, in vertex order as the mesh
    // would gather them.
    __m128 boundsMin = _mm_set1_ps(std::numeric_limits<float>::infinity());
    __m128 boundsMax = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    bool everyVertexIndexed = true;
    for (size_t layer = 0; layer < patch.layerIndices.size(); ++layer)
    {
        const DetailPrototype* prototype = ContributingPrototype(patch.layerIndices[layer], renderMode);
        if (prototype == nullptr)
            continue;
        const uint32_t pv = (uint32_t)prototype->vertices.size(), pt = (uint32_t)prototype->triangles.size();
        everyVertexIndexed = everyVertexIndexed && IndexesEveryVertex(*prototype);
        const bool terrainNormals = billboard || renderMode == kDetailGrass;
        // Copied out of the prototype: the vertex writes could otherwise
        // change them, as far as the compiler knows.
        const Vector3f* prototypeVertices = prototype->vertices.data();
        const Vector3f* prototypeNormals = prototype->normals.data();
        const Vector2f* prototypeUVs = prototype->uvs.data();
        const ColorRGBA32* prototypeColors = prototype->colors.data();
        const uint16_t* prototypeTriangles = prototype->triangles.data();
        const float noiseSpread = prototype->noiseSpread, sizeX = size.x, sizeZ = size.z;
        const float minWidth = prototype->minWidth, maxWidth = prototype->maxWidth;
        const float minTall = prototype->minHeight, maxTall = prototype->maxHeight;
        const __m128 dryColor = _mm_loadu_ps(&prototype->dryColor.r);
        const __m128 healthyColor = _mm_loadu_ps(&prototype->healthyColor.r);
        // A cell's indices are this run, built once per layer, plus the
        // cell's first vertex (16-bit sums wrap as the per-instance ones
        // do); prototypes too big for it write theirs an instance at a time.
        const int indexRunInstances = pt != 0 && pt <= (uint32_t)kIndexRunMax / 255 ? 255 : 0;
        for (int i = 0; i < indexRunInstances; ++i)
            for (uint32_t j = 0; j < pt; ++j)
                indexRun[i * pt + j] = (uint16_t)(prototypeTriangles[j] + i * pv);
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
                int instances = DitheredCount(n, density, x, y);
                // The counts above bound what is written; never past them.
                instances = std::min<int>(instances, (int)(((uint32_t)vertexCount - V) / pv));
                if (pt != 0)
                    instances = std::min<int>(instances, (int)(((uint32_t)indexCount - I) / pt));
                if (instances <= 0)
                    continue;
                const uint32_t cellFirstVertex = V, cellFirstIndex = I;
                Rand random = m_Random;
                for (int i = 0; i < instances; ++i)
                {
                    const float first = UniformValue(random);
                    const float second = UniformValue(random);
                    cellT[i] = billboard ? 0.0f : UniformValue(random);
                    cellU[i] = baseU + first * step;
                    cellV[i] = baseV + second * step;
                }
                m_Random = random;
                heightmap.GetInterpolatedHeights(cellU, cellV, instances, cellHeight);
                for (int i = 0; i < instances; ++i)
                {
                    noiseX[i] = cellU[i] * sizeX * noiseSpread;
                    noiseZ[i] = cellV[i] * sizeZ * noiseSpread;
                }
                PerlinNoiseNormalized(noiseX, noiseZ, instances, cellNoise);
                if (terrainNormals)
                    heightmap.GetInterpolatedNormals(cellU, cellV, instances, normalCache, cellNormal);
                for (int i = 0; i < instances; ++i)
                {
                    const float u = cellU[i], v = cellV[i], noise = cellNoise[i];
                    const Vector3f root(u * sizeX, cellHeight[i], v * sizeZ);
                    const Vector3f terrainNormal = terrainNormals ? cellNormal[i] : Vector3f();
                    const __m128i color = InstanceColor(dryColor, healthyColor, noise);
                    const Vector2f uv1(u, v);
                    uint8_t* vertex = layout.data + (size_t)V * layout.stride;
                    // What every mode writes of vertex j.
                    const auto putCommon = [&](uint32_t j) {
                        Put(vertex, layout.color, MultiplyColor(prototypeColors[j], color));
                        Put(vertex, layout.uv0, prototypeUVs[j]);
                        Put(vertex, layout.uv1, uv1);
                    };
                    if (billboard)
                    {
                        const float hw = minWidth * 0.5f + (maxWidth - minWidth) * 0.5f * noise;
                        const float h = minTall + (maxTall - minTall) * noise;
                        maxHalfWidth = std::max(maxHalfWidth, hw);
                        maxHeight = std::max(maxHeight, h);
                        const Vector4f corners[4] = {Vector4f(-hw, 0.0f, 0.0f, 0.0f), Vector4f(-hw, h, 0.0f, 0.0f),
                                                     Vector4f(hw, h, 0.0f, 0.0f), Vector4f(hw, 0.0f, 0.0f, 0.0f)};
                        for (uint32_t j = 0; j < pv; ++j, vertex += layout.stride)
                        {
                            Put(vertex, layout.position, root);
                            Put(vertex, layout.tangent, corners[j]);
                            Put(vertex, layout.normal, terrainNormal);
                            putCommon(j);
                        }
                        const __m128 rootVector = _mm_setr_ps(root.x, root.y, root.z, 0.0f);
                        boundsMin = _mm_min_ps(boundsMin, rootVector);
                        boundsMax = _mm_max_ps(boundsMax, rootVector);
                    }
                    else
                    {
                        const float width = noise * maxWidth + (1.0f - noise) * minWidth;
                        const float height = noise * maxTall + (1.0f - noise) * minTall;
                        Quaternionf rotation;
                        const Matrix4x4f matrix =
                            InstanceMatrix(cellT[i] * 6.2831855f, Vector3f(width, height, width), root, rotation);
                        // MultiplyPoint3 a column at a time, each lane the
                        // same products and sums in the same order; the
                        // bounds' Min and Max are minps and maxps.
                        const __m128 c0 = _mm_loadu_ps(&matrix.m_Data[0]), c1 = _mm_loadu_ps(&matrix.m_Data[4]);
                        const __m128 c2 = _mm_loadu_ps(&matrix.m_Data[8]), c3 = _mm_loadu_ps(&matrix.m_Data[12]);
                        const auto putPosition = [&](uint32_t j) {
                            const Vector3f& p = prototypeVertices[j];
                            const __m128 position =
                                _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, _mm_set1_ps(p.x)), _mm_mul_ps(c1, _mm_set1_ps(p.y))),
                                                      _mm_mul_ps(c2, _mm_set1_ps(p.z))),
                                           c3);
                            boundsMin = _mm_min_ps(boundsMin, position);
                            boundsMax = _mm_max_ps(boundsMax, position);
                            PutXYZ(vertex, layout.position, position);
                            putCommon(j);
                        };
                        if (renderMode == kDetailGrass)
                            for (uint32_t j = 0; j < pv; ++j, vertex += layout.stride)
                            {
                                putPosition(j);
                                Put(vertex, layout.normal, terrainNormal);
                            }
                        else
                            for (uint32_t j = 0; j < pv; ++j, vertex += layout.stride)
                            {
                                putPosition(j);
                                Put(vertex, layout.normal, RotateVector(rotation, prototypeNormals[j]));
                            }
                    }
                    if (indexRunInstances == 0)
                    {
                        uint16_t* out = indices.data() + I;
                        const uint16_t first = (uint16_t)V;
                        for (uint32_t j = 0; j < pt; ++j)
                            out[j] = (uint16_t)(prototypeTriangles[j] + first);
                    }
                    V += pv;
                    I += pt;
                }
                if (indexRunInstances != 0)
                    AddToIndices(indexRun, (uint32_t)instances * pt, (uint16_t)cellFirstVertex, indices.data() + cellFirstIndex);
            }
        }
    }
    if (V == 0 || I == 0)
    {
        Object::DestroyLocked(mesh);
        return nullptr;
    }
    BoundsMinMax bounds;
    float corners[2][4];
    _mm_storeu_ps(corners[0], boundsMin);
    _mm_storeu_ps(corners[1], boundsMax);
    bounds.m_Min = Vector3f(corners[0][0], corners[0][1], corners[0][2]);
    bounds.m_Max = Vector3f(corners[1][0], corners[1][1], corners[1][2]);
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
