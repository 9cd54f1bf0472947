// The scene's queries over Bullet: candidates come from the broadphase (its
// ray walk or a box test), then each candidate shape is tested alone so the
// group mask, the raycasting flag and the static or dynamic choice apply per
// shape, not per actor.

#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitBullet.h"
#include "Platform/physicskit/PhysicsKitMeshes.h"
#include "Platform/physicskit/PhysicsKitObjectShapes.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsKitShape.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// A controller's sweep meets only surfaces it moves into more steeply than
// this cosine; Bullet's normals of a surface it slides along wobble by 1e-6.
const float kGrazingCosine = 1e-3f;
// Overlap candidates go to a report this many at a time.
const uint32_t kReportBatch = 64;

typedef std::vector<const btCollisionObject*> Candidates;

// One list for every query: queries run on the main thread, one at a time.
Candidates& ReusedCandidates()
{
    static Candidates candidates;
    // Clearing keeps the storage for the next query. The returned list is good only until the next
    // call, so a report called in the middle of a query must not start another one.
    candidates.clear();
    return candidates;
}

// Visits each shape of a collision object with its world transform.
template<class Visit>
bool ForEachShape(const btCollisionObject* object, Visit&& visit)
{
    // The visitor answers true to go on. The first false ends the walk and is passed back, so
    // callers can stop their own loop over the objects as well.
    const btTransform& objectPose = object->getWorldTransform();
    // Cloths are not found by queries.
    if (object->getUserIndex() == kClothObjectIndex)
        return true;
    const btCompoundShape* compound = KitCompound(*object);
    // Without a compound the object is a single kit shape, and the index 0 is ignored.
    if (compound == nullptr)
        return visit(*KitShapeOfChild(*object, 0), objectPose);
    // A child's transform is relative to the object, so the object's pose is applied on the left.
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
        if (!visit(*KitShapeOfChild(*object, i), objectPose * compound->getChildTransform(i)))
            return false;
    return true;
}

// Each group is one bit of the mask: a shape in group 3 passes when bit 8 is set. Groups must stay
// below 32 for the shift to be defined. Static or dynamic is decided by the shape's actor.
bool Admits(const PhysicsKitShape& shape, int shapesType, uint32_t groups)
{
    if ((groups & (1u << shape.getGroup())) == 0)
        return false;
    return (shapesType & (shape.getActor().isDynamic() ? kDynamicShapes : kStaticShapes)) != 0;
}

bool IsPositiveFinite(float value)
{
    return std::isfinite(value) && value > 0.0f;
}

// Gathers objects during Bullet's broadphase walk. Refusing each one in needsCollision keeps
// Bullet from running its own narrow test, so addSingleResult is not reached and the ray is not
// shortened by a hit.
struct RayCandidates : public btCollisionWorld::RayResultCallback
{
    explicit RayCandidates(Candidates& list) : objects(list) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult&, bool) override { return 1.0f; }
    Candidates& objects;
};

struct BoundsCandidates : public btBroadphaseAabbCallback
{
    explicit BoundsCandidates(Candidates& list) : objects(list) {}
    bool process(const btBroadphaseProxy* proxy) override
    {
        objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    Candidates& objects;
};

void GatherInBounds(const btDiscreteDynamicsWorld& world, const btVector3& min, const btVector3& max,
                    Candidates& out)
{
    BoundsCandidates gather(out);
    // The cast is needed because aabbTest is not a const method, though the walk only reads the
    // tree.
    const_cast<btDiscreteDynamicsWorld&>(world).getBroadphase()->aabbTest(min, max, gather);
}

// The closest hit of one shape along a ray.
struct ShapeRayResult : public btCollisionWorld::RayResultCallback
{
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        // Bullet may call this for several triangles of one mesh. The returned fraction tells it
        // how much of the ray is still of interest.
        if (result.m_hitFraction > m_closestHitFraction)
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        // hasHit() looks at this pointer, so a hit that did not set it would read as a miss.
        m_collisionObject = result.m_collisionObject;
        // Bullet says which frame the normal is in. A local one is turned by basis, which the
        // caller must set before the test.
        normal = normalInWorldSpace ? result.m_hitNormalLocal : basis * result.m_hitNormalLocal;
        // Only shapes with parts give this information; -1 marks a hit without a triangle.
        triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        return m_closestHitFraction;
    }
    btMatrix3x3 basis;
    btVector3 normal;
    int triangle = -1;
};

