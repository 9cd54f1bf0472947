/*
 * Draws the scene's terrains for the current camera with fixed settings, from a list that both
 * entry points share. CollectSceneTerrains rebuilds that list from the colliders and drops all
 * renderers; it has to run first, and a terrain added later is not drawn until it runs again.
 * CullSceneTerrains resolves each stored collider ID anew, takes or creates the camera's renderers
 * through RenderersFor, and runs its passes over the terrains that qualify. Renderers stay cached
 * per camera until the terrain moves, its data changes or the list is collected again.
 */
#include "TerrainSceneRenderers.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneLightList.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"

#include <vector>

namespace
{
// The managed component's defaults.
const float kPixelError = 5.0f;
const float kBaseMapDistance = 1000.0f;
const int kHeightmapLodLimit = 0;
const bool kCastShadows = true;
const int kLightmapIndex = -1;
const float kDetailDistance = 80.0f;
const float kDetailDensity = 1.0f;
// Becomes the billboard distance of the tree settings; the mesh distance is the separate, shorter
// value below.
const float kTreeDistance = 5000.0f;
const float kTreeMeshDistance = 50.0f;
const float kTreeCrossFadeLength = 5.0f;
const int kTreeMaxMeshCount = 50;

// The renderers of one terrain for one camera. The struct is copied freely and has no destructor,
// so the pointers are released only by DisposeRenderers.
struct TerrainCameraRenderers
{
    int cameraID = 0;
    TerrainRenderer* terrainRenderer = nullptr;
    DetailRenderer* detailRenderer = nullptr;
    TreeRenderer* treeRenderer = nullptr;
};

// Holds the collider's instance ID instead of a pointer, so a collider destroyed between culls is
// noticed at the lookup. lastPosition is where the cached renderers were built.
struct SceneTerrain
{
    int colliderID = 0;
    Vector3f lastPosition;
    std::vector<TerrainCameraRenderers> cameraRenderers;
};

// Kept for the whole run: the engine is gone by the time static objects are
// destroyed, and the renderers' meshes with it.
std::vector<SceneTerrain>& SceneTerrains()
{
    static std::vector<SceneTerrain>* terrains = new std::vector<SceneTerrain>();
    return *terrains;
}

// Each renderer type has its own way of being released. Clearing the list afterwards keeps the
// freed pointers from being found again by RenderersFor.
void DisposeRenderers(SceneTerrain& terrain)
{
    for (TerrainCameraRenderers& set : terrain.cameraRenderers)
    {
        TerrainRenderer::Dispose(set.terrainRenderer);
        set.detailRenderer->Dispose();
        delete set.detailRenderer;
        TreeRenderer::Cleanup(set.treeRenderer);
    }
    terrain.cameraRenderers.clear();
}

// Finds the camera's set or makes one. The reference points into the terrain's vector, so it holds
// only until the next set is added to that terrain or its sets are disposed.
TerrainCameraRenderers& RenderersFor(SceneTerrain& terrain, Camera& camera, TerrainData& data,
                                     const Vector3f& position)
{
    for (TerrainCameraRenderers& set : terrain.cameraRenderers)
    {
        if (set.cameraID != camera.GetInstanceID())
            continue;
        if (set.terrainRenderer->GetTerrainData().Dereference() == &data)
            return set;
        // Another terrain data: made again for it.
        DisposeRenderers(terrain);
        // DisposeRenderers has just emptied the vector being walked, so the loop must end here.
        // The sets of other cameras are gone too and are made again at their next cull.
        break;
    }
    TerrainCameraRenderers set;
    set.cameraID = camera.GetInstanceID();
    set.terrainRenderer = new TerrainRenderer(PPtr<TerrainData>(&data), position, kLightmapIndex);
    set.detailRenderer = new DetailRenderer(PPtr<TerrainData>(&data), position, kLightmapIndex);
    set.treeRenderer = TreeRenderer::Create(data, position, kLightmapIndex);
    terrain.cameraRenderers.push_back(set);
    return terrain.cameraRenderers.back();
}

// One terrain that passed the tests of the current cull. The entries live only for that call, and
// later passes use the position and size taken in pass 1.
struct CullingTerrain
{
    Orrex::GameObject* gameObject;
    TerrainCameraRenderers* renderers;
    Vector3f position;
    Vector3f size;
};

// The renderer of the culling terrain whose corner is at position with the
// same size; null for none.
TerrainRenderer* RendererAt(const std::vector<CullingTerrain>& culling, const Vector3f& position, const Vector3f& size)
{
    for (const CullingTerrain& terrain : culling)
        if (terrain.position == position && terrain.size == size)
            return terrain.renderers->terrainRenderer;
    return nullptr;
}

// As Light.GetLights does: the scene's light list.
std::vector<Light*> DirectionalLightsOn(int layer)
{
    std::vector<Light*> lights;
    RenderSettings* settings = GetRenderSettingsPtr();
    if (settings == nullptr)
        return lights;
    for (ListNode<Light>& node : settings->GetLightList().GetLights())
    {
        Light& light = *node.GetData();
        // Masking with 31 keeps the shift within the 32 bits of the mask: layer 8 tests bit 0x100.
        if (light.GetType() == kLightKindDirectional && (light.GetCullingMask() & (1u << (layer & 31))) != 0)
            lights.push_back(&light);
    }
    return lights;
}
} // namespace

