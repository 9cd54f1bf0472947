/*
 * Drives one Bullet collision object or rigid body together with its shapes, compound and trigger
 * objects. A body's Bullet transform is its mass frame, so poses pass through m_MassLocalPose on
 * the way in and out, and compound children are stored relative to that frame. Forces gather in
 * m_Force and m_Torque; BeginSimulate adds the smooth impulses, BeginSubstep turns the sums into
 * velocity, EndSubstep limits the spin and moves the triggers, and EndSimulate clears the sums.
 * Mass, damping and flags are also kept in the actor, since Bullet's values can differ from them.
 */
#include "Platform/physicskit/PhysicsKitActor.h"

#include "Platform/physicskit/PhysicsKitBullet.h"
#include "Platform/physicskit/PhysicsKitObjectShapes.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Platform/physicskit/PhysicsKitWheelShape.h"
#include "Platform/physicskit/PhysicsSDK.h"

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btDefaultMotionState.h>

#include <algorithm>
#include <cmath>

namespace
{
// False for NaN and infinities as well as for 0 and below, so a value that passes can be divided
// by.
bool IsPositiveFinite(float value)
{
    return std::isfinite(value) && value > 0.0f;
}

// Gives a plain speed from a parameter stored squared: 0.04 becomes 0.2. A negative parameter is
// raised to 0 first, as its root would be NaN.
float SqrtParameter(const PhysicsSDK& sdk, int index)
{
    return std::sqrt(std::max(0.0f, sdk.getParameter(index)));
}

// The comparison is exact. A pose off by a rounding error, or the same rotation written with w =
// -1, counts as not identity, which costs ActorToBullet an extra inverse but gives the same pose.
bool IsIdentityPose(const PhysicsKitPose& pose)
{
    return pose.position.x == 0.0f && pose.position.y == 0.0f && pose.position.z == 0.0f && pose.rotation.x == 0.0f &&
           pose.rotation.y == 0.0f && pose.rotation.z == 0.0f && pose.rotation.w == 1.0f;
}

bool IsZero(const PhysicsKitVec3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}
} // namespace

// A description with a body makes a btRigidBody, one without makes a static btCollisionObject.
// Either starts on the compound, and its shapes and mass are settled before it joins the world.
// Trigger shapes are the exception: they enter the world as they are created, so the object's
// transform must be set before the shapes.
PhysicsKitActor::PhysicsKitActor(PhysicsKitScene& scene, const PhysicsKitActorDesc& desc)
    : userData(desc.userData), m_Scene(scene), m_Compound(new btCompoundShape(true)), m_Object(nullptr),
      m_Body(nullptr), m_MotionState(nullptr), m_Group(desc.group), m_Flags(desc.flags), m_MassAtActor(true),
      m_BodyFlags(0), m_Mass(0.0f),
      m_LinearDamping(0.0f), m_AngularDamping(0.0f), m_MaxAngularVelocity(0.0f), m_SolverIterationCount(0),
      m_ContinuousCD(false), m_HasKinematicTarget(false)
{
    const btTransform actorPose = ToBullet(desc.globalPose);
    const PhysicsSDK& sdk = scene.getSDK();
    if (desc.body != nullptr)
    {
        const PhysicsKitBodyDesc& body = *desc.body;
        m_MassLocalPose = body.massLocalPose;
        // Lets ActorToBullet skip a matrix inverse. It must be worked out again wherever
        // m_MassLocalPose changes.
        m_MassAtActor = IsIdentityPose(m_MassLocalPose);
        m_BodyFlags = body.flags;
        m_Mass = body.mass;
        m_Inertia = body.massSpaceInertia;
        m_LinearDamping = body.linearDamping;
        m_AngularDamping = body.angularDamping;
        // A negative limit or sleep threshold in the description selects the SDK's parameter
        // instead; 0 is taken as given.
        m_MaxAngularVelocity =
            body.maxAngularVelocity >= 0.0f ? body.maxAngularVelocity : sdk.getParameter(kParamMaxAngularVelocity);
        m_SolverIterationCount = body.solverIterationCount;
        const btTransform bodyPose = actorPose * ToBullet(m_MassLocalPose);
        m_MotionState = new btDefaultMotionState(bodyPose);
        // A mass above 0 makes Bullet build a moving body, which takes its first transform from
        // the motion state. ApplyMassToBody puts in the actor's mass before the body is added.
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, m_MotionState, m_Compound);
        info.m_linearSleepingThreshold = body.sleepLinearVelocity >= 0.0f
                                             ? body.sleepLinearVelocity
                                             : SqrtParameter(sdk, kParamSleepLinearVelocitySq);
        info.m_angularSleepingThreshold = body.sleepAngularVelocity >= 0.0f
                                              ? body.sleepAngularVelocity
                                              : SqrtParameter(sdk, kParamSleepAngularVelocitySq);
        m_Body = new btRigidBody(info);
        m_Object = m_Body;
    }
    else
    {
        m_Object = new btCollisionObject();
        m_Object->setCollisionShape(m_Compound);
        m_Object->setWorldTransform(actorPose);
        m_Object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    }
    m_Object->setUserPointer(this);
    // Bullet calls its contact-added callback for a pair only if one of the two objects has this
    // flag. The flag is added to those already set, so a static object stays static.
    m_Object->setCollisionFlags(m_Object->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);

    // Shapes and mass first: Bullet files a body as static or moving when
    // it is added.
    for (const PhysicsKitShapeDesc* shape : desc.shapes)
        createShape(*shape);
    btDiscreteDynamicsWorld& world = scene.GetWorld();
    if (m_Body == nullptr)
    {
        world.addCollisionObject(m_Object);
        return;
    }
    // Without a mass, the shapes and the density supply it. A mass with no positive inertia
    // component is spread over the shapes to find the inertia. Otherwise both stay as copied
    // above.
    if (desc.body->mass <= 0.0f)
        updateMassFromShapes(desc.density, 0.0f);
    else if (m_Inertia.x <= 0.0f && m_Inertia.y <= 0.0f && m_Inertia.z <= 0.0f)
        updateMassFromShapes(0.0f, desc.body->mass);
    // Needed even after updateMassFromShapes, which returns early when the shapes give no mass and
    // would then leave the kinematic state unset.
    ApplyMassToBody();
    // Set before the body is added, since addRigidBody gives the world's gravity to a moving body
    // without this flag.
    if (m_BodyFlags & kBodyDisableGravity)
        m_Body->setFlags(m_Body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    world.addRigidBody(m_Body);
    if (m_BodyFlags & kBodyDisableGravity)
        m_Body->setGravity(btVector3(0, 0, 0));
    m_Body->setLinearVelocity(ToBullet(desc.body->linearVelocity));
    m_Body->setAngularVelocity(ToBullet(desc.body->angularVelocity));
    // putToSleep also clears the velocities just set, so a body created asleep starts at rest.
    if (desc.body->wakeUpCounter <= 0.0f)
        putToSleep();
}

