// The asset's questions: rays along the surface, the nearest point and edge,
// polygon paths and their corners.

#include "Runtime/NavMesh/NavMesh.h"

#include "External/Detour/Include/NavMeshPathQuery.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshPath.h"

#include <limits>

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();
// Iteration limit that lets a single ContinuePathSearch call do the work of the whole search.
const int kWholeSearchIterations = 65535;

// The nearest polygon within extents; false unless one is found with a plain
// success.
bool FindNearest(const NavMeshPathQuery& query, const Vector3f& point, const Vector3f& extents, const NavAreaFilter& filter,
                 NavPolygonRef* ref, Vector3f* nearest)
{
    *ref = 0;
    const NavMeshStatus status = query.FindNearestPolygon(point.GetPtr(), extents.GetPtr(), &filter, ref, nearest->GetPtr());
    // The equality turns away a success that carries further status bits, and the reference test
    // turns away a success that found no polygon.
    return status == kNavSuccess && *ref != 0;
}
} // namespace

// Snaps the source onto the mesh and travels from there towards the target, as a disc when the
// filter has a clearance radius and as a thin ray otherwise. Both report t, the fraction of the
// way that is free. If the source cannot be snapped or the sweep fails, the result is false and
// hit is left untouched.
bool NavMesh::Raycast(const Vector3f& source, const Vector3f& target, NavMeshHit& hit, const NavAreaFilter& filter)
{
    if (m_Query == nullptr)
        return false;
    NavPolygonRef startRef;
    Vector3f start;
    if (!FindNearest(*m_Query, source, m_QueryExtents, filter, &startRef, &start))
        return false;

    // Starts at 1, which the test below reads as an unobstructed way.
    float t = 1.0f;
    Vector3f normal;
    uint32_t mask = 0;
    const bool swept = filter.GetClearanceRadius() > 0.0f;
    if (swept)
    {
        if (NavStatusFailed(m_Query->SweepDisc(startRef, start.GetPtr(), target.GetPtr(), filter.GetClearanceRadius(), &filter, &mask,
                                               normal.GetPtr(), &t)))
            return false;
    }
    else
    {
        float cost = 0.0f;
        m_Query->CastCostRay(startRef, start.GetPtr(), target.GetPtr(), &filter, &t, normal.GetPtr(), &mask, &cost);
    }

    if (t < 1.0f)
    {
        // With start at x = 0, target at x = 10 and t = 0.25, the hit lies at x = 2.5.
        hit.position = Lerp(start, target, t);
        hit.normal = normal;
        hit.mask = int32_t(mask);
        hit.hit = 1;
    }
    else
    {
        // A clear run reports the target as the caller gave it, without snapping it to the mesh.
        hit.position = target;
        hit.normal = swept ? Vector3f() : normal;
        hit.mask = 0;
        hit.hit = 0;
    }
    // Measured from the caller's source and not from the snapped start, so a source above the
    // surface adds to the distance.
    hit.distance = Magnitude(hit.position - source);
    return hit.hit != 0;
}

bool NavMesh::SamplePosition(const Vector3f& position, NavMeshHit& hit, const NavAreaFilter& filter, float maxDistance) const
{
    if (m_Query == nullptr)
        return false;
    NavPolygonRef ref = 0;
    Vector3f nearest;
    const Vector3f box(maxDistance, maxDistance, maxDistance);
    m_Query->FindNearestPolygon(position.GetPtr(), box.GetPtr(), &filter, &ref, nearest.GetPtr());
    const float distance = Magnitude(nearest - position);
    // The box reaches farther at its corners than maxDistance, so the real distance is tested
    // again. With maxDistance 2, a point offset by 1.5 on each axis fits the box but is about 2.6
    // away and is refused. The negated form also refuses a NaN distance.
    if (ref == 0 || !(distance <= maxDistance))
    {
        hit.position = Vector3f(kInfinity, kInfinity, kInfinity);
        hit.normal = Vector3f();
        hit.distance = kInfinity;
        hit.mask = 0;
        hit.hit = 0;
        return false;
    }
    hit.position = nearest;
    hit.normal = Vector3f();
    hit.distance = distance;
    hit.mask = int32_t(m_Query->GetPolygonMask(ref));
    hit.hit = 1;
    return true;
}

