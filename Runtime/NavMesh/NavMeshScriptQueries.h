#pragma once
// What the "OrrexEngine.NavMesh::" and "OrrexEngine.NavMeshPath::" internal
// calls do, over the current scene's mesh; the bindings only forward. Each
// query filters by the script's layer mask (costs 1, no exclusions, no
// clearance). A scene without a built mesh gives the empty results.

#include "Runtime/Math/Vector3.h"
#include "Runtime/NavMesh/NavMeshPath.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

class NavMesh;

namespace NavMeshScripts
{
// The scene's NavMesh once built; null otherwise.
NavMesh* SceneNavMesh();

// Without a mesh: the hit is the target at the full distance, not hit.
bool Raycast(const Vector3f& source, const Vector3f& target, NavMeshHit& hit, uint32_t mask);
// Without a mesh (and for FindClosestEdge): the hit is at +inf, not hit.
bool SamplePosition(const Vector3f& position, NavMeshHit& hit, float maxDistance, uint32_t mask);
bool FindClosestEdge(const Vector3f& position, NavMeshHit& hit, uint32_t mask);
// True when at least one polygon was planned.
bool CalculatePathInternal(const Vector3f& source, const Vector3f& target, uint32_t mask, NavMeshPath& path);
// The path's corners, for the binding's managed array; empty without a mesh
// or polygons, or when the corners cannot be built.
void CalculateCornersInternal(const NavMeshPath& path, dynamic_array<Vector3f>& corners);

// The record a managed NavMeshPath owns, with its initial values.
NavMeshPath* CreateNavMeshPath();
// Null is allowed.
void DestroyNavMeshPath(NavMeshPath* path);
int GetStatus(const NavMeshPath& path);
} // namespace NavMeshScripts
