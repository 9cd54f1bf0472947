/*
 * Ties two actors, or an actor and the world, through Bullet constraints or direct impulses, and
 * breaks the tie when its load grows too large. Each joint owns a description; constructors and
 * reloads turn it into constraints, while setters only change the stored values for later steps to
 * read. In a substep, BeginSubstep first brings the frames up to date and lets the joint type
 * drive itself; once the world has stepped, CheckBreak measures the load the solver left in the
 * feedback. A joint starts unbound, simulates after Build and, once broken, stays broken even when
 * reloaded.
 */
#include "Platform/physicskit/PhysicsKitJoint.h"

#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitBullet.h"
#include "Platform/physicskit/PhysicsKitDistanceLimits.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsSDK.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

// Bullet's side of a joint: body A is actor 1 (the connected side), body B
// actor 0, so that Bullet's angles and velocities are those of actor 0
// relative to actor 1.
namespace
{
const int kBulletSide[2] = {1, 0};
// Share of a row's position error corrected in one step: a drift of 10 mm asks for about 8 mm
// back.
const float kStopERP = 0.8f;

// Exact comparison, with no tolerance. A quaternion and its negative count as different though
// they are the same rotation; that only costs one needless refresh of the frames.
bool SamePose(const PhysicsKitPose& a, const PhysicsKitPose& b)
{
    return a.position.x == b.position.x && a.position.y == b.position.y && a.position.z == b.position.z &&
           a.rotation.x == b.rotation.x && a.rotation.y == b.rotation.y && a.rotation.z == b.rotation.z &&
           a.rotation.w == b.rotation.w;
}

// The cast is unchecked, so the caller must know that the constraint is a 6-DoF one. The distance
// joint's is not, which is why it overrides SetBulletFrames.
btGeneric6DofSpring2Constraint& SixDof(btTypedConstraint* constraint)
{
    return *static_cast<btGeneric6DofSpring2Constraint*>(constraint);
}
} // namespace

// Takes ownership of desc. Nothing is built here, because MakeConstraint is still pure virtual
// while the base is constructed; the derived constructors call Build.
PhysicsKitJoint::PhysicsKitJoint(PhysicsKitScene& scene, PhysicsKitJointDesc* desc)
    : userData(desc->userData), m_Desc(desc), m_Scene(scene), m_Type(desc->type), m_State(kJointUnbound),
      m_Constraint(nullptr), m_LimitConstraint(nullptr), m_Feedback(new btJointFeedback()),
      m_LimitFeedback(new btJointFeedback())
{
}

PhysicsKitJoint::~PhysicsKitJoint()
{
    // Must come before the feedback is deleted, since the constraints point to it, and it needs
    // the scene's world to be still alive.
    Unbuild();
    delete m_Feedback;
    delete m_LimitFeedback;
    delete m_Desc;
}

PhysicsKitRevoluteJoint* PhysicsKitJoint::isRevoluteJoint()
{
    // m_Type is fixed at construction and MayLoad refuses another type, so the tag keeps matching
    // the object's class.
    return m_Type == kJointRevolute ? static_cast<PhysicsKitRevoluteJoint*>(this) : nullptr;
}

PhysicsKitDistanceJoint* PhysicsKitJoint::isDistanceJoint()
{
    return m_Type == kJointDistance ? static_cast<PhysicsKitDistanceJoint*>(this) : nullptr;
}

PhysicsKitD6Joint* PhysicsKitJoint::isD6Joint()
{
    return m_Type == kJointD6 ? static_cast<PhysicsKitD6Joint*>(this) : nullptr;
}

void PhysicsKitJoint::setBreakable(float maxForce, float maxTorque)
{
    // Written as a negated comparison so that NaN is refused too. If either limit fails, neither
    // is changed.
    if (!(maxForce > 0.0f) || !(maxTorque > 0.0f))
    {
        m_Scene.Refuse("setBreakable: the limits must be above 0");
        return;
    }
    m_Desc->maxForce = maxForce;
    m_Desc->maxTorque = maxTorque;
}

