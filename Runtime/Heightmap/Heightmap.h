#pragma once
// The height grid of a terrain, held by its terrain data. Heights are 16-bit
// samples 0..32766 (normalised height = value / 32766), sample (x, y) at
// element x * m_Height + y, on a square grid of (16 << m_Levels) + 1 samples.
// Over it a pyramid of 17 x 17-sample patches keeps an error and a height
// range per patch (level 0 finest, one shared index space), for the terrain
// renderer's level of detail. It fills patch meshes, owns the physics kit's
// height field and rebuilds the terrain colliders attached to it after every
// change. Heights and bounds are in the terrain's local space. Main thread.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/SerializeTransfer/SerializeTraits.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>
#include <xmmintrin.h>
#include <string>

class Collider;
class Mesh;
class PhysicsKitHeightField;
struct PhysicsKitHeightFieldDesc;

// The change flags a terrain data's users hear ("OnTerrainChanged").
enum TerrainChangedFlags
{
    kTerrainHeightmap = 1,
    kTerrainTreeInstances = 2,
    kTerrainDelayedHeightmapUpdate = 4,
    kTerrainPrototypesOrLoad = 8,
    kTerrainDetailLayer = 16,
    kTerrainWillBeDestroyed = 256,
};

// What the heightmap tells its terrain data (the terrain library implements it).
class HeightmapOwner
{
public:
    virtual void NotifyUsers(int flags) = 0;
    // The owner's name, for errors about stored data.
    virtual std::string GetOwnerName() const = 0;

protected:
    ~HeightmapOwner() {}
};

// A terrain's four neighbours, for normals across borders (the terrain
// renderer implements it). Each may answer null.
class HeightmapNeighbours
{
public:
    virtual const class Heightmap* GetLeft() const = 0;   // x-
    virtual const class Heightmap* GetRight() const = 0;  // x+
    virtual const class Heightmap* GetBottom() const = 0; // y-
    virtual const class Heightmap* GetTop() const = 0;    // y+
    // The neighbours of a neighbour, for corner samples; null for none.
    virtual const HeightmapNeighbours* GetNeighboursOf(const class Heightmap& heightmap) const = 0;

protected:
    ~HeightmapNeighbours() {}
};

// Sample normals remembered by grid point over a window of the grid, for
// many normal queries over a small area (a detail patch's instances). Each
// point of the window is sampled once, at its first use; points outside it
// are sampled at every use.
class HeightmapNormalCache
{
public:
    // The grid points under normalised [u0, u1] x [v0, v1] and their
    // neighbours on the far side; a window of more than kMaxPoints points
    // keeps nothing.
    HeightmapNormalCache(const class Heightmap& heightmap, float u0, float v0, float u1, float v1);
    static const int kMaxPoints = 1 << 16;
    // Null outside the window; *known tells whether it holds the normal yet.
    Vector3f* Find(int x, int y, uint8_t*& known)
    {
        const int i = x - m_X0, j = y - m_Y0;
        if (i < 0 || j < 0 || i >= m_Width || j >= m_Height)
            return nullptr;
        const size_t k = (size_t)j * m_Width + i;
        known = &m_Known[k];
        return &m_Normals[k];
    }
    // Whether the window holds grid points [x0, x1] x [y0, y1]; if so those
    // not known yet are sampled, and At reads them.
    bool Prepare(const class Heightmap& heightmap, int x0, int y0, int x1, int y1);
    const Vector3f& At(int x, int y) const { return m_Normals[(size_t)(y - m_Y0) * m_Width + (x - m_X0)]; }
    // Points a row apart in the window are this many elements apart.
    int RowLength() const { return m_Width; }

private:
    int m_X0, m_Y0, m_Width, m_Height;
    dynamic_array<Vector3f> m_Normals;
    dynamic_array<uint8_t> m_Known;
};

const int kHeightmapPatchSamples = 17;
const int kHeightmapPatchVertexCount = kHeightmapPatchSamples * kHeightmapPatchSamples;
const int kHeightmapMaxHeight = 32766;

class Heightmap
{
public:
    explicit Heightmap(HeightmapOwner* owner);
    virtual ~Heightmap();
    virtual void AwakeFromLoad() {}
    Heightmap(const Heightmap&) = delete;
    Heightmap& operator=(const Heightmap&) = delete;