// (u, v) of a point in the triangle's plane, in the mesh's own frame.
void Barycentric(const PhysicsKitTriangleMesh& mesh, uint32_t triangle, const btVector3& point, float& u, float& v)
{
    // Set first, so that an index out of range or a triangle without area leaves (0, 0).
    u = v = 0.0f;
    if (triangle >= mesh.GetTriangleCount())
        return;
    const uint16_t* t = mesh.GetTriangles() + 3 * triangle;
    const float* p = mesh.GetPoints();
    const btVector3 a(p[3 * t[0]], p[3 * t[0] + 1], p[3 * t[0] + 2]);
    const btVector3 b(p[3 * t[1]], p[3 * t[1] + 1], p[3 * t[1] + 2]);
    const btVector3 c(p[3 * t[2]], p[3 * t[2] + 1], p[3 * t[2] + 2]);
    const btVector3 e1 = b - a, e2 = c - a, w = point - a;
    const btScalar d11 = e1.dot(e1), d12 = e1.dot(e2), d22 = e2.dot(e2);
    // This is the squared length of the cross product of the two edges, 0 when the corners lie on
    // one line.
    const btScalar denominator = d11 * d22 - d12 * d12;
    if (denominator == 0.0f)
        return;
    // Solves point = a + u * e1 + v * e2. With a = (0, 0, 0), b = (2, 0, 0), c = (0, 4, 0) and the
    // point (1, 1, 0), the denominator is 64, u = 16 * 2 / 64 = 0.5 and v = 4 * 4 / 64 = 0.25.
    u = (d22 * w.dot(e1) - d12 * w.dot(e2)) / denominator;
    v = (d11 * w.dot(e2) - d12 * w.dot(e1)) / denominator;
}

// The ray of length `length` against one shape.
bool RayHitsShape(const PhysicsKitShape& shape, const btTransform& pose, const btCollisionObject* object,
                  const PhysicsKitRay& ray, float length, PhysicsKitRaycastHit& hit)
{
    const btVector3 origin = ToBullet(ray.orig);
    const btVector3 direction = ToBullet(ray.dir);
    const btTransform from(btQuaternion::getIdentity(), origin);
    // The direction should be unit length: the hit distance is worked out below as a fraction of
    // length, which is a true distance only then.
    const btTransform to(btQuaternion::getIdentity(), origin + direction * length);
    ShapeRayResult result;
    result.basis = pose.getBasis();
    // Tests just this shape at the given pose, whatever shape the object itself carries. The
    // object serves to identify the result.
    btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(object), shape.GetBulletShape(), pose,
                                    result);
    if (!result.hasHit())
        return false;
    hit.shape = const_cast<PhysicsKitShape*>(&shape);
    // A fraction of 0.25 on a ray of length 40 is a distance of 10.
    hit.distance = result.m_closestHitFraction * length;
    const btVector3 impact = origin + direction * hit.distance;
    hit.worldImpact = FromBullet(impact);
    hit.worldNormal = FromBullet(result.normal.safeNormalize());
    hit.faceID = 0;
    hit.u = hit.v = 0.0f;
    if (shape.getType() == kShapeMesh && result.triangle >= 0)
    {
        hit.faceID = (uint32_t)result.triangle;
        // The mesh's points are stored in its own frame, so the impact is brought back into that
        // frame first.
        Barycentric(*shape.getTriangleMesh(), hit.faceID, pose.invXform(impact), hit.u, hit.v);
    }
    return true;
}