// Reads mass, inertia and damping from the actor's own fields: a kinematic body has mass 0 in
// Bullet, while m_Mass still holds its real mass. For a static actor the description is left
// untouched.
bool PhysicsKitActor::saveBodyToDesc(PhysicsKitBodyDesc& desc) const
{
    if (m_Body == nullptr)
        return false;
    desc.massLocalPose = m_MassLocalPose;
    desc.massSpaceInertia = m_Inertia;
    desc.mass = m_Mass;
    desc.linearVelocity = getLinearVelocity();
    desc.angularVelocity = getAngularVelocity();
    // Only asleep or awake survives, not the time left. The constructor puts a body with 0 to
    // sleep and leaves one with 0.4 awake.
    desc.wakeUpCounter = isSleeping() ? 0.0f : 0.4f;
    desc.linearDamping = m_LinearDamping;
    desc.angularDamping = m_AngularDamping;
    desc.maxAngularVelocity = m_MaxAngularVelocity;
    desc.sleepLinearVelocity = getSleepLinearVelocity();
    desc.sleepAngularVelocity = getSleepAngularVelocity();
    desc.solverIterationCount = m_SolverIterationCount;
    desc.flags = m_BodyFlags;
    return true;
}

// Shapes go first, because releasing one still uses the compound and the world. The object then
// leaves the world before it is deleted, and the motion state and compound it points to outlive
// it.
PhysicsKitActor::~PhysicsKitActor()
{
    btDiscreteDynamicsWorld& world = m_Scene.GetWorld();
    // Taken from the back, so the erase in releaseShape has no later elements to move.
    while (!m_Shapes.empty())
        releaseShape(*m_Shapes.back());
    if (m_Body != nullptr)
        world.removeRigidBody(m_Body);
    else
        world.removeCollisionObject(m_Object);
    delete m_Object;
    delete m_MotionState;
    delete m_Compound;
}

void PhysicsKitActor::UpdateBounds(btCollisionObject& object) const
{
    // Objects not yet in the world have no bounds to update.
    if (object.getBroadphaseHandle() != nullptr)
        m_Scene.GetWorld().updateSingleAabb(&object);
}

void PhysicsKitActor::Refuse(const char* message) const
{
    m_Scene.Refuse(message);
}

// Undoes body = actor * massLocalPose. Without rotation, a body at x = 7 with its mass frame at x
// = 2 gives an actor at x = 5. A static object is placed at the actor pose itself.
btTransform PhysicsKitActor::ActorToBullet() const
{
    if (m_Body == nullptr)
        return m_Object->getWorldTransform();
    if (m_MassAtActor)
        return m_Body->getWorldTransform();
    return m_Body->getWorldTransform() * ToBullet(m_MassLocalPose).inverse();
}

PhysicsKitPose PhysicsKitActor::getGlobalPose() const
{
    return FromBullet(ActorToBullet());
}