    // --- Queries ------------------------------------------------------------
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetLevels() const { return m_Levels; }
    const Vector3f& GetScale() const { return m_Scale; }
    const dynamic_array<int16_t>& GetRawHeights() const { return m_Heights; }
    const dynamic_array<float>& GetPrecomputedError() const { return m_PrecomputedError; }
    const dynamic_array<float>& GetMinMaxPatchHeights() const { return m_MinMaxPatchHeights; }
    PPtr<PhysicMaterial> GetDefaultPhysicMaterial() const { return m_DefaultPhysicMaterial; }
    void SetDefaultPhysicMaterial(PPtr<PhysicMaterial> material) { m_DefaultPhysicMaterial = material; }

    // ((m_Width - 1) * scale.x, scale.y, (m_Height - 1) * scale.z).
    Vector3f GetSize() const;
    // World height of a sample; x and y clamped to the grid.
    float GetHeight(int x, int y) const
    {
        if (m_Heights.empty())
            return 0.0f;
        x = x < 0 ? 0 : (x > m_Width - 1 ? m_Width - 1 : x);
        y = y < 0 ? 0 : (y > m_Height - 1 ? m_Height - 1 : y);
        return m_Heights[(size_t)x * m_Height + y] * (m_Scale.y / kHeightmapMaxHeight);
    }
    // World height at normalised (u, v), over the cell's two triangles split
    // from (x, y) to (x + 1, y + 1); outside [0, 1] the border value.
    float GetInterpolatedHeight(float u, float v) const;
    // GetInterpolatedHeight of count points, the same bits: for many
    // queries at once (a detail patch's instances).
    void GetInterpolatedHeights(const float* u, const float* v, int count, float* out) const;
    // Normalised heights of a block, element (j, i) at j * width + i. The
    // block must lie inside the grid (unchecked).
    void GetHeights(int x, int y, int width, int height, float* out) const;
    Vector3f GetInterpolatedNormal(float u, float v) const;
    // The same normal, its sample normals kept in the cache.
    Vector3f GetInterpolatedNormal(float u, float v, HeightmapNormalCache& cache) const;
    // The same of count points.
    void GetInterpolatedNormals(const float* u, const float* v, int count, HeightmapNormalCache& cache,
                                Vector3f* out) const;
    // Slope in degrees; 0 on flat ground.
    float GetSteepness(float u, float v) const;
    // The grid size SetResolution makes of a request.
    static int GetAdjustedSize(int resolution);
    int GetPatchCount() const;
    int PatchIndex(int px, int py, int level) const;
    float PatchError(int px, int py, int level) const { return m_PrecomputedError[PatchIndex(px, py, level)]; }
    AABB PatchBounds(int px, int py, int level) const;
    // The kit material index of m_DefaultPhysicMaterial; 0 for none.
    int PhysicMaterialIndex() const;
    // The Sobel normal of a sample (grid integers, clamped reads).
    Vector3f SampleNormal(int x, int y) const;
    // The same with reads past the border taken from the neighbours.
    Vector3f SampleNormalAcrossBorders(int x, int y, const HeightmapNeighbours* neighbours) const;
    float HeightAcrossBorders(int x, int y, const HeightmapNeighbours* neighbours) const;
    // The 17 x 17 samples of a patch in world height units, i-major.
    void GetPatchSamples(int px, int py, int level, float* samples) const;
    static float BilinearPatchHeight(const float* samples, float s, float t);
    float MeasurePatchError(int px, int py, int level) const;

    // --- Changes ------------------------------------------------------------
    // A square grid of GetAdjustedSize(resolution), all heights 0, errors and
    // ranges 0; kit height field reloaded, colliders rebuilt, flag 1.
    void SetResolution(int resolution);
    // New scale from a world size; patch data, kit, colliders, flag 1.
    void SetSize(const Vector3f& size);
    // Writes normalised values (element j * width + i is sample (x + i,
    // y + j)), rounded and clamped to 0..32766. The block must lie inside the
    // grid (unchecked). delay leaves the touched patches' errors infinite
    // for ComputeDelayedLod and raises flag 4 instead of 1.
    void SetHeights(int x, int y, int width, int height, const float* values, bool delay);
    // Measures every patch whose error is infinite; their indices, finest
    // level first. No notice, no kit change.
    void ComputeDelayedLod(dynamic_array<int>& patches);
    void RefreshPatchLod(int x, int y, int width, int height, bool delay);
    void MeasurePatchHeightRange(int px, int py, int level);

    // Patch meshes: 289 vertices (position, normal, uv0) of the patch, its
    // bounds; then its index strip for an edge mask (PatchStripCache.h).
    void BuildPatchVertices(Mesh& mesh, int px, int py, int level, const HeightmapNeighbours* neighbours) const;
    void ApplyPatchStrip(Mesh& mesh, int mask) const;

