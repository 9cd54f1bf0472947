/*
 * Answers script queries by finding the current scene's mesh, turning the layer mask into a filter
 * and handing the call to NavMesh. The mesh is looked up again for each query and never stored
 * here, so a scene change needs no notice. When there is none, the functions produce the empty
 * result themselves.
 */
#include "Runtime/NavMesh/NavMeshScriptQueries.h"

#include "External/Detour/Include/NavMeshPathQuery.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshSettings.h"

#include <limits>

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

// An infinite distance loses against any finite one, so a caller picking the nearest of several
// hits passes over this record.
void SetNotFound(NavMeshHit& hit)
{
    hit.position = Vector3f(kInfinity, kInfinity, kInfinity);
    hit.normal = Vector3f();
    hit.distance = kInfinity;
    hit.mask = 0;
    hit.hit = 0;
}
} // namespace

namespace NavMeshScripts
{
NavMesh* SceneNavMesh()
{
    const NavMeshSettings* settings = GetNavMeshSettingsPtr();
    NavMesh* mesh = settings != nullptr ? settings->GetNavMesh() : nullptr;
    // A mesh without a query cannot answer anything and is reported as null, which leaves callers
    // a single test to make.
    return mesh != nullptr && mesh->GetNavMeshQuery() != nullptr ? mesh : nullptr;
}

bool Raycast(const Vector3f& source, const Vector3f& target, NavMeshHit& hit, uint32_t mask)
{
    if (NavMesh* mesh = SceneNavMesh())
        return mesh->Raycast(source, target, hit, NavAreaFilter(mask));
    // The ray counts as unobstructed: from the origin to (0, 0, 5) it gives that point and
    // distance 5.
    hit.position = target;
    hit.normal = Vector3f();
    hit.distance = Magnitude(target - source);
    hit.hit = 0;
    return false;
}

bool SamplePosition(const Vector3f& position, NavMeshHit& hit, float maxDistance, uint32_t mask)
{
    if (const NavMesh* mesh = SceneNavMesh())
        return mesh->SamplePosition(position, hit, NavAreaFilter(mask), maxDistance);
    SetNotFound(hit);
    return false;
}

bool FindClosestEdge(const Vector3f& position, NavMeshHit& hit, uint32_t mask)
{
    if (NavMesh* mesh = SceneNavMesh())
        return mesh->FindClosestEdge(position, hit, NavAreaFilter(mask));
    SetNotFound(hit);
    return false;
}

bool CalculatePathInternal(const Vector3f& source, const Vector3f& target, uint32_t mask, NavMeshPath& path)
{
    NavMesh* mesh = SceneNavMesh();
    // A partial path counts as true as well; the status in path tells the two apart.
    return mesh != nullptr && mesh->CalculatePolygonPath(source, target, NavAreaFilter(mask), path) > 0;
}

void CalculateCornersInternal(const NavMeshPath& path, dynamic_array<Vector3f>& corners)
{
    // Cleared first, so the early return below leaves an empty array.
    corners.clear();
    const NavMesh* mesh = SceneNavMesh();
    if (mesh == nullptr || path.polygonCount < 1)
        return;
    // A straight path has at most one corner per portal plus its two ends.
    corners.resize_uninitialized(size_t(path.polygonCount) + 2);
    // A path of 4 polygons gets room for 6 corners.
    const int count = mesh->CalculateCorners(path, corners.data(), int(corners.size()));
    // Cuts off the uninitialised tail; a count of 0 leaves the array empty.
    corners.resize_uninitialized(size_t(count));
}

NavMeshPath* CreateNavMeshPath()
{
    return ORREX_NEW(NavMeshPath, kMemNavigation)();
}

void DestroyNavMeshPath(NavMeshPath* path)
{
    // The label must be the one CreateNavMeshPath allocates with.
    ORREX_DELETE(path, kMemNavigation);
}

int GetStatus(const NavMeshPath& path)
{
    return path.status;
}
} // namespace NavMeshScripts