PhysicsKitPose PhysicsKitActor::getCMassGlobalPose() const
{
    return FromBullet(m_Object->getWorldTransform());
}

// Teleports the actor. Velocities and the sleep state stay as they are.
void PhysicsKitActor::setGlobalPose(const PhysicsKitPose& pose)
{
    if (!IsFinitePose(pose))
    {
        Refuse("setGlobalPose: the pose is not finite");
        return;
    }
    const btTransform frame = ToBullet(pose) * ToBullet(m_MassLocalPose);
    m_Object->setWorldTransform(frame);
    // Every copy of the pose has to agree: a kinematic body would go back to the old pose held by
    // its motion state, and interpolation would start from the old place.
    m_Object->setInterpolationWorldTransform(frame);
    if (m_MotionState != nullptr)
        m_MotionState->setWorldTransform(frame);
    // A target still pending from moveGlobalPose would otherwise carry the body away from this
    // pose on the next step.
    m_HasKinematicTarget = false;
    UpdateBounds(*m_Object);
    PlaceTriggers();
}

// Only records the target; BeginSubstep hands it to Bullet on the first substep. A second call
// before that replaces the first.
void PhysicsKitActor::moveGlobalPose(const PhysicsKitPose& pose)
{
    if (!IsKinematic())
    {
        Refuse("moveGlobalPose: the actor is not a kinematic body");
        return;
    }
    if (!IsFinitePose(pose))
    {
        Refuse("moveGlobalPose: the pose is not finite");
        return;
    }
    m_HasKinematicTarget = true;
    m_KinematicTarget = pose;
}

PhysicsKitBounds PhysicsKitActor::getWorldBounds() const
{
    PhysicsKitBounds bounds;
    // These are the broadphase's boxes, which Bullet widens by a contact margin, so they are
    // slightly larger than the shapes. Without a proxy the default bounds are returned.
    if (const btBroadphaseProxy* proxy = m_Object->getBroadphaseHandle())
    {
        bounds.min = FromBullet(proxy->m_aabbMin);
        bounds.max = FromBullet(proxy->m_aabbMax);
    }
    return bounds;
}

// The actor owns the returned shape until releaseShape or the destructor deletes it. A refused
// description gives null and changes nothing.
PhysicsKitShape* PhysicsKitActor::createShape(const PhysicsKitShapeDesc& desc)
{
    if (!desc.IsValid())
    {
        Refuse("createShape: the shape description is not valid");
        return nullptr;
    }
    // Only a wheel description is valid with the wheel type.
    PhysicsKitShape* shape =
        desc.type == kShapeWheel
            ? new PhysicsKitWheelShape(*this, static_cast<const PhysicsKitWheelShapeDesc&>(desc))
            : new PhysicsKitShape(*this, desc);
    // Listed before its geometry is attached, because ApplyCCD walks m_Shapes and has to see the
    // new shape.
    m_Shapes.push_back(shape);
    attachShapeGeometry(*shape);
    return shape;
}

// The shape must belong to this actor, as the erase relies on the search finding it. Its geometry
// leaves Bullet and the scene forgets it while the object still exists.
void PhysicsKitActor::releaseShape(PhysicsKitShape& shape)
{
    releaseShapeGeometry(shape);
    m_Scene.ForgetShape(shape);
    m_Shapes.erase(std::find(m_Shapes.begin(), m_Shapes.end(), &shape));
    delete &shape;
}

// A shape without Bullet geometry attaches nothing. A trigger gets a collision object of its own,
// and any other shape becomes a child of the compound.
void PhysicsKitActor::attachShapeGeometry(PhysicsKitShape& shape)
{
    btDiscreteDynamicsWorld& world = m_Scene.GetWorld();
    if (shape.GetBulletShape() == nullptr)
        return;
    if (shape.isTrigger())
    {
        // Kept apart from the compound, so a trigger neither pushes anything nor counts towards
        // the mass. It carries the same user pointer as the actor's main object; the user index
        // tells them apart.
        btCollisionObject* trigger = new btCollisionObject();
        trigger->setCollisionShape(shape.GetBulletShape());
        trigger->setUserPointer(this);
        trigger->setUserIndex(kTriggerObjectIndex);
        trigger->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                   (m_Body != nullptr ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                      : btCollisionObject::CF_STATIC_OBJECT));
        // Keeps the trigger from falling asleep, since Bullet skips pairs in which neither object
        // is active.
        trigger->setActivationState(DISABLE_DEACTIVATION);
        trigger->setWorldTransform(ActorToBullet() * ToBullet(shape.getLocalPose()));
        shape.SetTriggerObject(trigger);
        world.addCollisionObject(trigger);
        return;
    }
    // Children are relative to the mass frame: with that frame at x = 2, a shape at x = 5 in the
    // actor is stored at x = 3.
    m_Compound->addChildShape(ToBullet(m_MassLocalPose).inverse() * ToBullet(shape.getLocalPose()),
                              shape.GetBulletShape());
    // A second child must move the object from its lone shape back to the compound. The bounds are
    // then taken from the shape chosen.
    ChooseCollisionShape();
    UpdateBounds(*m_Object);
    ApplyCCD();
}