    // --- Physics kit --------------------------------------------------------
    // Kit height field created or reloaded, then every collider rebuilt: the
    // terrain data's load completion.
    void FinishLoading();
    // The kit height field, made when missing; null when the kit refuses or
    // there is no SDK.
    PhysicsKitHeightField* AcquireKitHeightField();
    void ReleaseKitHeightField();
    PhysicsKitHeightField* GetKitHeightField() const { return m_KitHeightField; }
    void CreateKitHeightField();
    void ReloadKitHeightField();
    // Rebuilds each listed collider once (Collider::Create with no body); one
    // that gets no shape leaves the list.
    void RecreateColliders();
    void AddCollider(ListNode<Collider>& node) { m_Colliders.insert(m_Colliders.begin(), node); }
    void RemoveCollider(ListNode<Collider>& node) { node.RemoveFromList(); }
    List<Collider>& GetColliders() { return m_Colliders; }
    // Every listed collider cleaned up and unlinked: the heightmap is going.
    void CleanupColliders();

    // The 4-byte kit samples of a grid point.
    static uint32_t KitSample(int16_t height, int materialIndex);

    // --- Stored form --------------------------------------------------------
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "Heightmap"; }
    // After reading: sizes and array lengths that disagree make the flat
    // 33 x 33 grid (keeping m_Scale), with one error naming the owner.
    void CheckConsistency();

private:
    // The grid cell under normalised (u, v), truncated toward zero, and the
    // position inside it. Grid positions are first held within
    // +-kFarGridPosition (NaN goes to the top), so that far-off queries of
    // damaged data neither overflow the conversion to int nor the neighbour
    // indices after it; no real grid comes near that bound. The batched
    // queries hold their lanes the same way (HoldGridPositions).
    static constexpr float kFarGridPosition = 1e9f;
    struct GridCell
    {
        int x, y;
        float tx, ty;
    };
    static __m128 HoldGridPositions(__m128 f)
    {
        return _mm_max_ps(_mm_min_ps(f, _mm_set1_ps(kFarGridPosition)), _mm_set1_ps(-kFarGridPosition));
    }
    GridCell CellAt(float u, float v) const
    {
        const float fx = _mm_cvtss_f32(HoldGridPositions(_mm_set_ss(u * (m_Width - 1))));
        const float fy = _mm_cvtss_f32(HoldGridPositions(_mm_set_ss(v * (m_Height - 1))));
        GridCell cell;
        cell.x = (int)fx;
        cell.y = (int)fy;
        cell.tx = fx - cell.x;
        cell.ty = fy - cell.y;
        return cell;
    }
    template<class SampleFunction>
    Vector3f InterpolateNormal(float u, float v, SampleFunction sample) const;
    template<class SampleFunction>
    Vector3f InterpolateNormalInCell(const GridCell& cell, SampleFunction sample) const;
    // InterpolateNormalInCell over normals HeightmapNormalCache::Prepare made known.
    Vector3f InterpolatePreparedNormal(const GridCell& cell, const HeightmapNormalCache& cache) const;
    // GetInterpolatedHeight over heights read by read(x, y) (clamped
    // indices), already scaled.
    template<class ReadFunction>
    float InterpolateHeight(float u, float v, ReadFunction read) const;
    template<class HeightFunction>
    Vector3f SobelNormal(int x, int y, HeightFunction h) const;
    Vector3f CachedSampleNormal(int x, int y, HeightmapNormalCache& cache) const;
    void Notify(int flags);
    // Fills the descriptor and a new buffer of kit samples the caller frees.
    void FillHeightFieldDesc(PhysicsKitHeightFieldDesc& desc, dynamic_array<uint32_t>& samples) const;
    bool IsConsistent() const;

    HeightmapOwner* m_Owner;
    dynamic_array<int16_t> m_Heights;
    dynamic_array<float> m_PrecomputedError;
    dynamic_array<float> m_MinMaxPatchHeights;
    List<Collider> m_Colliders;
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_Levels;
    Vector3f m_Scale;
    PPtr<PhysicMaterial> m_DefaultPhysicMaterial;
    PhysicsKitHeightField* m_KitHeightField;
};

template<class TransferFunction>
void Heightmap::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Heights, "m_Heights");
    transfer.Align();
    transfer.Transfer(m_PrecomputedError, "m_PrecomputedError");
    transfer.Transfer(m_MinMaxPatchHeights, "m_MinMaxPatchHeights");
    transfer.Transfer(m_DefaultPhysicMaterial, "m_DefaultPhysicMaterial");
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Levels, "m_Levels");
    transfer.Transfer(m_Scale, "m_Scale");
    if (transfer.IsReading())
        CheckConsistency();
}
