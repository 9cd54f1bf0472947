#pragma once
// Draws one terrain as a quadtree of 17 x 17-vertex patches whose level of
// detail follows the camera. Per camera: SelectPatches picks the patches,
// RestrictNeighbours keeps drawn neighbours (across terrain borders too)
// within one level of each other, DrawPatches builds or updates the patch
// meshes and queues one transient renderer per patch and pass on the camera.
// RestrictNeighbours reads the neighbours' SelectPatches results, so that
// step must have run on every neighbouring terrain first. Patch meshes
// persist while their patch stays drawn; only their strip changes with the
// neighbours. A plain object without class ID, made and driven by the
// scripting layer's terrain code. Main thread.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Heightmap/Heightmap.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <vector>

class Camera;
namespace Orrex
{
class Material;
}
using Orrex::Material;
class Mesh;
class SplatMaterials;
class TerrainData;

enum TerrainPatchMode
{
    kPatchIdle = 0,  // an ancestor is drawn, or outside the selected tree
    kPatchSplit = 1,
    kPatchDrawn = 2,
};

struct TerrainPatch
{
    Mesh* mesh = nullptr;  // while drawn; owned
    int edgeMask = -1;     // mask of the mesh's strip; -1 for none
    float error = 0.0f;    // the heightmap's; infinite while delayed
    int mode = kPatchIdle;
    int previousMode = kPatchIdle;  // the mode of the last DrawPatches
    int x = 0, y = 0, level = 0;
    AABB bounds;           // world box
    bool near = false;     // pass materials (true) or the base map
};

class TerrainRenderer final : public HeightmapNeighbours
{
public:
    // The patches built from the terrain data's heightmap at that position.
    TerrainRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex);
    ~TerrainRenderer();
    TerrainRenderer(const TerrainRenderer&) = delete;
    TerrainRenderer& operator=(const TerrainRenderer&) = delete;

    // Step 1. maximumLodLevel is clamped to 0..levels (no patch of that level
    // splits); [Units: tolerance pixels, base-map distance world units].
    void SelectPatches(Camera& camera, int maximumLodLevel, float tolerance, float baseMapDistance);
    // Step 2.
    void RestrictNeighbours();
    // Step 3.
    void DrawPatches(Camera& camera, int layer, bool castShadows);

    // Every mesh and material released, the heightmap copied again and the
    // patches rebuilt.
    void ReloadAll();
    // The patches' bounds or errors copied again from the heightmap (a full
    // reload when its resolution changed since).
    void ReloadBounds();
    void ReloadPrecomputedError();
    // Any may be null; neighbours should have the same levels.
    void SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom);
    PPtr<TerrainData> GetTerrainData() const { return m_TerrainData; }
    // Rebuilds nothing until ReloadAll.
    void SetTerrainData(PPtr<TerrainData> terrainData) { m_TerrainData = terrainData; }
    int GetLightmapIndex() const { return m_LightmapIndex; }
    void SetLightmapIndex(int index) { m_LightmapIndex = index; }
    void SetLightmapSize(int) {}
    // Every patch mesh destroyed; all modes idle.
    void ReleaseMeshes();
    // Meshes and materials released, then the renderer (made with new)
    // deleted.
    static void Dispose(TerrainRenderer* renderer);

    // The patch (x, y, level), looked for in the neighbours when outside this
    // terrain; null for none. owner, when given, receives its renderer.
    TerrainPatch* FindPatch(int x, int y, int level, TerrainRenderer** owner = nullptr);
    // Bit i set when side neighbour i (x-, x+, y+, y-) is missing or not
    // idle: that side draws every border vertex.
    int EdgeMask(const TerrainPatch& patch);

    const std::vector<TerrainPatch>& GetPatches() const { return m_Patches; }
    int GetLevels() const { return m_Levels; }
    float GetLodFactor() const { return m_LodFactor; }
    int GetMaximumLodLevel() const { return m_MaximumLodLevel; }
    // Splat passes of the last DrawPatches.
    int GetPassCount() const { return m_PassCount; }
    // Patches drawn by the last DrawPatches.
    int GetDrawnPatchCount() const;
    SplatMaterials* GetSplatMaterials() const { return m_SplatMaterials; }
    // Patch meshes built since the renderer was made (a measure of churn).
    int GetBuiltMeshCount() const { return m_BuiltMeshCount; }

    // HeightmapNeighbours: the neighbours' heightmaps for normals at borders.
    const Heightmap* GetLeft() const override;
    const Heightmap* GetRight() const override;
    const Heightmap* GetBottom() const override;
    const Heightmap* GetTop() const override;
    const HeightmapNeighbours* GetNeighboursOf(const Heightmap& heightmap) const override;

private:
    enum Side
    {
        kSideLeft = 0,
        kSideRight,
        kSideTop,
        kSideBottom
    };

    Heightmap& GetHeightmap() const;
    void BuildPatches();
    // False, after a full reload, when the heightmap's levels changed.
    bool MatchesHeightmapLevels();
    int PatchIndex(int x, int y, int level) const
    {
        return m_LevelStart[(size_t)level] + y * (1 << (m_Levels - level)) + x;
    }
    TerrainPatch& Root() { return m_Patches.back(); }
    // Child i (0 to 3) of a patch; null at level 0.
    TerrainPatch* Child(const TerrainPatch& patch, int i)
    {
        if (patch.level == 0)
            return nullptr;
        return &m_Patches[(size_t)PatchIndex(2 * patch.x + (i & 1), 2 * patch.y + (i >> 1), patch.level - 1)];
    }
    // Null at the root.
    TerrainPatch* Parent(const TerrainPatch& patch)
    {
        if (patch.level >= m_Levels)
            return nullptr;
        return &m_Patches[(size_t)PatchIndex(patch.x / 2, patch.y / 2, patch.level + 1)];
    }
    // The four side neighbours in side order (null where none), each with
    // the renderer that holds it.
    void SideNeighbours(const TerrainPatch& patch, TerrainPatch* neighbours[4], TerrainRenderer* owners[4]);
    void SelectPatch(TerrainPatch& patch);
    void SetDescendantsIdle(TerrainPatch& patch);
    void RestrictPatch(TerrainPatch& patch);
    static void ForceSplit(TerrainRenderer& renderer, TerrainPatch& patch);
    void UpdatePatch(TerrainPatch& patch);
    void ReleaseSubtree(TerrainPatch& patch);
    void ReleaseChildren(TerrainPatch& patch);
    void DestroyMesh(TerrainPatch& patch);
    void BuildPatchMesh(TerrainPatch& patch, int mask);
    void AddRenderers(TerrainPatch& patch);
    static const Heightmap* HeightmapOf(const TerrainRenderer* renderer);

    TerrainRenderer* m_Top;
    TerrainRenderer* m_Right;
    TerrainRenderer* m_Bottom;
    TerrainRenderer* m_Left;
    Vector3f m_Scale;
    std::vector<TerrainPatch> m_Patches;
    std::vector<int> m_LevelStart; // index of each level's first patch
    int m_Levels;
    SplatMaterials* m_SplatMaterials;
    Vector3f m_Position;
    bool m_CastShadows;
    Vector3f m_CameraPosition;
    int m_MaximumLodLevel;
    float m_LodFactor;
    float m_BaseMapDistanceSqr;
    int m_Layer;
    Camera* m_Camera;
    Matrix4x4f m_PatchMatrix; // from step 3: the translation to position
    Material* m_BaseMapMaterial;
    int m_PassCount;
    Material** m_PassMaterials;
    PPtr<TerrainData> m_TerrainData;
    int m_LightmapIndex;
    int m_BuiltMeshCount;
};