void PhysicsKitActor::releaseShapeGeometry(PhysicsKitShape& shape)
{
    btDiscreteDynamicsWorld& world = m_Scene.GetWorld();
    m_Scene.ForgetBulletShape(shape.GetBulletShape());
    if (btCollisionObject* trigger = shape.GetTriggerObject())
    {
        // The world holds a plain pointer to the trigger, so it has to be removed before the
        // delete.
        world.removeCollisionObject(trigger);
        delete trigger;
        shape.SetTriggerObject(nullptr);
        return;
    }
    if (shape.GetBulletShape() == nullptr)
        return;
    // The actor's manifolds name compound children by index, which a removal
    // shifts: drop them, the next step makes them again.
    if (btBroadphaseProxy* proxy = m_Object->getBroadphaseHandle())
        world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(proxy, world.getDispatcher());
    m_Compound->removeChildShape(shape.GetBulletShape());
    // The object may have been using the removed shape directly. This moves it to the compound, or
    // to the one child that is left, before the shape is deleted.
    ChooseCollisionShape();
    UpdateBounds(*m_Object);
    ApplyCCD();
}

// A trigger has its own collision object and needs only placing. A solid shape changes the
// compound, and with it the choice between lone shape and compound.
void PhysicsKitActor::ShapePoseChanged(PhysicsKitShape& shape)
{
    if (shape.isTrigger())
    {
        PlaceTriggers();
        return;
    }
    RefreshChildTransforms();
}

// The index is the compound's, not that of m_Shapes, which also lists triggers and shapes without
// geometry.
PhysicsKitShape& PhysicsKitActor::SolidShape(int childIndex) const
{
    return *KitShape(m_Compound->getChildShape(childIndex));
}

void PhysicsKitActor::ChooseCollisionShape()
{
    // Bullet collides a lone shape directly, without the compound's child
    // pairs. A height field's shape is a compound of its own, whose child the
    // compound callbacks cannot name, so it stays a child.
    btCollisionShape* shape = m_Compound;
    // A lone shape has no transform of its own, so it must sit exactly on the mass frame: a box
    // offset by 1 stays in the compound.
    if (m_Compound->getNumChildShapes() == 1 && m_Compound->getChildTransform(0) == btTransform::getIdentity() &&
        !m_Compound->getChildShape(0)->isCompound())
        shape = m_Compound->getChildShape(0);
    if (m_Object->getCollisionShape() == shape)
        return;
    // Pairs keep algorithms made for the old shape: drop them, the next step
    // makes them again.
    btDiscreteDynamicsWorld& world = m_Scene.GetWorld();
    if (btBroadphaseProxy* proxy = m_Object->getBroadphaseHandle())
        world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(proxy, world.getDispatcher());
    m_Object->setCollisionShape(shape);
}

void PhysicsKitActor::RefreshChildTransforms()
{
    const btTransform toMass = ToBullet(m_MassLocalPose).inverse();
    // The false puts off the compound's bounding box, which is then worked out once after the loop
    // and not once for each child.
    for (int i = 0; i < m_Compound->getNumChildShapes(); ++i)
        m_Compound->updateChildTransform(i, toMass * ToBullet(SolidShape(i).getLocalPose()), false);
    m_Compound->recalculateLocalAabb();
    // The move may have brought a lone child onto the mass frame or taken it off.
    ChooseCollisionShape();
    UpdateBounds(*m_Object);
}

void PhysicsKitActor::PlaceTriggers()
{
    // Every substep, for every body: the actor pose only when it has a trigger.
    bool placed = false;
    btTransform actor;
    for (PhysicsKitShape* shape : m_Shapes)
        if (btCollisionObject* trigger = shape->GetTriggerObject())
        {
            // A kinematic body with a pending target is still at its old pose here, so its
            // triggers go straight to the target.
            if (!placed)
                actor = IsKinematic() && m_HasKinematicTarget ? ToBullet(m_KinematicTarget) : ActorToBullet();
            placed = true;
            trigger->setWorldTransform(actor * ToBullet(shape->getLocalPose()));
            UpdateBounds(*trigger);
        }
}