void PhysicsKitJoint::getBreakable(float& maxForce, float& maxTorque) const
{
    maxForce = m_Desc->maxForce;
    maxTorque = m_Desc->maxTorque;
}

bool PhysicsKitJoint::Uses(const PhysicsKitActor& actor) const
{
    return m_Desc->actor[0] == &actor || m_Desc->actor[1] == &actor;
}

bool PhysicsKitJoint::StableSprings() const
{
    return m_Scene.getSDK().getParameter(kParamImprovedSpringSolver) != 0.0f;
}

// A null actor, or one without a body, is stood in for by Bullet's shared fixed body, which has no
// mass and sits at the world origin. BulletFrame has to choose its space by the same cases.
btRigidBody& PhysicsKitJoint::BulletBody(int index) const
{
    const PhysicsKitActor* actor = m_Desc->actor[index];
    return actor != nullptr && actor->GetBody() != nullptr ? *actor->GetBody() : btTypedConstraint::getFixedBody();
}

// Builds a right-handed frame with the joint axis as x, the normal as y and their cross product as
// z. The two vectors are scaled to unit length but not made perpendicular, so the description must
// supply them so.
btTransform PhysicsKitJoint::BulletFrame(int index) const
{
    const btVector3 axis = ToBullet(m_Desc->localAxis[index]).normalized();
    const btVector3 normal = ToBullet(m_Desc->localNormal[index]).normalized();
    const btVector3 binormal = axis.cross(normal);
    // btMatrix3x3 takes its elements row by row, so this order puts the three vectors in the
    // columns.
    const btMatrix3x3 basis(axis.x(), normal.x(), binormal.x(), axis.y(), normal.y(), binormal.y(), axis.z(),
                            normal.z(), binormal.z());
    const btTransform local(basis, ToBullet(m_Desc->localAnchor[index]));
    const PhysicsKitActor* actor = m_Desc->actor[index];
    if (actor == nullptr)
        return local;
    // Its Bullet side is the fixed body at the origin, so the frame is given in world space, from
    // the actor's pose at this moment.
    if (actor->GetBody() == nullptr)
        return ToBullet(actor->getGlobalPose()) * local;
    // A Bullet body's origin is its centre of mass. With that centre 1 above the actor's origin
    // and no rotation, an anchor at height 3 lands at height 2 in the body's frame.
    return ToBullet(actor->getCMassLocalPose()).inverse() * local;
}

btTransform PhysicsKitJoint::WorldFrame(int index) const
{
    return BulletBody(index).getWorldTransform() * BulletFrame(index);
}

// Also serves reloads, hence the Unbuild first. MakeConstraint may return null, as for a soft
// distance joint; the joint still counts as simulating, so that Drive runs.
bool PhysicsKitJoint::Build()
{
    Unbuild();
    for (int i = 0; i < 2; ++i)
        m_MassFrames[i] = m_Desc->actor[i] != nullptr ? m_Desc->actor[i]->getCMassLocalPose() : PhysicsKitPose();
    m_Constraint = MakeConstraint();
    if (m_Constraint != nullptr)
    {
        // Locked rows correct most of their drift each step, so that chains
        // under load stay joined.
        for (int axis = 0; axis < 6; ++axis)
            m_Constraint->setParam(BT_CONSTRAINT_STOP_ERP, kStopERP, axis);
        // The solver writes the forces it applied here, and AppliedLoad reads them after the
        // substep.
        m_Constraint->setJointFeedback(m_Feedback);
        m_Constraint->enableFeedback(true);
        // False keeps Bullet from switching off collision between the two bodies itself; the scene
        // is told of the pair through SeparateJointedActors below.
        m_Scene.GetWorld().addConstraint(m_Constraint, false);
        m_LimitConstraint = MakeLimitConstraint();
    }
    if (m_LimitConstraint != nullptr)
    {
        *m_LimitFeedback = btJointFeedback();
        m_LimitConstraint->setJointFeedback(m_LimitFeedback);
        m_LimitConstraint->enableFeedback(true);
        m_Scene.GetWorld().addConstraint(m_LimitConstraint, false);
    }
    m_State = kJointSimulating;
    m_Scene.SeparateJointedActors(*this);
    // Sleeping actors would not respond to the new or changed joint.
    for (PhysicsKitActor* actor : m_Desc->actor)
        if (actor != nullptr)
            actor->wakeUp();
    return true;
}