// Every hit lies inside the broadphase's box, so a longer ray than the
// farthest corner adds nothing; Bullet's float arithmetic overflows on the
// largest distances.
float UsefulRayLength(const btDiscreteDynamicsWorld& world, const PhysicsKitRay& ray, float maxDist)
{
    // Shorter rays are well within float range.
    const float kLongRay = 1e6f;
    if (maxDist <= kLongRay)
        return maxDist;
    btVector3 min, max;
    world.getBroadphase()->getBroadphaseAabb(min, max);
    const btVector3 origin = ToBullet(ray.orig);
    btScalar reach = 0.0f;
    for (int corner = 0; corner < 8; ++corner)
    {
        // The three bits of the counter pick the maximum or minimum per axis: corner 5 is maximum
        // x, minimum y, maximum z.
        const btVector3 p((corner & 1) ? max.x() : min.x(), (corner & 2) ? max.y() : min.y(),
                          (corner & 4) ? max.z() : min.z());
        reach = std::max(reach, (p - origin).length());
    }
    // A reach that overflowed or came from unusable bounds cannot shorten the ray, so the caller's
    // distance stands.
    if (!std::isfinite(reach))
        return maxDist;
    // The extra 1% and 1 m keep rounding from cutting off a hit at the farthest corner. With that
    // corner 2000 m away, a ray of the largest float becomes 2021 m long.
    return std::min(maxDist, reach * 1.01f + 1.0f);
}

// Calls hitFound for each admitted shape the ray hits; it answers whether
// to go on.
template<class HitFound>
void CastRay(const PhysicsKitScene& scene, const PhysicsKitRay& ray, int shapesType, uint32_t groups, float maxDist,
             HitFound&& hitFound)
{
    // Shapes are met in the order the broadphase lists their objects, not by distance, so a caller
    // that wants the nearest has to look at every hit.
    if (!IsPositiveFinite(maxDist))
    {
        scene.Refuse("raycast: the distance is not finite and > 0");
        return;
    }
    const btDiscreteDynamicsWorld& world = scene.GetWorld();
    const float length = UsefulRayLength(world, ray, maxDist);
    Candidates& candidates = ReusedCandidates();
    RayCandidates gather(candidates);
    const btVector3 origin = ToBullet(ray.orig);
    // Only gathers objects whose boxes the ray may cross. The exact tests below use the same
    // length, so their fractions refer to the same ray.
    world.rayTest(origin, origin + ToBullet(ray.dir) * length, gather);
    for (const btCollisionObject* object : candidates)
    {
        const bool goOn = ForEachShape(object, [&](const PhysicsKitShape& shape, const btTransform& pose) {
            // True means go on to the next shape, so a shape that is not admitted or not hit does
            // not end the cast.
            if (!Admits(shape, shapesType, groups) || (shape.getFlags() & kShapeDisableRaycasting) != 0)
                return true;
            PhysicsKitRaycastHit hit;
            if (!RayHitsShape(shape, pose, object, ray, length, hit))
                return true;
            return hitFound(hit);
        });
        if (!goOn)
            return;
    }
}

// Touching: any contact point at a distance of 0 or less.
struct TouchResult : public btCollisionWorld::ContactResultCallback
{
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        // Bullet can also report points that are still slightly apart; those do not count. The
        // first touching point is kept and later ones are ignored.
        if (point.getDistance() <= 0.0f && !touching)
        {
            touching = true;
            // Side B is the kit shape, because Touches passes it as the second object.
            pointOnShape = point.getPositionWorldOnB();
        }
        return 0.0f;
    }
    bool touching = false;
    btVector3 pointOnShape;
};

bool Touches(const btDiscreteDynamicsWorld& world, btCollisionShape& query, const btTransform& queryPose,
             const PhysicsKitShape& shape, btVector3* pointOnShape)
{
    // Two temporary objects that are not added to the world carry the shapes, so the actor's own
    // object and its other shapes play no part. The world only supplies the collision algorithms.
    btCollisionObject a;
    a.setCollisionShape(&query);
    a.setWorldTransform(queryPose);
    btCollisionObject b;
    b.setCollisionShape(shape.GetBulletShape());
    b.setWorldTransform(ToBullet(shape.getGlobalPose()));
    TouchResult result;
    const_cast<btDiscreteDynamicsWorld&>(world).contactPairTest(&a, &b, result);
    // Without a touch the caller's point is left as it was.
    if (result.touching && pointOnShape != nullptr)
        *pointOnShape = result.pointOnShape;
    return result.touching;
}

