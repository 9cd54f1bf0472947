#pragma once
// The details of a terrain (grass, pebbles): prototypes and a square grid of
// patches holding a count per cell and layer. Its stored record also carries
// the tree database's instances and prototypes. Main thread.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Terrain/TreeDatabase.h"

#include <cstdint>
#include <vector>

class Mesh;
class TerrainData;
#include "Runtime/Texture/Texture2D.h"

struct DetailPatch
{
    AABB bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    uint8_t dirty = 0; // not stored
    std::vector<uint8_t> layerIndices;
    // Layer l's count of local cell (x, y) at l * S * S + y * S + x.
    std::vector<uint8_t> numberOfObjects;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(bounds, "bounds");
        transfer.Transfer(layerIndices, "layerIndices");
        transfer.Transfer(numberOfObjects, "numberOfObjects");
    }
    static const char* GetTypeString() { return "DetailPatch"; }
};

struct DetailPrototype
{
    PPtr<Orrex::GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    float minWidth = 1.0f;
    float maxWidth = 2.0f;
    float minHeight = 1.0f;
    float maxHeight = 2.0f;
    float noiseSpread = 10.0f;
    float bendFactor = 1.0f;
    ColorRGBAf healthyColor = ColorRGBAf(67.0f / 255.0f, 249.0f / 255.0f, 42.0f / 255.0f, 1.0f);
    ColorRGBAf dryColor = ColorRGBAf(205.0f / 255.0f, 188.0f / 255.0f, 26.0f / 255.0f, 1.0f);
    float lightmapFactor = 1.0f;
    int renderMode = 2;
    int usePrototypeMesh = 0;

    // Not stored: the geometry of one instance, uvs already in the atlas.
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBA32> colors;
    std::vector<uint16_t> triangles;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(prototype, "prototype");
        transfer.Transfer(prototypeTexture, "prototypeTexture");
        transfer.Transfer(minWidth, "minWidth");
        transfer.Transfer(maxWidth, "maxWidth");
        transfer.Transfer(minHeight, "minHeight");
        transfer.Transfer(maxHeight, "maxHeight");
        transfer.Transfer(noiseSpread, "noiseSpread");
        transfer.Transfer(bendFactor, "bendFactor");
        transfer.Transfer(healthyColor, "healthyColor");
        transfer.Transfer(dryColor, "dryColor");
        transfer.Transfer(lightmapFactor, "lightmapFactor");
        transfer.Transfer(renderMode, "renderMode");
        transfer.Transfer(usePrototypeMesh, "usePrototypeMesh");
    }
    static const char* GetTypeString() { return "DetailPrototype"; }
};

// Render modes of detail prototypes.
enum DetailRenderMode
{
    kDetailBillboard = 0, // camera-facing quad
    kDetailMeshLit = 1,   // vertex-lit mesh
    kDetailGrass = 2,     // waving quad
};

const int kDetailMaxPatchCount = 10000;
const int kDetailMinPatchSamples = 8;
const int kDetailMaxPatchSamples = 1000;
// Vertices of one patch mesh at most (16-bit indices).
const int kDetailMaxPatchVertices = 50000;

class DetailDatabase
{
public:
    DetailDatabase(TerrainData& owner, TreeDatabase& trees);
    ~DetailDatabase();
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    int GetPatchCount() const { return m_PatchCount; }
    int GetPatchSamples() const { return m_PatchSamples; }
    int GetResolution() const { return m_PatchCount * m_PatchSamples; }
    int GetResolutionPerPatch() const { return m_PatchSamples; }
    const std::vector<DetailPatch>& GetPatches() const { return m_Patches; }
    const std::vector<DetailPrototype>& GetDetailPrototypes() const { return m_DetailPrototypes; }
    Texture2D* GetAtlasTexture() const { return m_AtlasTexture; }
    const std::vector<Rectf>& GetPreloadedAtlasRects() const { return m_PreloadTextureAtlasUVLayout; }
    std::vector<PPtr<Texture2D>>& GetPreloadTextureAtlasData() { return m_PreloadTextureAtlasData; }
    bool ArePrototypesDirty() const { return m_IsPrototypesDirty; }

    // --- Painting -------------------------------------------------------------
    // A new grid of resolution / perPatch patches a side (0 to 10000) of
    // perPatch cells (8 to 1000), all empty. perPatch 0, or a grid the
    // allocator refuses (logged), gives no patches.
    void SetDetailResolution(int resolution, int perPatch);
    // Counts of a block of cells, element j * width + i for cell
    // (xBase + i, yBase + j), clamped to 0..255 when written. False, nothing
    // touched, for a prototype past the list or a grid without patches
    // (both logged), a block outside the grid, negative sizes or an array
    // shorter than the block. The users hear flag 16 while the touched
    // patches are still dirty.
    bool SetDetailLayer(int xBase, int yBase, int width, int height, int prototype, const int* values, size_t valueCount);
    // Cells of patches without that layer are left as they are.
    bool GetDetailLayer(int xBase, int yBase, int width, int height, int prototype, int* out, size_t outCount) const;
    // The distinct prototypes present in the area, ascending; at most
    // outCapacity written when out is given. 0 (logged) without patches or
    // for a block outside the grid.
    int GetSupportedLayers(int xBase, int yBase, int width, int height, int* out, size_t outCapacity) const;
    void ResetDirtyDetails();
    bool IsPatchDirty(int px, int py) const { return m_Patches[px + py * m_PatchCount].dirty != 0; }
    bool IsPatchEmpty(int px, int py) const { return m_Patches[px + py * m_PatchCount].numberOfObjects.empty(); }