bool NavMesh::FindClosestEdge(const Vector3f& position, NavMeshHit& hit, const NavAreaFilter& filter)
{
    if (m_Query == nullptr)
        return false;
    NavPolygonRef ref;
    Vector3f nearest;
    // Without a polygon nearby the result is false and hit keeps what the caller had in it.
    if (!FindNearest(*m_Query, position, m_QueryExtents, filter, &ref, &nearest))
        return false;
    hit.distance = kInfinity;
    uint32_t mask = uint32_t(hit.mask);
    const NavMeshStatus status =
        m_Query->FindNearestEdge(ref, nearest.GetPtr(), &filter, &mask, hit.normal.GetPtr(), hit.position.GetPtr());
    hit.mask = int32_t(mask);
    // The edge search starts from the snapped point, but the distance is taken from the caller's
    // position.
    hit.distance = Magnitude(hit.position - position);
    hit.hit = status == kNavSuccess ? 1 : 0;
    return hit.hit != 0;
}

// Snaps both ends, prices the layers, runs the search to its end and stores the polygons in path.
// When an end cannot be snapped, it returns 0 and path keeps its earlier contents, status
// included.
int NavMesh::CalculatePolygonPath(const Vector3f& source, const Vector3f& target, const NavAreaFilter& filter, NavMeshPath& path)
{
    if (m_Query == nullptr)
        return 0;
    NavPolygonRef endRef;
    Vector3f end;
    if (!FindNearest(*m_Query, target, m_QueryExtents, filter, &endRef, &end))
        return 0;
    NavPolygonRef startRef;
    Vector3f start;
    if (!FindNearest(*m_Query, source, m_QueryExtents, filter, &startRef, &start))
        return 0;

    // Script paths price the layers as the project sets them.
    NavAreaFilter costs = filter;
    // Only the costs of the copied filter are replaced. Without a layer manager the caller's own
    // costs stay in force.
    if (const NavMeshLayers* layers = GetNavMeshLayersPtr())
        for (int layer = 0; layer < NavMeshLayers::kLayerCount; ++layer)
            costs.SetAreaCost(layer, layers->GetLayerCost(unsigned(layer)));

    int count = 0;
    // Begin, continue and finish work on one search held in the query, so their order is fixed and
    // a failure skips the rest. The local filter outlives all three calls.
    bool failed = NavStatusFailed(m_Query->BeginPathSearch(startRef, endRef, start.GetPtr(), end.GetPtr(), &costs));
    if (!failed)
        failed = NavStatusFailed(m_Query->ContinuePathSearch(kWholeSearchIterations, nullptr));
    if (!failed)
        failed = NavStatusFailed(m_Query->FinishPathSearch(path.polygons, &count, NavMeshPath::kMaxPolygons));

    path.polygonCount = count;
    path.source = start;
    path.target = end;
    if (failed)
    {
        path.status = kNavMeshPathInvalid;
        return 0;
    }
    // The count test comes first and guards the index. With 3 polygons, polygons[2] is compared
    // with the target's polygon: a match is complete, anything else is a partial path that stops
    // short of it.
    path.status = count == 0 || path.polygons[count - 1] == endRef ? kNavMeshPathComplete : kNavMeshPathPartial;
    return count;
}

int NavMesh::CalculateCorners(const NavMeshPath& path, Vector3f* corners, int maxCorners) const
{
    static_assert(sizeof(Vector3f) == sizeof(float) * 3, "corners are written as packed floats");
    // A positive maxCorners is also what makes taking corners[0] below valid.
    if (m_Query == nullptr || maxCorners <= 0)
        return 0;
    int count = 0;
    const NavMeshStatus status =
        m_Query->BuildStraightPath(path.source.GetPtr(), path.target.GetPtr(), path.polygons, path.polygonCount, 0,
                                   corners[0].GetPtr(), nullptr, nullptr, &count, maxCorners);
    // Anything but a plain success gives no corners, even if some were written to the buffer.
    return status == kNavSuccess ? count : 0;
}