// A Bullet capsule (along its y axis) between the segment's ends.
struct CapsuleGeometry
{
    // Bullet's capsule height leaves out the round ends, so it is just the distance between the
    // two points. For (0, 0, 0) to (0, 2, 0) with radius 0.5 the height is 2, the centre (0, 1, 0)
    // and the full length 3.
    explicit CapsuleGeometry(const PhysicsKitCapsule& capsule)
        : shape(capsule.radius, (ToBullet(capsule.p1) - ToBullet(capsule.p0)).length())
    {
        const btVector3 p0 = ToBullet(capsule.p0), p1 = ToBullet(capsule.p1);
        const btVector3 axis = p1 - p0;
        btQuaternion rotation = btQuaternion::getIdentity();
        // Equal ends make the capsule a ball, which needs no turn; normalizing the zero axis would
        // divide by zero.
        if (axis.length2() > 0.0f)
            rotation = shortestArcQuat(btVector3(0, 1, 0), axis.normalized());
        pose = btTransform(rotation, (p0 + p1) * 0.5f);
    }
    btCapsuleShape shape;
    btTransform pose;
};

bool IsValidCapsule(const PhysicsKitCapsule& capsule)
{
    // One NaN or infinite coordinate makes the whole sum non-finite, since opposite infinities add
    // up to NaN, so one test covers three values.
    return IsPositiveFinite(capsule.radius) && std::isfinite(capsule.p0.x + capsule.p0.y + capsule.p0.z) &&
           std::isfinite(capsule.p1.x + capsule.p1.y + capsule.p1.z);
}

// The closest hit of one shape along a sweep.
struct ShapeSweepResult : public btCollisionWorld::ConvexResultCallback
{
    // Keeps the nearest hit, as the ray version does, but stores no object: for a sweep hasHit()
    // asks whether the closest fraction is below 1.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        if (result.m_hitFraction > m_closestHitFraction)
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        normal = normalInWorldSpace ? result.m_hitNormalLocal : basis * result.m_hitNormalLocal;
        // Unlike the normal, the point is not turned; SweepConvex hands it on as the world hit
        // point.
        point = result.m_hitPointLocal;
        triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        return m_closestHitFraction;
    }
    btMatrix3x3 basis;
    btVector3 normal;
    btVector3 point;
    int triangle = -1;
};

// A convex shape moved without turning against another: Bullet's linear
// GJK cast, without the bounds of angular motion its general cast works out.
void CastLinear(btConvexShape& cast, const btTransform& from, const btTransform& to, btConvexShape& other,
                const btTransform& otherPose, ShapeSweepResult& result)
{
    btVoronoiSimplexSolver simplex;
    btGjkConvexCast caster(&cast, &other, &simplex);
    btConvexCast::CastResult castResult;
    castResult.m_fraction = 1.0f;
    castResult.m_allowedPenetration = 0.0f;
    // The other shape is given the same pose for start and end because it stands still. On a miss
    // or a normal too short to use, result stays untouched and so reads as no hit.
    if (!caster.calcTimeOfImpact(from, to, otherPose, otherPose, castResult) ||
        castResult.m_normal.length2() <= 0.0001f)
        return;
    // Lowering the fraction below 1 is what makes hasHit() true for the caller.
    result.m_closestHitFraction = castResult.m_fraction;
    result.normal = castResult.m_normal.normalized();
    result.point = castResult.m_hitPoint;
    result.triangle = -1;
}

// How a sweep treats what it meets. A controller's sweep passes triggers
// and actors that take part in no pair, and leaves a shape it starts
// touching to Bullet's cast, which answers it with the true normal (or not
// at all when moving away) rather than as a hit at t = 0.
struct SweepRules
{
    // The actor whose shapes are passed over, so that it does not hit itself. Null passes over
    // none.
    const PhysicsKitActor* own = nullptr;
    // Copied into each hit to tell which shape of the actor was swept; null for a free capsule.
    PhysicsKitShape* sweepShape = nullptr;
    bool forController = false;
};