    // --- Prototypes and atlas -------------------------------------------------
    // Replaces the prototypes, refreshes them; the users hear flag 8.
    void SetDetailPrototypes(const std::vector<DetailPrototype>& prototypes);
    // Prototype geometry rebuilt, the atlas packed (or a prebuilt one
    // completed and uploaded) and every prototype's uvs moved into it.
    void RefreshPrototypes();
    void UpdateDetailPrototypesIfDirty();
    void SetDetailPrototypesDirty() { m_IsPrototypesDirty = true; }
    // Preload thread: the atlas packed, without upload, from
    // m_PreloadTextureAtlasData when every entry is a texture in memory.
    void PreloadTextureAtlas();
    void RemoveDetailPrototype(int index);

    // --- Patch meshes (DetailPatchMesh.cpp) -----------------------------------
    // Upper bounds of the vertices and indices of a patch's mesh.
    void ComputeVertexAndTriangleCount(const DetailPatch& patch, int renderMode, float density, int* vertexCount,
                                       int* indexCount) const;
    // The instances of one patch (px, py in the grid) and render mode at a
    // density of 0 to 1 as a new mesh (hide flags 13, the caller destroys
    // it); null when the patch has none. Positions in the terrain's local
    // space over a terrain of the given size. The lightmap index is unused.
    Mesh* CreatePatchMesh(int px, int py, const Vector3f& size, int lightmapIndex, int renderMode, float density);

    // --- Waving grass ---------------------------------------------------------
    const ColorRGBAf& GetWavingGrassTint() const { return m_WavingGrassTint; }
    void SetWavingGrassTint(const ColorRGBAf& tint) { m_WavingGrassTint = tint; }
    float GetWavingGrassStrength() const { return m_WavingGrassStrength; }
    void SetWavingGrassStrength(float value) { m_WavingGrassStrength = value; }
    float GetWavingGrassAmount() const { return m_WavingGrassAmount; }
    void SetWavingGrassAmount(float value) { m_WavingGrassAmount = value; }
    float GetWavingGrassSpeed() const { return m_WavingGrassSpeed; }
    void SetWavingGrassSpeed(float value) { m_WavingGrassSpeed = value; }

    // After reading: sizes clamped as SetDetailResolution clamps them; a
    // grid whose patch count or per-patch counts disagree is emptied at its
    // size, with one error naming the asset.
    void CheckConsistency();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "DetailDatabase"; }

private:
    // m_PatchCount^2 empty patches; none (and m_PatchCount 0) when the
    // allocator refuses the grid.
    void AllocateEmptyGrid();
    // Visits the patches an area touches with their local cell ranges
    // [x0, x1) x [y0, y1), rows outer; empty ranges skipped.
    template<class Visit>
    void VisitArea(int xBase, int yBase, int width, int height, Visit visit) const;
    bool IsBlockInside(int xBase, int yBase, int width, int height) const;
    // One texture per prototype (null for none); the geometry set up.
    void SetupPrototypes(std::vector<Texture2D*>& textures);
    void RemapPrototypeUVs(const std::vector<Rectf>& rects);
    bool PreloadedAtlasMatches(const std::vector<Texture2D*>& textures) const;
    // Whether a layer's prototype makes instances in that mode.
    const DetailPrototype* ContributingPrototype(int prototypeIndex, int renderMode) const;

    bool m_IsPrototypesDirty;
    TerrainData& m_Owner;
    TreeDatabase& m_TreeDatabase;
    std::vector<DetailPatch> m_Patches;
    std::vector<DetailPrototype> m_DetailPrototypes;
    int32_t m_PatchCount;
    int32_t m_PatchSamples;
    std::vector<Vector3f> m_RandomRotations;
    Texture2D* m_AtlasTexture;
    int m_AtlasTextureID = 0; // 0 until registered
    ColorRGBAf m_WavingGrassTint;
    float m_WavingGrassStrength;
    float m_WavingGrassAmount;
    float m_WavingGrassSpeed;
    Rand m_Random;
    std::vector<PPtr<Texture2D>> m_PreloadTextureAtlasData;
    std::vector<Rectf> m_PreloadTextureAtlasUVLayout;
};

template<class TransferFunction>
void DetailDatabase::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Patches, "m_Patches");
    transfer.Transfer(m_DetailPrototypes, "m_DetailPrototypes");
    transfer.Transfer(m_PatchCount, "m_PatchCount");
    transfer.Transfer(m_PatchSamples, "m_PatchSamples");
    transfer.Transfer(m_RandomRotations, "m_RandomRotations");
    transfer.Transfer(m_WavingGrassTint, "WavingGrassTint");
    transfer.Transfer(m_WavingGrassStrength, "m_WavingGrassStrength");
    transfer.Transfer(m_WavingGrassAmount, "m_WavingGrassAmount");
    transfer.Transfer(m_WavingGrassSpeed, "m_WavingGrassSpeed");
    transfer.Transfer(m_TreeDatabase.GetInstances(), "m_TreeInstances");
    transfer.Transfer(m_TreeDatabase.GetTreePrototypes(), "m_TreePrototypes");
    transfer.Transfer(m_PreloadTextureAtlasData, "m_PreloadTextureAtlasData");
    if (transfer.IsReading())
        CheckConsistency();
}