void CollectSceneTerrains()
{
    // Disposed before the list is cleared, because removing an entry alone would leave its
    // renderers allocated.
    for (SceneTerrain& terrain : SceneTerrains())
        DisposeRenderers(terrain);
    SceneTerrains().clear();
    vector_labeled<int> colliders;
    Object::FindAllDerivedObjects(ClassID::TerrainCollider, &colliders, true);
    for (int id : colliders)
    {
        TerrainCollider* collider = static_cast<TerrainCollider*>(FindLiveObjectByInstanceID(id));
        Orrex::GameObject* gameObject = collider != nullptr ? collider->GetGameObjectPtr() : nullptr;
        // Covers both a collider that no longer resolves and one without a game object.
        if (gameObject == nullptr)
            continue;
        // No renderers are made here; the first cull that accepts the terrain creates them for its
        // camera.
        SceneTerrain terrain;
        terrain.colliderID = id;
        terrain.lastPosition = gameObject->GetTransformComponent()->GetPosition();
        SceneTerrains().push_back(terrain);
    }
}

void CullSceneTerrains(uint32_t cullingMask)
{
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    // Without a render manager or a current camera there is nothing to draw for, and the kept
    // terrains stay as they are.
    if (camera == nullptr)
        return;

    // Pass 1: the layer test, the data updates and the patch selection.
    std::vector<CullingTerrain> culling;
    for (SceneTerrain& terrain : SceneTerrains())
    {
        TerrainCollider* collider = static_cast<TerrainCollider*>(FindLiveObjectByInstanceID(terrain.colliderID));
        Orrex::GameObject* gameObject = collider != nullptr ? collider->GetGameObjectPtr() : nullptr;
        TerrainData* data = collider != nullptr ? collider->GetTerrainData().Dereference() : nullptr;
        // gameObject is non-null only when the collider is, so testing it first lets GetEnabled
        // run on a collider that was found.
        if (gameObject == nullptr || !gameObject->IsActive() || !collider->GetEnabled() || data == nullptr)
            continue;
        const int layer = gameObject->GetLayer();
        // The layer has to be in both the caller's mask and the camera's own.
        if ((cullingMask & (1u << (layer & 31))) == 0 || (camera->GetCullingMask() & (1u << (layer & 31))) == 0)
            continue;
        const Vector3f position = gameObject->GetTransformComponent()->GetPosition();
        // The renderers are given their position when constructed, so a move discards the sets of
        // all cameras and RenderersFor builds them at the new place.
        if (position != terrain.lastPosition)
        {
            terrain.lastPosition = position;
            DisposeRenderers(terrain);
        }
        TerrainCameraRenderers& set = RenderersFor(terrain, *camera, *data, position);
        data->GetSplatDatabase().RecalculateBasemapIfDirty();
        set.terrainRenderer->SelectPatches(*camera, kHeightmapLodLimit, kPixelError, kBaseMapDistance);
        // The pointer to set stays valid through the later passes: the terrain list does not
        // change during a cull, and RenderersFor runs once per terrain.
        culling.push_back(CullingTerrain{gameObject, &set, position, data->GetHeightmap().GetSize()});
    }
    // Pass 2: neighbours. Scripts name them to the managed component; without
    // scripts, terrains of one size that meet edge to edge are neighbours.
    for (CullingTerrain& terrain : culling)
    {
        const Vector3f& p = terrain.position;
        const Vector3f& size = terrain.size;
        // The order is -x, +z, +x, -z. A side without a match gets null, which also replaces a
        // neighbour from an earlier cull that is no longer drawn. Pass 1 must have finished for
        // all terrains, so that each neighbour found has its own selection made.
        terrain.renderers->terrainRenderer->SetNeighbors(
            RendererAt(culling, Vector3f(p.x - size.x, p.y, p.z), size),
            RendererAt(culling, Vector3f(p.x, p.y, p.z + size.z), size),
            RendererAt(culling, Vector3f(p.x + size.x, p.y, p.z), size),
            RendererAt(culling, Vector3f(p.x, p.y, p.z - size.z), size));
    }
    // Pass 3.
    for (CullingTerrain& terrain : culling)
        terrain.renderers->terrainRenderer->RestrictNeighbours();
    // Pass 4: the drawing.
    for (CullingTerrain& terrain : culling)
    {
        const int layer = terrain.gameObject->GetLayer();
        const std::vector<Light*> lights = DirectionalLightsOn(layer);
        TerrainRenderer& renderer = *terrain.renderers->terrainRenderer;
        // Drawn only after every terrain has been restricted, since a neighbour's restriction
        // belongs to the finished state of the shared edge.
        renderer.DrawPatches(*camera, layer, kCastShadows);
        DetailRenderer& details = *terrain.renderers->detailRenderer;
        details.Render(*camera, kDetailDistance, layer, kDetailDensity);
        // Filled anew for each terrain because the layer differs; the distances and the mesh limit
        // are the constants above.
        TreeRenderSettings trees;
        trees.meshDistance = kTreeMeshDistance;
        trees.billboardDistance = kTreeDistance;
        trees.crossFadeLength = kTreeCrossFadeLength;
        trees.maximumMeshTrees = kTreeMaxMeshCount;
        trees.layer = layer;
        TreeRenderer& treeRenderer = *terrain.renderers->treeRenderer;
        treeRenderer.Render(*camera, lights, trees);
    }
}