// The world holds plain pointers, so each constraint is removed from it before being deleted. The
// pointers are then cleared, which makes a repeated call harmless. The joint's state is left to
// the caller.
void PhysicsKitJoint::Unbuild()
{
    if (m_LimitConstraint != nullptr)
    {
        m_Scene.GetWorld().removeConstraint(m_LimitConstraint);
        delete m_LimitConstraint;
        m_LimitConstraint = nullptr;
    }
    if (m_Constraint == nullptr)
        return;
    m_Scene.GetWorld().removeConstraint(m_Constraint);
    delete m_Constraint;
    m_Constraint = nullptr;
}

void PhysicsKitJoint::Break()
{
    Unbuild();
    // Remembered so that breaking an already broken joint does not rejoin its actors a second
    // time.
    const bool wasSimulating = m_State == kJointSimulating;
    m_State = kJointBroken;
    if (wasSimulating)
        m_Scene.RejoinJointedActors(*this);
}

void PhysicsKitJoint::ForgetActor(const PhysicsKitActor& actor)
{
    // Comes before the slots are cleared, so that the scene still finds both actors on the joint
    // when it rejoins them.
    Break();
    for (PhysicsKitActor*& slot : m_Desc->actor)
        if (slot == &actor)
            slot = nullptr;
}

void PhysicsKitJoint::SaveBase(PhysicsKitJointDesc& desc) const
{
    for (int i = 0; i < 2; ++i)
    {
        desc.actor[i] = m_Desc->actor[i];
        desc.localAnchor[i] = m_Desc->localAnchor[i];
        desc.localAxis[i] = m_Desc->localAxis[i];
        desc.localNormal[i] = m_Desc->localNormal[i];
    }
    desc.maxForce = m_Desc->maxForce;
    desc.maxTorque = m_Desc->maxTorque;
    // Taken from the public field, which callers can change without touching the stored
    // description.
    desc.userData = userData;
}

// Passing this check is what lets the loadFromDesc methods cast the description to their own type.
bool PhysicsKitJoint::MayLoad(const PhysicsKitJointDesc& desc) const
{
    if (desc.type == m_Type && desc.IsValid())
        return true;
    m_Scene.Refuse("loadFromDesc: the description is not valid or of another joint type");
    return false;
}

bool PhysicsKitJoint::Reload()
{
    userData = m_Desc->userData;
    // A broken joint keeps the settings only.
    if (m_State == kJointBroken)
        return true;
    return Build();
}

// Compares the actors' mass frames with those recorded at the last build or refresh. Without a
// constraint there is nothing to refresh: the distance spring works out its anchors anew each
// substep.
void PhysicsKitJoint::FollowMassFrames()
{
    // A body whose mass frame moved (a shape added) keeps the joint where it
    // is on the actor.
    bool moved = false;
    for (int i = 0; i < 2; ++i)
        if (const PhysicsKitActor* actor = m_Desc->actor[i])
            moved = moved || !SamePose(actor->getCMassLocalPose(), m_MassFrames[i]);
    if (!moved || m_Constraint == nullptr)
        return;
    for (int i = 0; i < 2; ++i)
        if (m_Desc->actor[i] != nullptr)
            m_MassFrames[i] = m_Desc->actor[i]->getCMassLocalPose();
    SetBulletFrames();
}

