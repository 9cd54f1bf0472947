#pragma once
// The trees of one terrain drawn for each camera. Near trees are drawn with
// their prefab's mesh and materials, bent by the wind and cross-faded into a
// flattened shape towards the billboard distance; far trees are camera-facing
// billboards textured from the imposter texture, one batch per partition
// leaf. Every draw is an intermediate renderer added to the camera, so the
// camera's render draws them. Main thread only.
//
// A caller renders it once per camera and frame:
//   TreeRenderer* trees = TreeRenderer::Create(terrainData, terrainPosition, -1);
//   trees->Render(camera, directionalLights, TreeRenderSettings());
//   ... camera.Render(...) draws what was added ...
//   TreeRenderer::Cleanup(trees);

#include "Runtime/Math/Vector3.h"
#include "Runtime/PropertyNames/MaterialPropertyBlock.h"
#include "Runtime/Terrain/TreeDatabase.h"

#include <vector>

class Camera;
class ImposterRenderTexture;
class Light;
class Mesh;
class TerrainData;
class TreePartitionNode;
struct Plane;
struct TreeSpace;

// The per-camera tree settings. [Units: world units]
struct TreeRenderSettings
{
    float meshDistance = 50.0f;
    float billboardDistance = 5000.0f;
    float crossFadeLength = 5.0f;
    // Compared unsigned: a negative value sets no limit.
    int maximumMeshTrees = 50;
    int layer = 0;
};

class TreeRenderer
{
public:
    // Renders nothing, ever, when no prototype of the terrain's trees has a
    // material. Without "Hidden/TerrainEngine/BillboardTree" (logged) or
    // without render textures every tree is a mesh tree.
    TreeRenderer(TerrainData& terrainData, const Vector3f& position, int lightmapIndex);
    ~TreeRenderer();
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    static TreeRenderer* Create(TerrainData& terrainData, const Vector3f& position, int lightmapIndex);
    // Destroys the renderer, its batches, materials and imposter texture.
    static void Cleanup(TreeRenderer* renderer);

    // Adds this frame's tree draws to the camera. At most 16 lights are
    // taken, the first 4 of them light the trees.
    void Render(Camera& camera, const std::vector<Light*>& lights, const TreeRenderSettings& settings);
    // Casters are not drawn: trees cast no shadows here.
    void RenderShadowCasters(Camera& camera, const TreeRenderSettings& settings);
    // One tree more; the partition is rebuilt when its leaf is full.
    void InjectTree(const TreeInstance& instance);
    // The partition rebuilt from the terrain's trees.
    void ReloadTrees();
    // The imposters are redrawn at the next render.
    void InvalidateImposters();

    int GetLightmapIndex() const { return m_LightmapIndex; }
    void SetLightmapIndex(int index) { m_LightmapIndex = index; }

    // Of the last render: trees drawn as meshes, trees in billboard batches
    // (leaf batches and the extra batch), and the draws added to the camera.
    int GetMeshTreeCount() const { return m_MeshTreeCount; }
    int GetBillboardTreeCount() const { return m_BillboardTreeCount; }
    int GetDrawCount() const { return m_DrawCount; }

    // [Units: world units, squared where named] The distances the last
    // render used after clamping.
    float GetBillboardDistance2() const { return m_BillboardDistance2; }
    float GetMeshDistance2() const { return m_MeshDistance2; }
    float GetCrossFadeLength() const { return m_CrossFadeLength; }
    float GetFadeEnd2() const { return m_FadeEnd2; }

    // For tests.
    TreePartitionNode* GetRoot() const { return m_Root; }
    const ImposterRenderTexture* GetImposterTexture() const { return m_Imposter; }
    const Material* GetBillboardMaterial() const { return m_BillboardMaterial; }
    const std::vector<TreeInstance>& GetNearTrees() const { return m_NearTrees; }
    const std::vector<TreePartitionNode*>& GetVisibleLeaves() const { return m_VisibleLeaves; }
    const std::vector<Mesh*>& GetExtraBillboardMeshes() const { return m_ExtraBillboardMeshes; }
    bool AreBillboardsOn() const;

    // Four vertices a tree (mask 29: position, colour, uv, second uv) and,
    // when asked, six 16-bit indices a tree in instance order. Trees whose
    // prototype is unusable get a collapsed quad and no indices.
    void BuildBillboardMesh(Mesh& mesh, const TreeInstance* instances, size_t count, bool withIndices) const;
    // The leaf's quads ordered back to front for the direction (one of the
    // nine, 4 from above keeps the stored order).
    void SortBillboards(TreePartitionNode& leaf, int direction);
    // Builds the leaf's batch when it was released, and lists it as visible.
    void EnsureLeafBillboards(TreePartitionNode& leaf);
    // (dx, dz) of the nine viewing directions.
    static const Vector3f& ViewingDirection(int direction);

private:
    TreeSpace Space() const;
    void RebuildPartition();
    void Traverse(TreePartitionNode& node, const Plane* planes, const Vector3f& camera,
                  std::vector<TreeInstance>& extraBillboards);
    // Meshes of at most kMaxTreesPerBillboardMesh trees for instances, made
    // or dropped as needed.
    void BuildBatch(std::vector<Mesh*>& meshes, const std::vector<TreeInstance>& instances, bool withIndices) const;
    void SubmitBatch(Camera& camera, const std::vector<Mesh*>& meshes, int layer);
    void SubmitMeshTrees(Camera& camera, const Vector3f& forward, float meshDistance, float crossFade, int layer);
    void SetLightGlobals(const std::vector<Light*>& lights);

    MaterialPropertyBlock m_PropertyBlock;
    TreeDatabase* m_Database = nullptr;
    Material* m_BillboardMaterial = nullptr;
    Vector3f m_TerrainSize;
    Vector3f m_Position;
    TreePartitionNode* m_Root = nullptr;
    float m_BillboardDistance2 = 0.0f;
    float m_MeshDistance2 = 0.0f;
    float m_CrossFadeLength = 0.0f;
    float m_FadeEnd2 = 0.0f;
    int m_LightmapIndex;
    std::vector<Mesh*> m_ExtraBillboardMeshes;
    std::vector<TreeInstance> m_NearTrees;
    std::vector<TreePartitionNode*> m_VisibleLeaves;
    ImposterRenderTexture* m_Imposter = nullptr;
    int m_MeshTreeCount = 0;
    int m_BillboardTreeCount = 0;
    int m_DrawCount = 0;
};