// Hands the actor's mass, inertia and kinematic state to Bullet. m_Mass and m_Inertia are not
// changed while the body is kinematic, so clearing the flag brings them back.
void PhysicsKitActor::ApplyMassToBody()
{
    if (m_Body == nullptr)
        return;
    if (m_BodyFlags & kBodyKinematic)
    {
        m_Body->setMassProps(0.0f, btVector3(0, 0, 0));
        // Mass 0 marks a Bullet body static; a kinematic one is not.
        m_Body->setCollisionFlags((m_Body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                  btCollisionObject::CF_KINEMATIC_OBJECT);
        m_Body->setActivationState(DISABLE_DEACTIVATION);
    }
    else
    {
        m_Body->setCollisionFlags(m_Body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        m_Body->setMassProps(m_Mass, ToBullet(m_Inertia));
        // setActivationState cannot leave DISABLE_DEACTIVATION, so the state is forced; otherwise
        // a body that was once kinematic would never sleep again.
        if (m_Body->getActivationState() == DISABLE_DEACTIVATION)
            m_Body->forceActivationState(ACTIVE_TAG);
    }
    // addTorque and BeginSubstep read the world inverse inertia, which would otherwise still be
    // the one from before the change.
    m_Body->updateInertiaTensor();
}

// Bullet sweeps one sphere for a whole body, so the smallest radius among the solid shapes with a
// CCD skeleton is used: 0.5 and 0.2 give 0.2. A radius of 0 means none was found, and as a motion
// threshold it turns the sweep off.
void PhysicsKitActor::ApplyCCD()
{
    const bool continuous = m_Scene.getSDK().getParameter(kParamContinuousCD) != 0.0f;
    m_ContinuousCD = continuous;
    if (m_Body == nullptr)
        return;
    float radius = 0.0f;
    for (PhysicsKitShape* shape : m_Shapes)
        if (continuous && shape->hasCCDSkeleton() && !shape->isTrigger())
        {
            const float r = shape->GetSweepRadius();
            radius = radius == 0.0f ? r : std::min(radius, r);
        }
    m_Body->setCcdSweptSphereRadius(radius);
    // The sweep runs only in steps where the body moves farther than this radius.
    m_Body->setCcdMotionThreshold(radius);
}

void PhysicsKitActor::raiseBodyFlag(uint32_t flag)
{
    SetBodyFlags(m_BodyFlags | flag);
}

void PhysicsKitActor::clearBodyFlag(uint32_t flag)
{
    SetBodyFlags(m_BodyFlags & ~flag);
}

void PhysicsKitActor::SetBodyFlags(uint32_t flags)
{
    if (m_Body == nullptr)
        return;
    // Leaves just the bits that differ: going from binary 01 to 11 gives 10. Other flags are
    // stored without the cost of adding the body again.
    const uint32_t changed = m_BodyFlags ^ flags;
    m_BodyFlags = flags;
    if (!(changed & (kBodyKinematic | kBodyDisableGravity)))
        return;
    // Bullet files a body as moving or not, and with or without the world's
    // gravity, when it is added: take it out and add it again.
    btDiscreteDynamicsWorld& world = m_Scene.GetWorld();
    world.removeRigidBody(m_Body);
    if ((changed & kBodyKinematic) && (flags & kBodyKinematic))
    {
        // A kinematic body takes its pose from the motion state, which may hold an interpolated
        // pose, so it is brought to the body's real one. The old velocities are dropped, as
        // targets now move the body.
        m_MotionState->setWorldTransform(m_Body->getWorldTransform());
        m_Body->setLinearVelocity(btVector3(0, 0, 0));
        m_Body->setAngularVelocity(btVector3(0, 0, 0));
    }
    m_HasKinematicTarget = false;
    if (flags & kBodyDisableGravity)
        m_Body->setFlags(m_Body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    else
        m_Body->setFlags(m_Body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    ApplyMassToBody();
    world.addRigidBody(m_Body);
    // addRigidBody leaves the gravity of a body with this flag alone, so what it had before must
    // be cleared by hand.
    if (flags & kBodyDisableGravity)
        m_Body->setGravity(btVector3(0, 0, 0));
}

// Changes the mass alone; the inertia stays as it was. On a kinematic body the value is stored and
// reaches Bullet once that flag is cleared.
void PhysicsKitActor::setMass(float mass)
{
    if (m_Body == nullptr)
        return;
    if (!IsPositiveFinite(mass))
    {
        Refuse("setMass: the mass must be finite and above 0");
        return;
    }
    m_Mass = mass;
    ApplyMassToBody();
}

void PhysicsKitActor::setMassSpaceInertiaTensor(const PhysicsKitVec3& inertia)
{
    if (m_Body == nullptr)
        return;
    if (!IsPositiveFinite(inertia.x) || !IsPositiveFinite(inertia.y) || !IsPositiveFinite(inertia.z))
    {
        Refuse("setMassSpaceInertiaTensor: every component must be finite and above 0");
        return;
    }
    m_Inertia = inertia;
    ApplyMassToBody();
}

// Moves the mass frame and leaves the actor and its shapes where they are in the world. With the
// actor at x = 5, changing the offset from 0 to 2 puts the body at x = 7 and a child once stored
// at 0 at -2.
void PhysicsKitActor::setCMassOffsetLocalPose(const PhysicsKitPose& pose)
{
    if (m_Body == nullptr)
        return;
    if (!IsFinitePose(pose))
    {
        Refuse("setCMassOffsetLocalPose: the pose is not finite");
        return;
    }
    // Read before the offset changes; afterwards the old body transform would be combined with the
    // new offset.
    const btTransform actor = ActorToBullet();
    m_MassLocalPose = pose;
    m_MassAtActor = IsIdentityPose(pose);
    const btTransform frame = actor * ToBullet(m_MassLocalPose);
    m_Body->setWorldTransform(frame);
    m_Body->setInterpolationWorldTransform(frame);
    m_MotionState->setWorldTransform(frame);
    RefreshChildTransforms();
}

// Gives each solid shape a mass, lets Bullet find the principal axes and moves the mass frame onto
// them. A positive totalMass is shared out; otherwise a shape's own mass comes first, then the
// density argument, then the shape's density. Triggers are not in the compound and add nothing.
bool PhysicsKitActor::updateMassFromShapes(float density, float totalMass)
{
    if (m_Body == nullptr)
        return false;
    const int count = m_Compound->getNumChildShapes();
    float volume = 0.0f;
    for (int i = 0; i < count; ++i)
        volume += SolidShape(i).getVolume();
    btAlignedObjectArray<btScalar> masses;
    float mass = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const PhysicsKitShape& shape = SolidShape(i);
        float m;
        // A total of 10 over volumes 1 and 4 gives 2 and 8. If no shape has volume, the total is
        // split evenly.
        if (totalMass > 0.0f)
            m = volume > 0.0f ? totalMass * shape.getVolume() / volume : totalMass / (float)count;
        else if (shape.getMass() > 0.0f)
            m = shape.getMass();
        else
            m = shape.getVolume() * (density > 0.0f ? density : shape.getDensity());
        masses.push_back(m);
        mass += m;
    }
    // Wheels have no geometry: a body on wheels alone keeps the mass given.
    if (count == 0 && IsPositiveFinite(totalMass))
    {
        m_Mass = totalMass;
        ApplyMassToBody();
        return true;
    }
    // Also stops an empty compound, so masses has a first element below.
    if (!IsPositiveFinite(mass))
    {
        Refuse("updateMassFromShapes: the shapes give no mass");
        return false;
    }
    btTransform principal;
    btVector3 inertia;
    m_Compound->calculatePrincipalAxisTransform(&masses[0], principal, inertia);
    // The children are relative to the current mass frame, and so is principal: it is applied on
    // top of the old offset, not in place of it.
    PhysicsKitPose massPose = FromBullet(ToBullet(m_MassLocalPose) * principal);
    m_Mass = mass;
    // A point mass or a flat shape has no inertia about some axis; keep the
    // body turnable.
    const float floor = 1e-6f * mass;
    // Bullet takes an inertia of 0 as unable to turn about that axis. For a mass of 10 the floor
    // is 0.00001.
    m_Inertia.x = std::max(floor, (float)inertia.x());
    m_Inertia.y = std::max(floor, (float)inertia.y());
    m_Inertia.z = std::max(floor, (float)inertia.z());
    setCMassOffsetLocalPose(massPose);
    ApplyMassToBody();
    return true;
}

// m_VelocityBeforeStep is overwritten too, so it does not keep a velocity from before this call. A
// sleeping body is not woken.
void PhysicsKitActor::setLinearVelocity(float x, float y, float z)
{
    if (m_Body != nullptr)
    {
        m_Body->setLinearVelocity(btVector3(x, y, z));
        m_VelocityBeforeStep.x = x;
        m_VelocityBeforeStep.y = y;
        m_VelocityBeforeStep.z = z;
    }
}

PhysicsKitVec3 PhysicsKitActor::getLinearVelocity() const
{
    // Not a conditional expression: GCC builds that result on the stack
    // before it loads the return registers.
    if (m_Body == nullptr)
        return PhysicsKitVec3();
    return FromBullet(m_Body->getLinearVelocity());
}

void PhysicsKitActor::setAngularVelocity(const PhysicsKitVec3& velocity)
{
    if (m_Body != nullptr)
        m_Body->setAngularVelocity(ToBullet(velocity));
}

PhysicsKitVec3 PhysicsKitActor::getAngularVelocity() const
{
    return m_Body != nullptr ? FromBullet(m_Body->getAngularVelocity()) : PhysicsKitVec3();
}

// The drag is kept here and applied by BeginSubstep; Bullet's own damping is not set.
void PhysicsKitActor::setLinearDamping(float drag)
{
    if (m_Body == nullptr)
        return;
    if (!(drag >= 0.0f) || !std::isfinite(drag))
    {
        Refuse("setLinearDamping: the drag must be finite and not negative");
        return;
    }
    m_LinearDamping = drag;
}

void PhysicsKitActor::setAngularDamping(float drag)
{
    if (m_Body == nullptr)
        return;
    if (!(drag >= 0.0f) || !std::isfinite(drag))
    {
        Refuse("setAngularDamping: the drag must be finite and not negative");
        return;
    }
    m_AngularDamping = drag;
}

// Spin already above the new limit is cut at the next substep, not at once.
void PhysicsKitActor::setMaxAngularVelocity(float limit)
{
    if (m_Body == nullptr)
        return;
    if (!IsPositiveFinite(limit))
    {
        Refuse("setMaxAngularVelocity: the limit must be finite and above 0");
        return;
    }
    m_MaxAngularVelocity = limit;
}

// Bullet sets both thresholds in one call, so the angular one is read back and passed on
// unchanged. A negative threshold becomes 0.
void PhysicsKitActor::setSleepLinearVelocity(float threshold)
{
    if (m_Body != nullptr)
        m_Body->setSleepingThresholds(std::max(0.0f, threshold), m_Body->getAngularSleepingThreshold());
}

float PhysicsKitActor::getSleepLinearVelocity() const
{
    return m_Body != nullptr ? m_Body->getLinearSleepingThreshold() : 0.0f;
}

void PhysicsKitActor::setSleepAngularVelocity(float threshold)
{
    if (m_Body != nullptr)
        m_Body->setSleepingThresholds(m_Body->getLinearSleepingThreshold(), std::max(0.0f, threshold));
}

float PhysicsKitActor::getSleepAngularVelocity() const
{
    return m_Body != nullptr ? m_Body->getAngularSleepingThreshold() : 0.0f;
}

// Clamped to 1 to 255: 0 becomes 1 and 300 becomes 255.
void PhysicsKitActor::setSolverIterationCount(int count)
{
    if (m_Body != nullptr)
        m_SolverIterationCount = std::max(1, std::min(255, count));
}

// Forces and accelerations gather until EndSimulate, impulses and velocity changes alter the
// velocity at once, and the smooth modes wait for BeginSimulate. A sleeping body ignores the call
// unless wake is set.
void PhysicsKitActor::addForce(const PhysicsKitVec3& force, int mode, bool wake)
{
    if (!IsMoving() || (isSleeping() && !wake))
        return;
    if (wake)
        wakeUp();
    const btVector3 f = ToBullet(force);
    switch (mode)
    {
    case kForce:
        m_Force = FromBullet(ToBullet(m_Force) + f);
        break;
    case kAcceleration:
        // Stored as a force: an acceleration of 3 on mass 2 adds 6, and the inverse mass in
        // BeginSubstep makes it 3 again.
        m_Force = FromBullet(ToBullet(m_Force) + f * m_Mass);
        break;
    case kImpulse:
        m_Body->setLinearVelocity(m_Body->getLinearVelocity() + f / m_Mass);
        break;
    case kVelocityChange:
        m_Body->setLinearVelocity(m_Body->getLinearVelocity() + f);
        break;
    case kSmoothImpulse:
        m_SmoothImpulse = FromBullet(ToBullet(m_SmoothImpulse) + f);
        break;
    case kSmoothVelocityChange:
        m_SmoothImpulse = FromBullet(ToBullet(m_SmoothImpulse) + f * m_Mass);
        break;
    default:
        Refuse("addForce: unknown force mode");
        break;
    }
}

// Follows addForce, with the world inertia tensor in the place of the mass.
void PhysicsKitActor::addTorque(const PhysicsKitVec3& torque, int mode, bool wake)
{
    if (!IsMoving() || (isSleeping() && !wake))
        return;
    if (wake)
        wakeUp();
    const btVector3 t = ToBullet(torque);
    // Velocity changes and accelerations act as if the inertia were 1.
    const btMatrix3x3& inverseInertia = m_Body->getInvInertiaTensorWorld();
    // BeginSubstep multiplies the gathered torque by the inverse inertia, so accelerations and
    // smooth velocity changes are multiplied by the inertia here to cancel it.
    const btMatrix3x3 inertia = inverseInertia.inverse();
    switch (mode)
    {
    case kForce:
        m_Torque = FromBullet(ToBullet(m_Torque) + t);
        break;
    case kAcceleration:
        m_Torque = FromBullet(ToBullet(m_Torque) + inertia * t);
        break;
    case kImpulse:
        m_Body->setAngularVelocity(m_Body->getAngularVelocity() + inverseInertia * t);
        break;
    case kVelocityChange:
        m_Body->setAngularVelocity(m_Body->getAngularVelocity() + t);
        break;
    case kSmoothImpulse:
        m_SmoothAngularImpulse = FromBullet(ToBullet(m_SmoothAngularImpulse) + t);
        break;
    case kSmoothVelocityChange:
        m_SmoothAngularImpulse = FromBullet(ToBullet(m_SmoothAngularImpulse) + inertia * t);
        break;
    default:
        Refuse("addTorque: unknown force mode");
        break;
    }
}

// A force off the centre of mass also turns the body. A force of (0, 1, 0) applied 2 along x from
// the centre adds a torque of (0, 0, 2). Both parts use the same mode.
void PhysicsKitActor::addForceAtPos(const PhysicsKitVec3& force, const PhysicsKitVec3& position, int mode, bool wake)
{
    if (!IsMoving())
        return;
    addForce(force, mode, wake);
    const btVector3 arm = ToBullet(position) - m_Body->getCenterOfMassPosition();
    addTorque(FromBullet(arm.cross(ToBullet(force))), mode, wake);
}

// A body that is only waiting to fall asleep still counts as awake.
bool PhysicsKitActor::isSleeping() const
{
    return m_Body != nullptr && m_Body->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsKitActor::wakeUp(float wakeCounter)
{
    if (m_Body == nullptr || IsKinematic())
        return;
    m_Body->activate(true);
    // Bullet counts idle time up to gDeactivationTime, while wakeCounter is time left. With a
    // limit of 2, a counter of 0.4 sets 1.6 as already spent; a counter above the limit gives 0.
    // It follows activate, which resets this time.
    m_Body->setDeactivationTime(std::max(0.0f, gDeactivationTime - wakeCounter));
}

void PhysicsKitActor::putToSleep()
{
    if (m_Body == nullptr || IsKinematic())
        return;
    m_Body->setLinearVelocity(btVector3(0, 0, 0));
    m_Body->setAngularVelocity(btVector3(0, 0, 0));
    m_Body->setActivationState(ISLAND_SLEEPING);
}

// Runs before the substeps. A smooth impulse becomes a force that adds up to it over the whole dt:
// 6 over 0.5 is a force of 12. dt must be above 0.
void PhysicsKitActor::BeginSimulate(float dt)
{
    m_VelocityBeforeStep = getLinearVelocity();
    if (!IsMoving())
        return;
    m_Force = FromBullet(ToBullet(m_Force) + ToBullet(m_SmoothImpulse) / dt);
    m_Torque = FromBullet(ToBullet(m_Torque) + ToBullet(m_SmoothAngularImpulse) / dt);
    m_SmoothImpulse = PhysicsKitVec3();
    m_SmoothAngularImpulse = PhysicsKitVec3();
}

void PhysicsKitActor::BeginSubstep(float dt, bool first)
{
    if (IsKinematic())
    {
        // The target is handed over once. The flag is cleared after PlaceTriggers, which reads it
        // to put the triggers at the target.
        if (first && m_HasKinematicTarget)
        {
            // Bullet reads a kinematic body's next pose from its motion state.
            m_MotionState->setWorldTransform(ToBullet(m_KinematicTarget) * ToBullet(m_MassLocalPose));
            PlaceTriggers();
            m_HasKinematicTarget = false;
        }
        return;
    }
    if (!IsMoving() || !m_Body->isActive())
        return;
    // Terms of no force or no drag are left out: they change nothing.
    const bool pushed = !IsZero(m_Force) || m_LinearDamping != 0.0f;
    const bool turned = !IsZero(m_Torque) || m_AngularDamping != 0.0f;
    if (pushed)
    {
        btVector3 v = m_Body->getLinearVelocity();
        if (!IsZero(m_Force))
            v += ToBullet(m_Force) * (m_Body->getInvMass() * dt);
        // Drag comes after the force and so slows the new push too. A drag of 2 with dt 0.1 keeps
        // 0.8 of the velocity; the floor of 0 stops a strong drag from reversing it.
        if (m_LinearDamping != 0.0f)
            v *= std::max(0.0f, 1.0f - m_LinearDamping * dt);
        m_Body->setLinearVelocity(v);
    }
    if (turned)
    {
        btVector3 w = m_Body->getAngularVelocity();
        // The tensor is in world axes, and so must the torque be.
        if (!IsZero(m_Torque))
            w += m_Body->getInvInertiaTensorWorld() * ToBullet(m_Torque) * dt;
        if (m_AngularDamping != 0.0f)
            w *= std::max(0.0f, 1.0f - m_AngularDamping * dt);
        m_Body->setAngularVelocity(w);
    }
    // The pose has not moved since the triggers were last placed.
    LimitAngularVelocity();
}

// Scales the whole vector, so the axis of spin stays: a speed of 14 under a limit of 7 is halved.
// The second test keeps the division away from a speed of 0.
void PhysicsKitActor::LimitAngularVelocity()
{
    const btVector3 w = m_Body->getAngularVelocity();
    const float speed = w.length();
    if (speed > m_MaxAngularVelocity && speed > 0.0f)
        m_Body->setAngularVelocity(w * (m_MaxAngularVelocity / speed));
}

void PhysicsKitActor::EndSubstep()
{
    // Contacts solved during the step may have added spin, so the limit is applied again.
    if (IsMoving())
        LimitAngularVelocity();
    if (m_Body != nullptr)
        PlaceTriggers();
}

// The sums are cleared only here, so each substep of one simulate call applies the same force and
// torque.
void PhysicsKitActor::EndSimulate()
{
    m_Force = PhysicsKitVec3();
    m_Torque = PhysicsKitVec3();
}