void PhysicsKitJoint::SetBulletFrames()
{
    // Bullet's body A comes first, which is actor 1.
    SixDof(m_Constraint).setFrames(BulletFrame(kBulletSide[0]), BulletFrame(kBulletSide[1]));
}

// Must run before the world steps. The frames are refreshed first because Drive may read angles
// that depend on them.
void PhysicsKitJoint::BeginSubstep(float dt)
{
    if (m_State != kJointSimulating)
        return;
    FollowMassFrames();
    Drive(dt);
}

// Reads the load on actor 0 if it is moving, otherwise the one on actor 1. The two sides bear
// opposite forces, so the length that CheckBreak compares does not depend on the choice.
void PhysicsKitJoint::AppliedLoad(float, btVector3& force, btVector3& torque) const
{
    // Bullet measures torque about each body's centre of mass; the moment of
    // the joint's own force about that centre is not torque the joint bears.
    const bool ownSide = m_Desc->actor[0] != nullptr && m_Desc->actor[0]->IsMoving();
    const int index = ownSide ? 0 : 1;
    force = ownSide ? m_Feedback->m_appliedForceBodyB : m_Feedback->m_appliedForceBodyA;
    btVector3 comTorque = ownSide ? m_Feedback->m_appliedTorqueBodyB : m_Feedback->m_appliedTorqueBodyA;
    if (m_LimitConstraint != nullptr)
    {
        // Added before the moment is taken out below, so that the arm is applied to the sum of
        // both forces.
        force += ownSide ? m_LimitFeedback->m_appliedForceBodyB : m_LimitFeedback->m_appliedForceBodyA;
        comTorque += ownSide ? m_LimitFeedback->m_appliedTorqueBodyB : m_LimitFeedback->m_appliedTorqueBodyA;
    }
    const btVector3 arm = WorldFrame(index).getOrigin() - BulletBody(index).getCenterOfMassPosition();
    // With an arm of (0, 2, 0) and a force of (10, 0, 0), the force alone gives a moment of (0, 0,
    // -20). A measured torque of just that much leaves 0 for the joint.
    torque = comTorque - arm.cross(force);
}

// A load equal to its limit still holds. The force is tested first: with limits of 100 and 50, a
// force of 80 and a torque of 60 break the joint and report 60. When the joint holds, force is
// left unwritten.
bool PhysicsKitJoint::CheckBreak(float dt, float& force)
{
    if (m_State != kJointSimulating)
        return false;
    btVector3 linear, angular;
    AppliedLoad(dt, linear, angular);
    const float f = linear.length();
    const float t = angular.length();
    if (f > m_Desc->maxForce)
        force = f;
    else if (t > m_Desc->maxTorque)
        force = t;
    else
    {
        Project();
        return false;
    }
    // Deletes the constraints, so the load has to be read before this.
    Break();
    return true;
}

// Revolute: the axis is the 6-DoF constraint's x, the only angular motion
// left free or limited; the motor, spring and bounce are set every substep.
PhysicsKitRevoluteJoint::PhysicsKitRevoluteJoint(PhysicsKitScene& scene, const PhysicsKitRevoluteJointDesc& desc)
    : PhysicsKitJoint(scene, new PhysicsKitRevoluteJointDesc(desc))
{
    // Called here rather than in the base so that the virtual calls reach this class's
    // MakeConstraint.
    Build();
}

btTypedConstraint* PhysicsKitRevoluteJoint::MakeConstraint()
{
    btGeneric6DofSpring2Constraint* c =
        new btGeneric6DofSpring2Constraint(BulletBody(kBulletSide[0]), BulletBody(kBulletSide[1]),
                                           BulletFrame(kBulletSide[0]), BulletFrame(kBulletSide[1]));
    // Equal lower and upper limits lock an axis. Axes 0 to 2 are linear and 3 to 5 angular; 3, the
    // hinge, is left to Drive.
    for (int axis = 0; axis < 3; ++axis)
        c->setLimit(axis, 0.0f, 0.0f);
    c->setLimit(4, 0.0f, 0.0f);
    c->setLimit(5, 0.0f, 0.0f);
    c->setStiffness(3, 0.0f, false);
    c->setDamping(3, 0.0f, false);
    return c;
}