// One convex shape at pose moved by motion against the candidates; fills
// hits (all, or keeps the closest in hits[0]).
void SweepConvex(const PhysicsKitScene& scene, btConvexShape& cast, const btTransform& pose,
                 const btVector3& motion, uint32_t flags, const SweepRules& rules,
                 std::vector<PhysicsKitSweepHit>& hits)
{
    const PhysicsKitActor* own = rules.own;
    PhysicsKitShape* sweepShape = rules.sweepShape;
    const btDiscreteDynamicsWorld& world = scene.GetWorld();
    btVector3 min, max;
    // The box is stretched to hold the shape at both ends of the motion: one from 0 to 1 on x,
    // moved by -3, becomes -3 to 1.
    cast.getAabb(pose, min, max);
    const btVector3 endMin = min + motion, endMax = max + motion;
    min.setMin(endMin);
    max.setMax(endMax);
    Candidates& candidates = ReusedCandidates();
    GatherInBounds(world, min, max, candidates);
    // The sweep bits go to Admits as its static and dynamic choice, so the two sets of flags must
    // share their values.
    const int shapesType = (int)(flags & (kSweepStatics | kSweepDynamics));
    // With no motion the direction is zero, and the grazing test below then drops each hit of a
    // controller.
    const btVector3 direction = motion.length2() > 0.0f ? motion.normalized() : btVector3(0, 0, 0);
    const btTransform end(pose.getBasis(), pose.getOrigin() + motion);
    for (const btCollisionObject* object : candidates)
    {
        ForEachShape(object, [&](PhysicsKitShape& shape, const btTransform& shapeWorld) {
            // The full mask lets every group through here; the capsule sweeps filter groups
            // afterwards with KeepGroups.
            if (&shape.getActor() == own || !Admits(shape, shapesType, 0xFFFFFFFFu))
                return true;
            if (rules.forController &&
                (shape.isTrigger() || shape.getActor().readActorFlag(kActorDisableCollision)))
                return true;
            // The broadphase's boxes are grown by the contact threshold, so
            // the ground under a controller is a candidate of every sweep;
            // the shape's own box rules most of them out before a cast.
            if (rules.forController)
            {
                btVector3 shapeMin, shapeMax;
                shape.GetBulletShape()->getAabb(shapeWorld, shapeMin, shapeMax);
                if (!TestAabbAgainstAabb2(min, max, shapeMin, shapeMax))
                    return true;
            }
            PhysicsKitSweepHit hit;
            hit.hitShape = &shape;
            hit.sweepShape = sweepShape;
            btVector3 touch;
            // Bullet's cast can miss what the shape already overlaps.
            if (!rules.forController && Touches(world, cast, pose, shape, &touch))
            {
                // An overlap has no moment of impact, so the hit is placed at the start, with a
                // normal pointing straight back against the motion.
                hit.t = 0.0f;
                hit.point = FromBullet(touch);
                hit.normal = FromBullet(-direction);
            }
            else
            {
                const btTransform shapePose = rules.forController ? shapeWorld : ToBullet(shape.getGlobalPose());
                ShapeSweepResult result;
                // The basis has to come from the same pose the cast uses, or a local normal would
                // be turned wrongly.
                result.basis = shapePose.getBasis();
                // The cast to btConvexShape is valid only after isConvex(). Triangle meshes and
                // other concave shapes go through Bullet's general query.
                if (rules.forController && shape.GetBulletShape()->isConvex())
                    CastLinear(cast, pose, end, *static_cast<btConvexShape*>(shape.GetBulletShape()), shapePose,
                               result);
                else
                    btCollisionWorld::objectQuerySingle(&cast, pose, end, const_cast<btCollisionObject*>(object),
                                                        shape.GetBulletShape(), shapePose, result, 0.0f);
                if (!result.hasHit())
                    return true;
                // A controller sliding along a surface is not stopped by it.
                if (rules.forController && result.normal.safeNormalize().dot(direction) > -kGrazingCosine)
                    return true;
                // A fraction of the motion, not a distance: 0.5 on a motion of 4 m means 2 m
                // travelled.
                hit.t = result.m_closestHitFraction;
                hit.point = FromBullet(result.point);
                hit.normal = FromBullet(result.normal.safeNormalize());
                hit.faceID = result.triangle >= 0 ? (uint32_t)result.triangle : 0u;
            }
            // Every hit is appended, whatever its distance. Sorting and cutting the list is left
            // to FinishSweep.
            hits.push_back(hit);
            return true;
        });
    }
}

// Sorts by time of impact and copies out the first hits; the stable sort keeps hits with equal t
// in the order they were found. With 5 found and room for 3, it writes 3 when all hits are wanted
// and 1 otherwise. With maxHits 0 nothing is written.
uint32_t FinishSweep(std::vector<PhysicsKitSweepHit>& found, uint32_t flags, PhysicsKitSweepHit* hits,
                     uint32_t maxHits)
{
    std::stable_sort(found.begin(), found.end(),
                     [](const PhysicsKitSweepHit& a, const PhysicsKitSweepHit& b) { return a.t < b.t; });
    const uint32_t wanted = (flags & kSweepAllHits) != 0 ? maxHits : std::min(maxHits, 1u);
    const uint32_t count = std::min(wanted, (uint32_t)found.size());
    std::copy(found.begin(), found.begin() + count, hits);
    return count;
}

