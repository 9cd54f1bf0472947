// Sweep and slide over the scene's controller sweep: the capsule swept is
// the controller's, grown by the skin width, so stopping where it meets a
// shape leaves the skin as the gap.

#include "Platform/physicskit/PhysicsKitController.h"

#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitCallbacks.h"
#include "Platform/physicskit/PhysicsKitQueries.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsKitShape.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// Each stop backs off this far along the motion, so the next sweep starts
// clear of the shape it met. [Units: m]
const float kContactOffset = 0.005f;
// Motions shorter than this are not swept. [Units: m]
const float kMinTravel = 1e-6f;
// Sideways slides along successive contacts in one move.
const int kMaxSlides = 4;
// How far above and into a contact the surface probe starts. [Units: m]
const float kProbeRise = 0.05f;
const float kProbeInset = 0.01f;

float Length(const PhysicsKitVec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float Dot(const PhysicsKitVec3& a, const PhysicsKitVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

PhysicsKitVec3 Scale(const PhysicsKitVec3& v, float s)
{
    PhysicsKitVec3 out;
    out.x = v.x * s;
    out.y = v.y * s;
    out.z = v.z * s;
    return out;
}

PhysicsKitVec3 Subtract(const PhysicsKitVec3& a, const PhysicsKitVec3& b)
{
    PhysicsKitVec3 out;
    out.x = a.x - b.x;
    out.y = a.y - b.y;
    out.z = a.z - b.z;
    return out;
}

// Sets y alone; x and z keep what the default constructor gives them.
PhysicsKitVec3 Vertical(float y)
{
    PhysicsKitVec3 out;
    out.y = y;
    return out;
}

void Advance(PhysicsKitExtendedVec3& position, const PhysicsKitVec3& motion)
{
    position.x += motion.x;
    position.y += motion.y;
    position.z += motion.z;
}

// Sweeps and poses take float coordinates, while the running position stays in the extended type
// and is narrowed only here.
PhysicsKitVec3 ToFloat(const PhysicsKitExtendedVec3& p)
{
    PhysicsKitVec3 out;
    out.x = (float)p.x;
    out.y = (float)p.y;
    out.z = (float)p.z;
    return out;
}

bool IsFinite(const PhysicsKitVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsFinite(const PhysicsKitExtendedVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The finite test turns away infinity, which the comparison alone would accept.
bool IsNonNegative(float value)
{
    return std::isfinite(value) && value >= 0.0f;
}

bool IsPositive(float value)
{
    return std::isfinite(value) && value > 0.0f;
}

// Sets the position only, so the capsule keeps the pose's default orientation.
PhysicsKitPose PoseAt(const PhysicsKitExtendedVec3& position)
{
    PhysicsKitPose pose;
    pose.position = ToFloat(position);
    return pose;
}
} // namespace

// Radius and height start at zero, which IsValid rejects, so a caller has to set both. The slope
// limit is compared with the y of a unit normal, so 0.707 means about 45 degrees.
PhysicsKitCapsuleControllerDesc::PhysicsKitCapsuleControllerDesc()
    : upDirection(1), slopeLimit(0.707f), skinWidth(0.1f), stepOffset(0.5f), callback(nullptr),
      interactionFlag(0), userData(nullptr), radius(0.0f), height(0.0f)
{
}

// Up axis 1 is the only one accepted, because the movement code treats y as up throughout.
bool PhysicsKitCapsuleControllerDesc::IsValid() const
{
    return IsFinite(position) && upDirection == 1 && IsNonNegative(slopeLimit) && IsNonNegative(skinWidth) &&
           IsNonNegative(stepOffset) && IsPositive(radius) && IsPositive(height);
}

// The manager, scene and actor are held by reference. The actor belongs to the controller from
// here on and is released by its destructor.
PhysicsKitCapsuleController::PhysicsKitCapsuleController(PhysicsKitControllerManager& manager,
                                                         PhysicsKitScene& scene,
                                                         const PhysicsKitCapsuleControllerDesc& desc,
                                                         PhysicsKitActor& actor)
    : userData(desc.userData), m_Manager(manager), m_Scene(scene), m_Actor(actor), m_Desc(desc),
      m_Position(desc.position), m_Collision(true)
{
}

// The scene must still exist at this point, since it releases the actor.
PhysicsKitCapsuleController::~PhysicsKitCapsuleController()
{
    m_Scene.releaseActor(m_Actor);
}

void PhysicsKitCapsuleController::Refuse(const char* message) const
{
    m_Scene.Refuse(message);
}

// A teleport: nothing is swept, and the actor's pose is set at once. After move, by contrast, the
// actor lags behind until UpdateActor. A refused position changes nothing.
bool PhysicsKitCapsuleController::setPosition(const PhysicsKitExtendedVec3& position)
{
    if (!IsFinite(position))
    {
        Refuse("setPosition: the position is not finite");
        return false;
    }
    m_Position = position;
    m_Actor.setGlobalPose(PoseAt(position));
    return true;
}

bool PhysicsKitCapsuleController::setStepOffset(float offset)
{
    if (!IsNonNegative(offset))
    {
        Refuse("setStepOffset: the offset is not finite and >= 0");
        return false;
    }
    m_Desc.stepOffset = offset;
    return true;
}

// The stored value feeds the sweeps and shape 0 is the capsule in the scene, so both must change
// together. The centre stays put: going from 0.3 to 0.5 lowers the foot by 0.2.
bool PhysicsKitCapsuleController::setRadius(float radius)
{
    if (!IsPositive(radius))
    {
        Refuse("setRadius: the radius is not finite and > 0");
        return false;
    }
    m_Desc.radius = radius;
    m_Actor.getShapes()[0]->setRadius(radius);
    return true;
}

// Height is the distance between the centres of the two end spheres, so the whole capsule measures
// height plus twice the radius.
bool PhysicsKitCapsuleController::setHeight(float height)
{
    if (!IsPositive(height))
    {
        Refuse("setHeight: the height is not finite and > 0");
        return false;
    }
    m_Desc.height = height;
    m_Actor.getShapes()[0]->setHeight(height);
    return true;
}

void PhysicsKitCapsuleController::setCollision(bool enabled)
{
    m_Collision = enabled;
    if (enabled)
        m_Actor.clearActorFlag(kActorDisableCollision);
    else
        m_Actor.raiseActorFlag(kActorDisableCollision);
}

// move changes only m_Position; this passes the result to the actor. An actor that isn't kinematic
// is left alone.
void PhysicsKitCapsuleController::UpdateActor()
{
    if (m_Actor.IsKinematic())
        m_Actor.moveGlobalPose(PoseAt(m_Position));
}

// Changes no state: it reports how far the capsule can go and what stops it. Without a hit, travel
// is the full length and touch is left as it was.
bool PhysicsKitCapsuleController::Sweep(const PhysicsKitExtendedVec3& from, const PhysicsKitVec3& motion,
                                        uint32_t groups, float& travel, Touch& touch) const
{
    const float length = Length(motion);
    PhysicsKitCapsule capsule;
    // The position is the capsule's centre, so the end spheres sit half the height below and above
    // it.
    capsule.p0 = capsule.p1 = ToFloat(from);
    capsule.p0.y -= 0.5f * m_Desc.height;
    capsule.p1.y += 0.5f * m_Desc.height;
    capsule.radius = m_Desc.radius + m_Desc.skinWidth;
    PhysicsKitSweepHit hit;
    if (!m_Scene.SweepControllerCapsule(capsule, motion, groups, m_Actor, hit))
    {
        travel = length;
        return false;
    }
    // hit.t is a fraction of the motion. A 1 m motion hit at 0.4 travels 0.395; one that meets a
    // shape within the first 5 mm travels 0 rather than backwards.
    travel = std::max(0.0f, hit.t * length - kContactOffset);
    touch.shape = hit.hitShape;
    touch.point = hit.point;
    touch.normal = hit.normal;
    return true;
}

// Moves the position as far as Sweep allows and records what it met. True means it was stopped; a
// motion too short to sweep returns false with moved at 0.
bool PhysicsKitCapsuleController::SweepMove(PhysicsKitExtendedVec3& position, const PhysicsKitVec3& motion,
                                            uint32_t groups, float& moved, Touch& touch)
{
    const float length = Length(motion);
    moved = 0.0f;
    // Also keeps the division by length below away from zero.
    if (length < kMinTravel)
        return false;
    const bool met = Sweep(position, motion, groups, moved, touch);
    Advance(position, Scale(motion, moved / length));
    if (met)
        Remember(touch);
    return met;
}

bool PhysicsKitCapsuleController::IsWalkable(const PhysicsKitVec3& normal) const
{
    // The first test matters when the slope limit is 0: a vertical wall with a y of 0 would
    // otherwise pass as walkable.
    return normal.y > 0.0f && normal.y >= m_Desc.slopeLimit;
}

// A contact normal at an edge leans between the faces; the surface the
// capsule would stand on is found by a short ray down just inside the
// contact, so a step's edge reads as its top and a slope as itself.
PhysicsKitVec3 PhysicsKitCapsuleController::SurfaceNormal(const Touch& touch) const
{
    PhysicsKitVec3 inward = touch.normal;
    inward.y = 0.0f;
    const float across = Length(inward);
    // The horizontal part of the contact normal is reversed and cut to the inset length, which
    // puts the ray just inside the shape. A vertical normal has no sideways direction, so no inset
    // is used.
    inward = across > 1e-6f ? Scale(inward, -kProbeInset / across) : PhysicsKitVec3();
    PhysicsKitRay ray;
    ray.orig = touch.point;
    ray.orig.x += inward.x;
    ray.orig.y += kProbeRise;
    ray.orig.z += inward.z;
    ray.dir = Vertical(-1.0f);
    PhysicsKitRaycastHit hit;
    // The ray runs from 0.05 above the contact to 0.05 below it. A hit at distance zero is
    // ignored, and on a miss the contact normal is the fallback.
    if (touch.shape->raycast(ray, 2.0f * kProbeRise, 0, hit, false) && hit.distance > 0.0f)
        return hit.worldNormal;
    return touch.normal;
}

// Keeps one touch per shape, the first one met, so a shape brushed by several sweeps of a move is
// reported once.
void PhysicsKitCapsuleController::Remember(const Touch& touch)
{
    for (const Touch& known : m_Touches)
        if (known.shape == touch.shape)
            return;
    m_Touches.push_back(touch);
}

// Returns true when something low enough to step onto, but not walkable, was met along the way.
// move uses that to decide whether to start over with a step up.
bool PhysicsKitCapsuleController::SlideSideways(PhysicsKitExtendedVec3& position, const PhysicsKitVec3& side,
                                                uint32_t groups, double startFoot, uint32_t& flags)
{
    PhysicsKitVec3 remaining = side;
    bool step = false;
    for (int slide = 0; slide < kMaxSlides; ++slide)
    {
        const float length = Length(remaining);
        if (length < kMinTravel)
            return step;
        float moved = 0.0f;
        Touch touch;
        const bool met = SweepMove(position, remaining, groups, moved, touch);
        if (!met)
            return step;
        flags |= kControllerCollisionSides;
        // What is left of the motion after the stop: 1 m with 0.395 travelled leaves 0.605 in the
        // same direction.
        PhysicsKitVec3 rest = Scale(remaining, 1.0f - moved / length);
        // A walkable slope met within the step offset is climbed at the
        // same horizontal speed; anything else stops the motion into it,
        // horizontally.
        const PhysicsKitVec3& n = touch.normal;
        // Heights are measured from the foot at the start of the move, so climbing during the
        // slide doesn't raise the limit.
        const bool low = touch.point.y - startFoot <= m_Desc.stepOffset;
        step |= low && !IsWalkable(n);
        if (IsWalkable(n) && low)
            rest.y = std::max(rest.y, -(n.x * rest.x + n.z * rest.z) / n.y);
        else
        {
            PhysicsKitVec3 plane = n;
            // Flattening the normal keeps a steep surface from turning sideways motion into a
            // climb. If almost nothing horizontal remains, the normal is used as it is.
            plane.y = 0.0f;
            const float planeLength = Length(plane);
            plane = planeLength > 1e-4f ? Scale(plane, 1.0f / planeLength) : n;
            // Only the part heading into the surface is removed. With rest (0.3, 0, 0.4) against a
            // plane normal of (-1, 0, 0), into is -0.3 and (0, 0, 0.4) is left to slide along it.
            const float into = Dot(rest, plane);
            if (into < 0.0f)
                rest = Subtract(rest, Scale(plane, into));
        }
        // Never slide back against the wanted direction.
        if (Dot(rest, side) <= 0.0f)
            return step;
        remaining = rest;
    }
    return step;
}

// Runs as slide, optional lift and second slide, then drop, all on a local position. The last two
// parameters are not used. Refused or too short moves leave the position alone and return flags of
// 0.
void PhysicsKitCapsuleController::move(const PhysicsKitVec3& displacement, uint32_t activeGroups, float minDist,
                                       uint32_t& collisionFlags, float, const void*)
{
    collisionFlags = 0;
    if (!IsFinite(displacement) || !std::isfinite(minDist))
    {
        Refuse("move: the displacement or minimum distance is not finite");
        return;
    }
    // Cleared before the distance test, so a move that is too short doesn't keep the touches of
    // the previous one.
    m_Touches.clear();
    const float length = Length(displacement);
    if (length < minDist)
        return;

    uint32_t flags = 0;
    const PhysicsKitExtendedVec3 start = m_Position;
    PhysicsKitExtendedVec3 position = start;
    // The bottom of the swept capsule, skin included: centre 0.9, height 1, radius 0.3 and skin
    // 0.1 put it at 0.
    const double startFoot = start.y - 0.5 * m_Desc.height - m_Desc.radius - m_Desc.skinWidth;
    PhysicsKitVec3 side = displacement;
    side.y = 0.0f;
    const bool sideways = Length(side) >= kMinTravel;
    // Steps are climbed only while walking, not while rising. Walking
    // slides at the feet' height first; only something met there that is
    // low enough to step onto makes the move go up by the step offset.
    const bool walking = sideways && displacement.y <= 0.0f;
    // When flat is true, this slide has already done the sideways part, and the later one is
    // skipped.
    const bool flat = walking && !SlideSideways(position, side, activeGroups, startFoot, flags);
    // The trial slide found a step, so its position, flags and touches are dropped and the move
    // starts again from the beginning.
    if (walking && !flat)
    {
        flags = 0;
        position = start;
        m_Touches.clear();
    }
    // Zero when rising, so a jump gets no step added to it.
    const float lift = walking && !flat ? m_Desc.stepOffset : 0.0f;

    Touch touch;
    float lifted = 0.0f;
    if (SweepMove(position, Vertical(lift + std::max(0.0f, displacement.y)), activeGroups, lifted, touch))
        flags |= kControllerCollisionUp;
    // Only the step's share of the lift is taken back by the drop. A ceiling 0.2 up makes a lift
    // of 0.5 come to 0.2, and in a jump this is 0, so the jump's own rise is kept.
    lifted = std::min(lifted, lift);

    if (sideways && !flat)
        SlideSideways(position, side, activeGroups, startFoot, flags);

    // The drop reaches past the gap left by the last stop, so standing
    // still or walking on flat ground stays grounded.
    const float probe = displacement.y <= 0.0f ? 2.0f * kContactOffset : 0.0f;
    // For example, 0.5 lifted, 0.02 of fall and 0.01 of probe make a drop of 0.53. While rising,
    // the probe is 0, so it doesn't pull the capsule back down.
    const float drop = lifted + std::max(0.0f, -displacement.y) + probe;
    float dropped = 0.0f;
    if (SweepMove(position, Vertical(-drop), activeGroups, dropped, touch))
    {
        // Hanging on an edge by the rounded bottom is not standing; rising
        // onto one is climbing a step.
        if (IsWalkable(touch.normal) || position.y > start.y + kContactOffset)
            flags |= kControllerCollisionDown;
        // Standing higher on a surface too steep to walk, or on an edge
        // above the step offset that the rounded capsule rides onto: the
        // move is made again without the step offset, where the surface
        // stops it like a wall.
        const bool tooHigh = touch.point.y - startFoot > m_Desc.stepOffset;
        // The tests are ordered so that the surface ray is cast only when the move ended higher
        // and the contact is within the step offset.
        if (sideways && position.y > start.y + kContactOffset && (tooHigh || !IsWalkable(SurfaceNormal(touch))))
        {
            // Only the ceiling flag survives from the first attempt; being stopped by the surface
            // counts as a side collision.
            flags = (flags & kControllerCollisionUp) | kControllerCollisionSides;
            position = start;
            SlideSideways(position, side, activeGroups, startFoot, flags);
            // This drop covers just the requested fall, with neither lift nor probe added.
            if (SweepMove(position, Vertical(std::min(0.0f, displacement.y)), activeGroups, dropped, touch) &&
                IsWalkable(touch.normal))
                flags |= kControllerCollisionDown;
        }
    }

    // The position is stored and the flags handed out before the callbacks run, so a callback
    // reads the finished result.
    m_Position = position;
    collisionFlags = flags;
    // The guard covers a zero displacement, which gets this far when minDist is zero or less.
    ReportTouches(Scale(displacement, length > 0.0f ? 1.0f / length : 0.0f), length);
}

void PhysicsKitCapsuleController::ReportTouches(const PhysicsKitVec3& direction, float length)
{
    if (m_Desc.callback == nullptr)
        return;
    // The report may move controllers, so it works from a copy.
    const std::vector<Touch> touches = m_Touches;
    for (const Touch& touch : touches)
    {
        // A capsule that belongs to another controller of this manager goes to onControllerHit and
        // not to onShapeHit as well.
        if (PhysicsKitCapsuleController* other = m_Manager.FindController(touch.shape->getActor()))
        {
            PhysicsKitControllersHit hit;
            hit.controller = this;
            hit.other = other;
            m_Desc.callback->onControllerHit(hit);
            continue;
        }
        PhysicsKitControllerShapeHit hit;
        hit.controller = this;
        hit.shape = touch.shape;
        hit.worldPos.x = touch.point.x;
        hit.worldPos.y = touch.point.y;
        hit.worldPos.z = touch.point.z;
        hit.worldNormal = touch.normal;
        hit.dir = direction;
        hit.length = length;
        m_Desc.callback->onShapeHit(hit);
    }
}

PhysicsKitControllerManager::PhysicsKitControllerManager(PhysicsKitAllocator& allocator) : m_Allocator(allocator) {}

PhysicsKitControllerManager::~PhysicsKitControllerManager()
{
    purgeControllers();
}

// Builds the kinematic capsule actor first, then the controller that drives it. Returns null for a
// null scene, an invalid description or an actor the scene doesn't create.
PhysicsKitCapsuleController* PhysicsKitControllerManager::createController(
    PhysicsKitScene* scene, const PhysicsKitCapsuleControllerDesc& desc)
{
    if (scene == nullptr)
        return nullptr;
    if (!desc.IsValid())
    {
        scene->Refuse("createController: the description is not valid");
        return nullptr;
    }
    // The actor's capsule has the plain radius; the skin width is added only in the sweeps.
    PhysicsKitShapeDesc shape(kShapeCapsule);
    shape.radius = desc.radius;
    shape.height = desc.height;
    PhysicsKitBodyDesc body;
    body.flags |= kBodyKinematic;
    PhysicsKitActorDesc actorDesc;
    actorDesc.shapes.push_back(&shape);
    actorDesc.body = &body;
    actorDesc.density = 1.0f;
    actorDesc.globalPose = PoseAt(desc.position);
    PhysicsKitActor* actor = scene->createActor(actorDesc);
    // Nothing has been allocated yet, so a failure here leaves nothing to undo.
    if (actor == nullptr)
        return nullptr;
    void* memory = m_Allocator.malloc(sizeof(PhysicsKitCapsuleController));
    // Built in the allocator's memory, so it must be ended by releaseController, which runs the
    // destructor and frees through the same allocator; a plain delete would not match.
    PhysicsKitCapsuleController* controller = new (memory) PhysicsKitCapsuleController(*this, *scene, desc, *actor);
    m_Controllers.push_back(controller);
    return controller;
}

// A controller not on this manager's list is ignored. Otherwise it leaves the list before it is
// destroyed, and the caller's reference is dead afterwards.
void PhysicsKitControllerManager::releaseController(PhysicsKitCapsuleController& controller)
{
    std::vector<PhysicsKitCapsuleController*>::iterator it =
        std::find(m_Controllers.begin(), m_Controllers.end(), &controller);
    if (it == m_Controllers.end())
        return;
    m_Controllers.erase(it);
    controller.~PhysicsKitCapsuleController();
    m_Allocator.free(&controller);
}

void PhysicsKitControllerManager::purgeControllers()
{
    // releaseController shortens the list, which ends the loop; going from the back avoids
    // shifting the rest.
    while (!m_Controllers.empty())
        releaseController(*m_Controllers.back());
}

// Meant to follow the moves: until it runs, the kinematic actors stay at their earlier poses.
void PhysicsKitControllerManager::updateControllers()
{
    for (PhysicsKitCapsuleController* controller : m_Controllers)
        controller->UpdateActor();
}

// Matches by the actor's address and returns null for an actor that no controller of this manager
// drives.
PhysicsKitCapsuleController* PhysicsKitControllerManager::FindController(const PhysicsKitActor& actor) const
{
    for (PhysicsKitCapsuleController* controller : m_Controllers)
        if (controller->getActor() == &actor)
            return controller;
    return nullptr;
}

PhysicsKitControllerManager* CreateControllerManager(PhysicsKitAllocator* allocator)
{
    // The fallback heap is static, so it outlives the call and can still free the manager later.
    // The manager keeps the chosen allocator for its controllers too.
    static PhysicsKitHeapAllocator heap;
    if (allocator == nullptr)
        allocator = &heap;
    void* memory = allocator->malloc(sizeof(PhysicsKitControllerManager));
    return new (memory) PhysicsKitControllerManager(*allocator);
}

void ReleaseControllerManager(PhysicsKitControllerManager& manager)
{
    // Fetched first because the manager can't be asked once it is destroyed. Its destructor
    // releases the remaining controllers through this allocator, and only then is the manager's
    // own memory freed.
    PhysicsKitAllocator& allocator = manager.GetAllocator();
    manager.~PhysicsKitControllerManager();
    allocator.free(&manager);
}