void PhysicsKitRevoluteJoint::saveToDesc(PhysicsKitJointDesc& base) const
{
    if (base.type != getType())
        return;
    PhysicsKitRevoluteJointDesc& desc = static_cast<PhysicsKitRevoluteJointDesc&>(base);
    SaveBase(desc);
    desc.limit = Desc().limit;
    desc.motor = Desc().motor;
    desc.spring = Desc().spring;
    desc.flags = Desc().flags;
}

bool PhysicsKitRevoluteJoint::loadFromDesc(const PhysicsKitJointDesc& base)
{
    if (!MayLoad(base))
        return false;
    const PhysicsKitRevoluteJointDesc& desc = static_cast<const PhysicsKitRevoluteJointDesc&>(base);
    // Replaces the whole description, actors and breaking limits included; Reload then rebuilds
    // from it.
    Desc() = desc;
    return Reload();
}

void PhysicsKitRevoluteJoint::setLimits(const PhysicsKitJointLimitPair& pair)
{
    // Refuses NaN as well. Equal limits are accepted and hold the hinge at that one angle.
    if (!(pair.low.value <= pair.high.value))
    {
        getScene().Refuse("setLimits: the low limit must not exceed the high limit");
        return;
    }
    Desc().limit = pair;
}

void PhysicsKitRevoluteJoint::setMotor(const PhysicsKitMotor& motor)
{
    // Only stored: Drive hands the motor, spring, limits and flags to Bullet again each substep,
    // so no rebuild is needed.
    Desc().motor = motor;
}

void PhysicsKitRevoluteJoint::setSpring(const PhysicsKitSpring& spring)
{
    Desc().spring = spring;
}

void PhysicsKitRevoluteJoint::setFlags(uint32_t flags)
{
    Desc().flags = flags;
}

float PhysicsKitRevoluteJoint::getAngle() const
{
    if (GetConstraint() == nullptr)
        return 0.0f;
    // Bullet's angle turns the other way.
    btGeneric6DofSpring2Constraint& c = SixDof(GetConstraint());
    // Recomputes the angle from the bodies' present poses; the constraint otherwise keeps the one
    // from its last calculation.
    c.calculateTransforms();
    return -c.getAngle(0);
}

float PhysicsKitRevoluteJoint::getVelocity() const
{
    if (GetConstraint() == nullptr)
        return 0.0f;
    // Measured about actor 1's joint axis in world space: 5 rad/s on actor 0 and 2 on actor 1 give
    // 3.
    const btVector3 axis = WorldFrame(1).getBasis().getColumn(0);
    return (BulletBody(0).getAngularVelocity() - BulletBody(1).getAngularVelocity()).dot(axis);
}