std::vector<PhysicsKitSweepHit>& ReusedSweepHits()
{
    // Kept apart from the candidate list because SweepActor collects the hits of several sweeps
    // here, while the candidates are cleared for each of them.
    static std::vector<PhysicsKitSweepHit> hits;
    hits.clear();
    return hits;
}

// Has to run before FinishSweep: a nearer hit in an unwanted group would otherwise take the place
// of a wanted one behind it.
void KeepGroups(std::vector<PhysicsKitSweepHit>& found, uint32_t groups)
{
    found.erase(std::remove_if(found.begin(), found.end(),
                               [groups](const PhysicsKitSweepHit& hit) {
                                   return (groups & (1u << hit.hitShape->getGroup())) == 0;
                               }),
                found.end());
}

bool IsValidMotion(const PhysicsKitVec3& motion)
{
    // A zero motion is refused, and so is one so long that its squared length overflows to
    // infinity.
    const float length = ToBullet(motion).length();
    return IsPositiveFinite(length);
}

// Whether the query shape touches an admitted shape among the candidates
// in its bounds.
bool AnyTouching(const PhysicsKitScene& scene, btCollisionShape& query, const btTransform& pose, int shapesType,
                 uint32_t groups)
{
    const btDiscreteDynamicsWorld& world = scene.GetWorld();
    btVector3 min, max;
    query.getAabb(pose, min, max);
    Candidates& candidates = ReusedCandidates();
    GatherInBounds(world, min, max, candidates);
    for (const btCollisionObject* object : candidates)
    {
        const bool none = ForEachShape(object, [&](const PhysicsKitShape& shape, const btTransform&) {
            // The answer is inverted: a touch returns false, which stops the walk. The cheap
            // filter runs first, so the contact test is spent on admitted shapes only.
            return !(Admits(shape, shapesType, groups) && Touches(world, query, pose, shape, nullptr));
        });
        if (!none)
            return true;
    }
    return false;
}

bool BoundsOverlap(const PhysicsKitBounds& a, const btVector3& min, const btVector3& max)
{
    // Boxes that only share a face count as overlapping.
    return a.min.x <= max.x() && a.max.x >= min.x() && a.min.y <= max.y() && a.max.y >= min.y() &&
           a.min.z <= max.z() && a.max.z >= min.z();
}
} // namespace

PhysicsKitShape* PhysicsKitScene::raycastClosestShape(const PhysicsKitRay& ray, int shapesType,
                                                      PhysicsKitRaycastHit& hit, uint32_t groups, float maxDist,
                                                      uint32_t) const
{
    PhysicsKitRaycastHit closest;
    CastRay(*this, ray, shapesType, groups, maxDist, [&](const PhysicsKitRaycastHit& found) {
        // On equal distances the first hit found stays.
        if (closest.shape == nullptr || found.distance < closest.distance)
            closest = found;
        return true;
    });
    // On a miss the caller's hit is left unchanged, so the returned pointer has to be checked
    // first.
    if (closest.shape != nullptr)
        hit = closest;
    return closest.shape;
}

bool PhysicsKitScene::raycastAnyShape(const PhysicsKitRay& ray, int shapesType, uint32_t groups, float maxDist) const
{
    bool any = false;
    CastRay(*this, ray, shapesType, groups, maxDist, [&](const PhysicsKitRaycastHit&) {
        any = true;
        // One hit settles the answer, so the cast stops there.
        return false;
    });
    return any;
}

uint32_t PhysicsKitScene::raycastAllShapes(const PhysicsKitRay& ray, PhysicsKitRaycastReport& report,
                                           int shapesType, uint32_t groups, float maxDist, uint32_t) const
{
    uint32_t count = 0;
    CastRay(*this, ray, shapesType, groups, maxDist, [&](const PhysicsKitRaycastHit& hit) {
        // Counted before the report answers, so the hit on which it stops the cast is included.
        // Hits arrive unsorted.
        ++count;
        return report.onHit(hit);
    });
    return count;
}

