// The physics manager's scene queries and the conversions of the kit's hits
// into RaycastHit records.

#include "Platform/physicskit/PhysicsKitQueries.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Geometry/Ray.h"

#include <cmath>
#include <limits>

namespace
{
// The cast checks nothing, so userData must hold a Collider pointer or null. A null shape and a
// null userData both come back as null.
Collider* ColliderOf(const PhysicsKitShape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

PhysicsKitRay ToKitRay(const Ray& ray)
{
    PhysicsKitRay out;
    out.orig = ToKit(ray.m_Origin);
    out.dir = ToKit(ray.m_Direction);
    return out;
}

PhysicsKitCapsule ToKitCapsule(const Vector3f& p0, const Vector3f& p1, float radius)
{
    PhysicsKitCapsule capsule;
    capsule.p0 = ToKit(p0);
    capsule.p1 = ToKit(p1);
    capsule.radius = radius;
    return capsule;
}

PhysicsKitSphere ToKitSphere(const Vector3f& center, float radius)
{
    PhysicsKitSphere sphere;
    sphere.center = ToKit(center);
    sphere.radius = radius;
    return sphere;
}

// Appends each hit the kit reports to a list.
class RaycastCollector : public PhysicsKitRaycastReport
{
public:
    explicit RaycastCollector(std::vector<RaycastHit>& hits) : m_Hits(hits) {}
    bool onHit(const PhysicsKitRaycastHit& hit) override
    {
        m_Hits.push_back(ConvertRaycastHit(hit));
        return true;
    }

private:
    std::vector<RaycastHit>& m_Hits;
};

// Keeps the colliders of the candidate shapes that truly touch the sphere.
class CollideShapesReport : public PhysicsKitShapeReport
{
public:
    CollideShapesReport(const PhysicsKitSphere& sphere, std::vector<Collider*>& colliders)
        : m_Sphere(sphere), m_Colliders(colliders)
    {
    }
    bool onEvent(uint32_t count, PhysicsKitShape* const* shapes) override
    {
        // Room is made for the whole batch although some candidates may fail the test below: with
        // 3 colliders held and 5 shapes offered, space for 8 is asked for once.
        m_Colliders.reserve(m_Colliders.size() + count);
        for (uint32_t i = 0; i < count; ++i)
            if (shapes[i]->checkOverlapSphere(m_Sphere))
                m_Colliders.push_back(ColliderOf(shapes[i]));
        return true;
    }

private:
    PhysicsKitSphere m_Sphere;
    std::vector<Collider*>& m_Colliders;
};

// One list lives for the whole program and is handed out by reference, so its capacity is reused
// between calls. RaycastAll and CapsuleCastAll use separate lists, which lets the result of one
// survive a call of the other.
std::vector<RaycastHit>& RaycastAllList()
{
    static std::vector<RaycastHit> hits;
    return hits;
}

std::vector<RaycastHit>& CapsuleCastAllList()
{
    static std::vector<RaycastHit> hits;
    return hits;
}
} // namespace

float FiniteRayDistance(float distance)
{
    // Only positive infinity is replaced, by the largest finite float; negative infinity and NaN
    // pass through unchanged.
    return std::isinf(distance) && distance > 0.0f ? std::numeric_limits<float>::max() : distance;
}

// Sweeps multiply the direction by this distance. With an infinite one, direction (0, 0, 1) would
// give NaN in x and y, because zero times infinity is NaN, so a finite constant takes its place.
float FiniteSweepDistance(float distance)
{
    return std::isinf(distance) && distance > 0.0f ? kInfiniteSweepDistance : distance;
}

RaycastHit ConvertRaycastHit(const PhysicsKitRaycastHit& hit)
{
    RaycastHit out;
    out.point = FromKit(hit.worldImpact);
    out.normal = FromKit(hit.worldNormal);
    out.faceID = hit.faceID;
    out.distance = hit.distance;
    out.barycentricCoordinate = Vector2f(hit.u, hit.v);
    out.collider = ColliderOf(hit.shape);
    return out;
}

RaycastHit ConvertSweepHit(const PhysicsKitSweepHit& hit, float distance)
{
    RaycastHit out;
    out.point = FromKit(hit.point);
    out.normal = FromKit(hit.normal);
    out.faceID = hit.faceID;
    // The distance passed in must be the one the sweep was made with, after FiniteSweepDistance,
    // because the hit time is scaled by it: t 0.25 over a distance of 8 gives 2.
    out.distance = hit.t * distance;
    out.barycentricCoordinate = Vector2f(0.0f, 0.0f);
    out.collider = ColliderOf(hit.hitShape);
    return out;
}

// The caller's hit is written only on success; with no scene or no shape found it keeps its old
// contents.
bool PhysicsManager::Raycast(const Ray& ray, float distance, RaycastHit& hit, uint32_t layerMask)
{
    PhysicsKitScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return false;
    PhysicsKitRaycastHit kitHit;
    if (scene->raycastClosestShape(ToKitRay(ray), kAllShapes, kitHit, layerMask, FiniteRayDistance(distance),
                                   0xFFFFFFFFu) == nullptr)
        return false;
    hit = ConvertRaycastHit(kitHit);
    return true;
}

bool PhysicsManager::RaycastTest(const Ray& ray, float distance, uint32_t layerMask)
{
    PhysicsKitScene* scene = GetDynamicsScene();
    return scene != nullptr &&
           scene->raycastAnyShape(ToKitRay(ray), kAllShapes, layerMask, FiniteRayDistance(distance));
}

// The returned reference points at the shared list, so the next RaycastAll overwrites it and
// callers that keep hits must copy them. The list is cleared before the scene is looked up, so
// without a scene the result is empty, not stale.
const std::vector<RaycastHit>& PhysicsManager::RaycastAll(const Ray& ray, float distance, uint32_t layerMask)
{
    std::vector<RaycastHit>& hits = RaycastAllList();
    hits.clear();
    if (PhysicsKitScene* scene = GetDynamicsScene())
    {
        RaycastCollector collector(hits);
        scene->raycastAllShapes(ToKitRay(ray), collector, kAllShapes, layerMask, FiniteRayDistance(distance),
                                0xFFFFFFFFu);
    }
    return hits;
}

bool PhysicsManager::CapsuleCast(const Vector3f& p0, const Vector3f& p1, float radius, const Vector3f& direction,
                                 float distance, RaycastHit& hit, uint32_t layerMask)
{
    PhysicsKitScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return false;
    // The same finite distance builds the motion vector and later scales the hit time, so the
    // reported distance matches the motion that was swept.
    const float used = FiniteSweepDistance(distance);
    PhysicsKitSweepHit kitHit;
    // The sweep takes one motion vector instead of a direction and a length. There is room for a
    // single hit, and a count of zero means there is nothing to convert.
    if (scene->linearCapsuleSweep(ToKitCapsule(p0, p1, radius), ToKit(direction * used),
                                  kSweepStatics | kSweepDynamics, &kitHit, 1, layerMask) == 0)
        return false;
    hit = ConvertSweepHit(kitHit, used);
    return true;
}

const std::vector<RaycastHit>& PhysicsManager::CapsuleCastAll(const Vector3f& p0, const Vector3f& p1, float radius,
                                                              const Vector3f& direction, float distance,
                                                              uint32_t layerMask)
{
    std::vector<RaycastHit>& hits = CapsuleCastAllList();
    hits.clear();
    PhysicsKitScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return hits;
    const float used = FiniteSweepDistance(distance);
    // Hits land in a fixed stack array first, and its size is passed along as the limit for one
    // call.
    PhysicsKitSweepHit kitHits[kMaxSweepHits];
    const uint32_t count =
        scene->linearCapsuleSweep(ToKitCapsule(p0, p1, radius), ToKit(direction * used),
                                  kSweepStatics | kSweepDynamics | kSweepAllHits, kitHits, kMaxSweepHits, layerMask);
    hits.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        hits[i] = ConvertSweepHit(kitHits[i], used);
    return hits;
}

bool PhysicsManager::CheckSphere(const Vector3f& center, float radius, uint32_t layerMask)
{
    PhysicsKitScene* scene = GetDynamicsScene();
    return scene != nullptr && scene->checkOverlapSphere(ToKitSphere(center, radius), kAllShapes, layerMask);
}

bool PhysicsManager::CheckCapsule(const Vector3f& start, const Vector3f& end, float radius, uint32_t layerMask)
{
    PhysicsKitScene* scene = GetDynamicsScene();
    return scene != nullptr && scene->checkOverlapCapsule(ToKitCapsule(start, end, radius), kAllShapes, layerMask);
}

// The result is the manager's own list, valid until the next OverlapSphere clears it; callers copy
// it if they need it longer.
const std::vector<Collider*>& PhysicsManager::OverlapSphere(const Vector3f& center, float radius,
                                                            uint32_t layerMask)
{
    m_OverlapList.clear();
    PhysicsKitScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return m_OverlapList;
    const PhysicsKitSphere sphere = ToKitSphere(center, radius);
    CollideShapesReport report(sphere, m_OverlapList);
    // No shape buffer is passed, so candidates arrive through the report, which tests each against
    // the same sphere before adding its collider.
    scene->overlapSphereShapes(sphere, kAllShapes, 0, nullptr, &report, layerMask, false);
    return m_OverlapList;
}