void PhysicsKitRevoluteJoint::Drive(float)
{
    // Negating the limits also swaps them: low -0.5 and high 1.0 become -1.0 and 0.5. With limits
    // off, a lower value above the upper one leaves the axis free.
    btGeneric6DofSpring2Constraint& c = SixDof(GetConstraint());
    const PhysicsKitRevoluteJointDesc& d = Desc();
    // Bullet's angle, limits and spring target are the negated ones.
    if (d.flags & kRevoluteLimitEnabled)
        c.setLimit(3, -d.limit.high.value, -d.limit.low.value);
    else
        c.setLimit(3, 1.0f, -1.0f);
    // Each stop bounces by its own value.
    const float angle = getAngle();
    btRotationalLimitMotor2& row = *c.getRotationalLimitMotor(0);
    // The row has a single bounce value, so the nearer stop supplies it. At 0.9 between -0.5 and
    // 1.0 the distances are 1.4 and 0.1, so the high stop's is used; a tie also goes to the high
    // stop.
    row.m_bounce = std::fabs(angle - d.limit.low.value) < std::fabs(angle - d.limit.high.value)
                       ? d.limit.low.restitution
                       : d.limit.high.restitution;

    bool motor = (d.flags & kRevoluteMotorEnabled) != 0;
    if (motor && d.motor.freeSpin)
    {
        // Spinning faster than the target in its direction: no braking.
        const float velocity = getVelocity();
        // With a target of 10, a velocity of 8 keeps the motor on and 12 turns it off for this
        // substep; a target of -10 mirrors this.
        motor = d.motor.velTarget >= 0.0f ? velocity < d.motor.velTarget : velocity > d.motor.velTarget;
    }
    c.enableMotor(3, motor);
    c.setTargetVelocity(3, -d.motor.velTarget);
    // A negative cap counts as 0, leaving the motor without torque.
    c.setMaxMotorForce(3, std::max(0.0f, d.motor.maxForce));

    const bool spring = (d.flags & kRevoluteSpringEnabled) != 0;
    c.enableSpring(3, spring);
    c.setStiffness(3, d.spring.spring, StableSprings());
    c.setDamping(3, d.spring.damper, StableSprings());
    c.setEquilibriumPoint(3, -d.spring.targetValue);
    // Keeps the actors awake while a motor or spring acts, since sleeping bodies would not follow
    // it. A free-spinning motor switched off above does not count.
    if (motor || spring)
        for (PhysicsKitActor* actor : m_Desc->actor)
            if (actor != nullptr && actor->isSleeping())
                actor->wakeUp();
}

// Distance: hard limits are rows of the kit's own (PhysicsKitDistanceLimits.h);
// soft ones, the kit's own spring, impulses at the anchors each substep.
PhysicsKitDistanceJoint::PhysicsKitDistanceJoint(PhysicsKitScene& scene, const PhysicsKitDistanceJointDesc& desc)
    : PhysicsKitJoint(scene, new PhysicsKitDistanceJointDesc(desc)), m_LastForce(0.0f)
{
    Build();
}

bool PhysicsKitDistanceJoint::SoftLimits() const
{
    // The flag alone is not enough: with a stiffness of 0 the limits stay hard, whatever the
    // damper.
    return (Desc().flags & kDistanceSpringEnabled) != 0 && Desc().spring.spring > 0.0f;
}

btTypedConstraint* PhysicsKitDistanceJoint::MakeConstraint()
{
    const PhysicsKitDistanceJointDesc& d = Desc();
    // Null is a valid result here: soft limits are applied by Drive, and with neither limit
    // enabled there is nothing to hold.
    if (SoftLimits() || (d.flags & (kDistanceMaxEnabled | kDistanceMinEnabled)) == 0)
        return nullptr;
    // Bodies and anchors must keep the same order, actor 1 first. Only the origins matter, as a
    // distance has no use for the axes.
    PhysicsKitDistanceLimits* limits = new PhysicsKitDistanceLimits(
        BulletBody(BulletSide(0)), BulletBody(BulletSide(1)), BulletFrame(1).getOrigin(), BulletFrame(0).getOrigin());
    limits->maxEnabled = (d.flags & kDistanceMaxEnabled) != 0;
    limits->minEnabled = (d.flags & kDistanceMinEnabled) != 0;
    limits->maxDistance = d.maxDistance;
    limits->minDistance = d.minDistance;
    return limits;
}

void PhysicsKitDistanceJoint::SetBulletFrames()
{
    // FollowMassFrames calls this only when a constraint exists, and here that is always the kit's
    // own limits.
    static_cast<PhysicsKitDistanceLimits*>(GetConstraint())->setAnchors(BulletFrame(1).getOrigin(),
                                                                        BulletFrame(0).getOrigin());
}