uint32_t PhysicsKitScene::linearCapsuleSweep(const PhysicsKitCapsule& capsule, const PhysicsKitVec3& motion,
                                             uint32_t flags, PhysicsKitSweepHit* hits, uint32_t maxHits,
                                             uint32_t groups) const
{
    if (!IsValidMotion(motion) || !IsValidCapsule(capsule))
    {
        Refuse("linearCapsuleSweep: the motion or capsule is not finite and > 0");
        return 0;
    }
    CapsuleGeometry geometry(capsule);
    std::vector<PhysicsKitSweepHit>& found = ReusedSweepHits();
    // Default rules: no actor is passed over, and a shape the capsule already overlaps is a hit at
    // t = 0.
    SweepConvex(*this, geometry.shape, geometry.pose, ToBullet(motion), flags, SweepRules(), found);
    KeepGroups(found, groups);
    return FinishSweep(found, flags, hits, maxHits);
}

bool PhysicsKitScene::SweepControllerCapsule(const PhysicsKitCapsule& capsule, const PhysicsKitVec3& motion,
                                             uint32_t groups, const PhysicsKitActor& own,
                                             PhysicsKitSweepHit& hit) const
{
    // Expects a valid capsule and motion from the caller; unlike linearCapsuleSweep it reports no
    // refusal.
    CapsuleGeometry geometry(capsule);
    std::vector<PhysicsKitSweepHit>& found = ReusedSweepHits();
    SweepRules rules;
    rules.own = &own;
    rules.forController = true;
    SweepConvex(*this, geometry.shape, geometry.pose, ToBullet(motion), kSweepStatics | kSweepDynamics, rules,
                found);
    KeepGroups(found, groups);
    // Without the all-hits flag at most one hit comes back, the nearest; hit is written only when
    // the result is true.
    return FinishSweep(found, 0, &hit, 1) == 1;
}

uint32_t PhysicsKitScene::SweepActor(const PhysicsKitActor& actor, const PhysicsKitVec3& motion, uint32_t flags,
                                     PhysicsKitSweepHit* hits, uint32_t maxHits) const
{
    if (!IsValidMotion(motion))
    {
        Refuse("linearSweep: the motion is not finite and > 0");
        return 0;
    }
    std::vector<PhysicsKitSweepHit>& found = ReusedSweepHits();
    for (int i = 0; i < actor.getNbShapes(); ++i)
    {
        PhysicsKitShape* shape = actor.getShapes()[i];
        // Bullet can only sweep convex shapes, so triangle meshes of the actor are left out, as
        // are triggers and shapes without a Bullet shape.
        if (shape->isTrigger() || shape->GetBulletShape() == nullptr || !shape->GetBulletShape()->isConvex())
            continue;
        SweepRules rules;
        rules.own = &actor;
        rules.sweepShape = shape;
        // Each shape is swept on its own into the same list, so one obstacle can appear once per
        // shape that meets it. FinishSweep then orders them all together.
        SweepConvex(*this, *static_cast<btConvexShape*>(shape->GetBulletShape()), ToBullet(shape->getGlobalPose()),
                    ToBullet(motion), flags, rules, found);
    }
    return FinishSweep(found, flags, hits, maxHits);
}

bool PhysicsKitScene::checkOverlapSphere(const PhysicsKitSphere& sphere, int shapesType, uint32_t groups) const
{
    if (!IsPositiveFinite(sphere.radius))
    {
        Refuse("checkOverlapSphere: the radius is not finite and > 0");
        return false;
    }
    btSphereShape query(sphere.radius);
    return AnyTouching(*this, query, btTransform(btQuaternion::getIdentity(), ToBullet(sphere.center)), shapesType,
                       groups);
}

bool PhysicsKitScene::checkOverlapCapsule(const PhysicsKitCapsule& capsule, int shapesType, uint32_t groups) const
{
    if (!IsValidCapsule(capsule))
    {
        Refuse("checkOverlapCapsule: the radius is not finite and > 0");
        return false;
    }
    CapsuleGeometry geometry(capsule);
    return AnyTouching(*this, geometry.shape, geometry.pose, shapesType, groups);
}

