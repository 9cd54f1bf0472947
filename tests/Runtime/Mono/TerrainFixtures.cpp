/*
 * Lets managed terrain tests read two native values by resolving the wrapper they pass and
 * returning a number or another wrapper.
 */
#include "TerrainFixtures.h"

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Heightmap/Heightmap.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeRenderer.h"

#include <cmath>

namespace
{
// 0 until the renderer has rendered trees.
float TreeRenderDistance(MonoObject* renderer)
{
    const TreeRenderer& trees = ResolveRecord<TreeRenderer>(renderer, "TreeRenderer has already been disposed.");
    // The renderer keeps the distance squared, so a stored 2500 is returned as 50.
    return std::sqrt(trees.GetBillboardDistance2());
}

// A collider built joins the front of its heightmap's list.
MonoObject* FirstHeightmapCollider(MonoObject* data)
{
    // Taken by reference, so the heightmap's own list is read.
    List<Collider>& colliders = ResolveInstance<TerrainData>(data).GetHeightmap().GetColliders();
    // An empty list has no first node to read, so it becomes a null for the script.
    return colliders.empty() ? nullptr : GetOrCreateManagedWrapper(colliders.begin()->GetData());
}
} // namespace

void RegisterTerrainFixtureBindings()
{
    RegisterInternalCall("OrrexTesting.TerrainFixtures::TreeRenderDistance", BindingEntry<&TreeRenderDistance>());
    RegisterInternalCall("OrrexTesting.TerrainFixtures::FirstHeightmapCollider", BindingEntry<&FirstHeightmapCollider>());
}