void PhysicsKitDistanceJoint::saveToDesc(PhysicsKitJointDesc& base) const
{
    if (base.type != getType())
        return;
    PhysicsKitDistanceJointDesc& desc = static_cast<PhysicsKitDistanceJointDesc&>(base);
    SaveBase(desc);
    desc.maxDistance = Desc().maxDistance;
    desc.minDistance = Desc().minDistance;
    desc.spring = Desc().spring;
    desc.flags = Desc().flags;
}

bool PhysicsKitDistanceJoint::loadFromDesc(const PhysicsKitJointDesc& base)
{
    if (!MayLoad(base))
        return false;
    const PhysicsKitDistanceJointDesc& desc = static_cast<const PhysicsKitDistanceJointDesc&>(base);
    static_cast<PhysicsKitDistanceJointDesc&>(*m_Desc) = desc;
    // A rebuild is needed because the constraint copied its distances and flags, and the new
    // settings may turn hard limits soft or the reverse.
    return Reload();
}

void PhysicsKitDistanceJoint::Drive(float dt)
{
    // Cleared before the early returns, so that an idle spring reports no load to CheckBreak.
    m_LastForce = 0.0f;
    if (PhysicsKitDistanceLimits* limits = static_cast<PhysicsKitDistanceLimits*>(GetConstraint()))
        limits->substep = dt;
    const PhysicsKitDistanceJointDesc& d = Desc();
    if (!SoftLimits())
        return;
    btRigidBody& a = BulletBody(0);
    btRigidBody& b = BulletBody(1);
    const btVector3 pa = WorldFrame(0).getOrigin();
    const btVector3 pb = WorldFrame(1).getOrigin();
    const btVector3 line = pb - pa;
    const float distance = line.length();
    // Signed: a distance of 5.5 with a maximum of 5 gives 0.5, and 1.5 with a minimum of 2 gives
    // -0.5. Between the limits it stays 0 and the spring rests.
    float excess = 0.0f;
    if ((d.flags & kDistanceMaxEnabled) && distance > d.maxDistance)
        excess = distance - d.maxDistance;
    else if ((d.flags & kDistanceMinEnabled) && distance < d.minDistance)
        excess = distance - d.minDistance;
    // Anchors that almost coincide give no usable direction, and dividing by their distance would
    // blow up.
    if (excess == 0.0f || distance < 1e-6f)
        return;
    const btVector3 n = line / distance;
    const btVector3 ra = pa - a.getCenterOfMassPosition();
    const btVector3 rb = pb - b.getCenterOfMassPosition();
    // Positive while the anchors move apart. The damper acts only beyond a limit, and a fast
    // return can outweigh the spring and reverse the force.
    const float separating = (b.getVelocityInLocalPoint(rb) - a.getVelocityInLocalPoint(ra)).dot(n);
    // Positive: the anchors are pulled together.
    m_LastForce = d.spring.spring * excess + d.spring.damper * separating;
    // Stiffness 100, excess 0.5, damper 10 and speed 0.2 give 50 + 2 = 52 N; over 0.01 s that is
    // an impulse of 0.52, applied in opposite directions to the two bodies.
    const btVector3 impulse = n * (m_LastForce * dt);
    a.applyImpulse(impulse, ra);
    b.applyImpulse(-impulse, rb);
    for (PhysicsKitActor* actor : m_Desc->actor)
        if (actor != nullptr && actor->isSleeping())
            actor->wakeUp();
}

void PhysicsKitDistanceJoint::AppliedLoad(float dt, btVector3& force, btVector3& torque) const
{
    if (GetConstraint() != nullptr)
        return PhysicsKitJoint::AppliedLoad(dt, force, torque);
    // Only the length matters to CheckBreak, so the direction is dropped. The spring pulls
    // straight through the anchors and so bears no torque of its own.
    force = btVector3(std::fabs(m_LastForce), 0.0f, 0.0f);
    torque = btVector3(0.0f, 0.0f, 0.0f);
}