// Returns the number of shapes found, which can be more than the buffer holds. With 70 found, a
// count of 10 and a report that goes on, the buffer gets the first 10, the report gets batches of
// 64 and 6, and the result is 70.
uint32_t PhysicsKitScene::overlapSphereShapes(const PhysicsKitSphere& sphere, int shapesType, uint32_t count,
                                              PhysicsKitShape** buffer, PhysicsKitShapeReport* report,
                                              uint32_t groups, bool accurate) const
{
    if (!IsPositiveFinite(sphere.radius))
    {
        Refuse("overlapSphereShapes: the radius is not finite and > 0");
        return 0;
    }
    const btVector3 center = ToBullet(sphere.center);
    const btVector3 extent(sphere.radius, sphere.radius, sphere.radius);
    const btVector3 min = center - extent, max = center + extent;
    Candidates& candidates = ReusedCandidates();
    GatherInBounds(GetWorld(), min, max, candidates);
    PhysicsKitShape* batch[kReportBatch];
    uint32_t inBatch = 0;
    uint32_t found = 0;
    bool goOn = true;
    for (const btCollisionObject* object : candidates)
    {
        ForEachShape(object, [&](PhysicsKitShape& shape, const btTransform&) {
            // The broadphase box covers an actor's whole object, so each shape's own bounds are
            // tested again.
            if (!Admits(shape, shapesType, groups) || !BoundsOverlap(shape.getWorldBounds(), min, max))
                return true;
            // Without accurate, overlapping the box around the sphere is enough, so a shape near a
            // corner of that box counts though the sphere misses it. The exact test does not use
            // the shared candidate list, so it may run inside this loop.
            if (accurate && !shape.checkOverlapSphere(sphere))
                return true;
            if (buffer != nullptr && found < count)
                buffer[found] = &shape;
            ++found;
            batch[inBatch++] = &shape;
            if (inBatch == kReportBatch && report != nullptr)
            {
                goOn = report->onEvent(inBatch, batch);
                // The batch starts over after each delivery, and also below when there is no
                // report, which keeps the index within the array.
                inBatch = 0;
            }
            else if (inBatch == kReportBatch)
                inBatch = 0;
            return goOn;
        });
        // A report can only stop the walk right after a full batch was delivered, so nothing is
        // left to hand over here.
        if (!goOn)
            return found;
    }
    // Delivers the last, partly filled batch. Its answer is ignored, since nothing follows.
    if (inBatch != 0 && report != nullptr)
        report->onEvent(inBatch, batch);
    return found;
}

// Tests this shape alone, without the group mask or the raycasting flag that the scene's casts
// apply.
bool PhysicsKitShape::raycast(const PhysicsKitRay& ray, float maxDist, uint32_t, PhysicsKitRaycastHit& hit,
                              bool) const
{
    if (!IsPositiveFinite(maxDist))
    {
        m_Actor.Refuse("raycast: the distance is not finite and > 0");
        return false;
    }
    if (m_Shape == nullptr)
        return false;
    // A trigger shape has its own collision object; other shapes use their actor's. The pose comes
    // from the shape itself either way.
    const btCollisionObject* object = m_TriggerObject != nullptr ? m_TriggerObject : m_Actor.GetObject();
    const float length = UsefulRayLength(m_Actor.getScene().GetWorld(), ray, maxDist);
    return RayHitsShape(*this, ToBullet(getGlobalPose()), object, ray, length, hit);
}

bool PhysicsKitShape::checkOverlapSphere(const PhysicsKitSphere& sphere) const
{
    // Answers false without a refusal message, unlike the scene's own sphere checks.
    if (!IsPositiveFinite(sphere.radius) || m_Shape == nullptr)
        return false;
    btSphereShape query(sphere.radius);
    return Touches(m_Actor.getScene().GetWorld(), query, btTransform(btQuaternion::getIdentity(),
                                                                     ToBullet(sphere.center)),
                   *this, nullptr);
}

uint32_t PhysicsKitActor::linearSweep(const PhysicsKitVec3& motion, uint32_t flags, PhysicsKitSweepHit* hits,
                                      uint32_t maxHits) const
{
    // The scene does the sweep because the candidates come from its world; this actor's own shapes
    // are passed over there.
    return m_Scene.SweepActor(*this, motion, flags, hits, maxHits);
}
