// The bindings of the terrain renderer handles that do more than forward
// (the forwards are rows of InternalCalls.tsv): making and freeing the
// native renderers each handle owns, the neighbours, and the tree render
// with its light list. Freeing clears the handle first, so a second
// Dispose or Cleanup frees nothing and a later call raises.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Export/terrain/TreeRenderParameters.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingForwards.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"

#include <algorithm>
#include <vector>

namespace
{
// Read from the wrapper without resolving, so that the renderer follows the
// data through a reload.
PPtr<TerrainData> DataReference(MonoObject* terrainData)
{
    // A null wrapper becomes instance ID 0, the null reference, so the constructors that take this
    // PPtr do not fail here on missing terrain data.
    return PPtr<TerrainData>(terrainData != nullptr ? GetInstanceIDOfWrapper(terrainData) : 0);
}

// Null for a null or disposed handle.
TerrainRenderer* RendererOf(MonoObject* handle)
{
    // The cast is unchecked: the handle must wrap a TerrainRenderer, since the record pointer
    // carries no type of its own.
    return handle != nullptr ? static_cast<TerrainRenderer*>(GetRecordPtrOfWrapper(handle)) : nullptr;
}

// Upper bound on the lights one Render call passes on; the rest of the managed array is ignored.
const size_t kMaximumTreeLights = 16;
} // namespace

void OrrexEngine_TerrainRenderer_INTERNAL_CALL_TerrainRenderer(MonoObject* self, int, MonoObject* terrainData,
                                                              Vector3f* position, int lightmapIndex)
{
    // The handle's record pointer is the one place this binding keeps the new renderer, so it
    // stays allocated until Dispose takes it back. The unnamed int is not used.
    SetRecordPtrOfWrapper(self, new TerrainRenderer(DataReference(terrainData), *position, lightmapIndex));
}

void OrrexEngine_TerrainRenderer_Dispose(MonoObject* self)
{
    TerrainRenderer* renderer = RendererOf(self);
    if (renderer == nullptr)
        return;
    SetRecordPtrOfWrapper(self, nullptr);
    // The static Dispose takes the raw pointer and is the last use of it here, in contrast to the
    // detail renderer, which is disposed and then deleted by its binding.
    TerrainRenderer::Dispose(renderer);
}

void OrrexEngine_TerrainRenderer_SetNeighbors(MonoObject* self, MonoObject* left, MonoObject* top, MonoObject* right,
                                             MonoObject* bottom)
{
    TerrainRenderer& renderer = ResolveRecord<TerrainRenderer>(self, "TerrainRenderer has already been disposed.");
    // Only self has to be live. A neighbour that is null or already disposed goes through
    // RendererOf and arrives as a null pointer, which lets a script pass null for a side without a
    // neighbour.
    renderer.SetNeighbors(RendererOf(left), RendererOf(top), RendererOf(right), RendererOf(bottom));
}

void OrrexEngine_DetailRenderer_INTERNAL_CALL_DetailRenderer(MonoObject* self, MonoObject* terrainData,
                                                            Vector3f* position, int lightmapIndex)
{
    // Ownership works as for TerrainRenderer: the handle holds the pointer until Dispose, and the
    // terrain data is held by reference, not resolved.
    SetRecordPtrOfWrapper(self, new DetailRenderer(DataReference(terrainData), *position, lightmapIndex));
}

void OrrexEngine_DetailRenderer_Dispose(MonoObject* self)
{
    DetailRenderer* renderer = static_cast<DetailRenderer*>(GetRecordPtrOfWrapper(self));
    if (renderer == nullptr)
        return;
    SetRecordPtrOfWrapper(self, nullptr);
    // Dispose is a member function here, so it has to run before the delete that frees the object.
    renderer->Dispose();
    delete renderer;
}

void OrrexEngine_TreeRenderer_INTERNAL_CALL_TreeRenderer(MonoObject* self, MonoObject* terrainData,
                                                        Vector3f* position, int lightmapIndex)
{
    // Create takes the terrain data itself, not a PPtr, so the wrapper is resolved now, before a
    // renderer is made.
    TerrainData& data = ResolveInstance<TerrainData>(terrainData);
    SetRecordPtrOfWrapper(self, TreeRenderer::Create(data, *position, lightmapIndex));
}

void OrrexEngine_TreeRenderer_Cleanup(MonoObject* self)
{
    TreeRenderer* renderer = static_cast<TreeRenderer*>(GetRecordPtrOfWrapper(self));
    // Clearing a handle that is already empty changes nothing, so the null test can wait until the
    // renderer is to be freed.
    SetRecordPtrOfWrapper(self, nullptr);
    if (renderer != nullptr)
        TreeRenderer::Cleanup(renderer);
}

void OrrexEngine_TreeRenderer_Render(MonoObject* self, TreeRenderParameters* parameters)
{
    TreeRenderer& renderer = ResolveRecord<TreeRenderer>(self, "TreeRenderer has already been disposed.");
    std::vector<Light*> lights;
    // Capped before the loop, so the first lights in array order are the ones kept: an array of 20
    // gives 16, an array of 3 gives 3.
    const size_t count = std::min(GetMonoArrayLengthSafe(parameters->lights), kMaximumTreeLights);
    lights.reserve(count);
    for (size_t i = 0; i < count; ++i)
        lights.push_back(ConvertWrapper<Light>(mono_array_get(parameters->lights, MonoObject*, i)));
    Camera& camera = ResolveInstance<Camera>(parameters->camera);
    TreeRenderSettings settings;
    settings.meshDistance = parameters->meshDistance;
    // The managed maxDistance is the billboard distance of the settings; the names differ between
    // the two records, so match them with care when adding a field.
    settings.billboardDistance = parameters->maxDistance;
    settings.crossFadeLength = parameters->crossFadeLength;
    settings.maximumMeshTrees = parameters->maxMeshCount;
    settings.layer = parameters->layer;
    renderer.Render(camera, lights, settings);
}

void OrrexEngine_TreeRenderer_RenderShadowCasters(MonoObject* self, MonoObject* light, MonoObject* camera,
                                                 float distance, int maxMeshCount, int layer)
{
    TreeRenderer& renderer = ResolveRecord<TreeRenderer>(self, "TreeRenderer has already been disposed.");
    // The resolved light is not kept: RenderShadowCasters receives just the camera and the
    // settings.
    ResolveInstance<Light>(light);
    Camera& resolved = ResolveInstance<Camera>(camera);
    // Only three settings are filled for the shadow pass; meshDistance and crossFadeLength keep
    // whatever TreeRenderSettings starts with.
    TreeRenderSettings settings;
    settings.billboardDistance = distance;
    settings.maximumMeshTrees = maxMeshCount;
    settings.layer = layer;
    renderer.RenderShadowCasters(resolved, settings);
}
