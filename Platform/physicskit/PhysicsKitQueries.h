#pragma once
// What the kit's scene queries take and give: rays, spheres and capsules,
// ray and sweep hits, and the reports that receive many hits or shapes.
// Queries filter shapes by the bit of their group in a 32-bit mask and by
// whether their actor is static or dynamic. Plain data; any thread.

#include "Platform/physicskit/PhysicsKitTypes.h"

#include <cstdint>

class PhysicsKitShape;

// A ray: origin and unit direction.
struct PhysicsKitRay
{
    PhysicsKitVec3 orig;
    PhysicsKitVec3 dir;
};

struct PhysicsKitSphere
{
    PhysicsKitVec3 center;
    float radius = 0.0f;
};

// A capsule: the segment between its cap centres and its radius.
struct PhysicsKitCapsule
{
    PhysicsKitVec3 p0, p1;
    float radius = 0.0f;
};

// Which actors' shapes a query looks at.
enum PhysicsKitShapesType
{
    kStaticShapes = 1,
    kDynamicShapes = 2,
    kAllShapes = 3,
};

// Sweep flags: the shapes looked at, and every hit rather than the closest.
enum PhysicsKitSweepFlags
{
    kSweepStatics = 1,
    kSweepDynamics = 2,
    kSweepAllHits = 8,
};

struct PhysicsKitRaycastHit
{
    PhysicsKitShape* shape = nullptr;
    PhysicsKitVec3 worldImpact;
    PhysicsKitVec3 worldNormal;
    // Triangle meshes: the hit triangle's index, and (u, v) with
    // impact = (1 - u - v) V0 + u V1 + v V2. Other shapes: 0.
    uint32_t faceID = 0;
    float distance = 0.0f;
    float u = 0.0f, v = 0.0f;
};

struct PhysicsKitSweepHit
{
    PhysicsKitShape* hitShape = nullptr;
    PhysicsKitShape* sweepShape = nullptr; // the actor's shape that hit; null for a capsule sweep
    PhysicsKitVec3 point;
    PhysicsKitVec3 normal;
    float t = 0.0f; // fraction of the motion; 0 for a shape overlapped at the start
    uint32_t faceID = 0;
};

// Receives each hit of raycastAllShapes; false stops the query.
class PhysicsKitRaycastReport
{
public:
    virtual ~PhysicsKitRaycastReport() {}
    virtual bool onHit(const PhysicsKitRaycastHit& hit) = 0;
};

// Receives candidate shapes of an overlap query in batches; false stops it.
class PhysicsKitShapeReport
{
public:
    virtual ~PhysicsKitShapeReport() {}
    virtual bool onEvent(uint32_t count, PhysicsKitShape* const* shapes) = 0;
};
