#pragma once
// An actor of a scene: a rigid body (dynamic or kinematic) or a static
// object, holding shapes. Its pose is the actor frame; a body's Bullet frame
// is its mass frame, so the actor pose is body frame x inverse mass frame.
// Damping, the angular-velocity limit and forces are applied by the kit per
// substep. Refused calls (bad values) go to the SDK's output stream and keep
// the old value. Made and released by the scene. Main thread.

#include "Platform/physicskit/PhysicsKitDescriptions.h"
#include "Platform/physicskit/PhysicsKitQueries.h"

#include <vector>

class PhysicsKitScene;
class PhysicsKitShape;
class btCollisionObject;
class btCompoundShape;
class btRigidBody;
class btTransform;
struct btDefaultMotionState;

class PhysicsKitActor
{
public:
    PhysicsKitActor(PhysicsKitScene& scene, const PhysicsKitActorDesc& desc);
    ~PhysicsKitActor();
    PhysicsKitActor(const PhysicsKitActor&) = delete;
    PhysicsKitActor& operator=(const PhysicsKitActor&) = delete;

    PhysicsKitScene& getScene() const { return m_Scene; }
    bool isDynamic() const { return m_Body != nullptr; }

    // Teleports (no velocity) and updates the bounds at once.
    void setGlobalPose(const PhysicsKitPose& pose);
    PhysicsKitPose getGlobalPose() const;
    // Kinematic bodies: the pose is reached by the end of the next step,
    // moving (and pushing) on the way.
    void moveGlobalPose(const PhysicsKitPose& pose);
    // Bounds of the actor's solid shapes as the broadphase holds them.
    PhysicsKitBounds getWorldBounds() const;

    PhysicsKitShape* createShape(const PhysicsKitShapeDesc& desc);
    void releaseShape(PhysicsKitShape& shape);
    int getNbShapes() const { return (int)m_Shapes.size(); }
    PhysicsKitShape* const* getShapes() const { return m_Shapes.data(); }

    void setGroup(int group) { m_Group = group; }
    int getGroup() const { return m_Group; }
    void raiseActorFlag(uint32_t flag) { m_Flags |= flag; }
    void clearActorFlag(uint32_t flag) { m_Flags &= ~flag; }
    bool readActorFlag(uint32_t flag) const { return (m_Flags & flag) != 0; }

    // Body calls; they do nothing on a static actor (getters answer 0).
    void raiseBodyFlag(uint32_t flag);
    void clearBodyFlag(uint32_t flag);
    bool readBodyFlag(uint32_t flag) const { return (m_BodyFlags & flag) != 0; }
    void setMass(float mass);
    float getMass() const { return m_Mass; }
    void setMassSpaceInertiaTensor(const PhysicsKitVec3& inertia);
    PhysicsKitVec3 getMassSpaceInertiaTensor() const { return m_Inertia; }
    // Moves the mass frame in the actor frame; the actor pose stays.
    void setCMassOffsetLocalPose(const PhysicsKitPose& pose);
    PhysicsKitPose getCMassLocalPose() const { return m_MassLocalPose; }
    PhysicsKitPose getCMassGlobalPose() const;
    // Mass and inertia from the solid shapes: each shape's volume x density
    // (its own mass when it has one), or, with totalMass > 0, volume shares
    // of it. The mass frame moves to the principal axes; the actor pose stays.
    bool updateMassFromShapes(float density, float totalMass);

    // The body's state (mass frame, mass, inertia, velocities, damping,
    // limits, flags, sleep) for an actor made from it; false on a static
    // actor.
    bool saveBodyToDesc(PhysicsKitBodyDesc& desc) const;

    // By components: a caller's vector written a float at a time (a
    // script's) is then read a float at a time; one 8-byte load of it waits
    // for the stores to retire (bench/Runtime/Export/PhysicsBindingsBench).
    void setLinearVelocity(const PhysicsKitVec3& velocity) { setLinearVelocity(velocity.x, velocity.y, velocity.z); }
    void setLinearVelocity(float x, float y, float z);
    PhysicsKitVec3 getLinearVelocity() const;
    // The velocity the body entered the latest simulate with, or was given
    // since: contacts measure their approach speed from it, as the solver
    // has taken it away by the time they are reported.
    PhysicsKitVec3 getLinearVelocityBeforeStep() const { return m_VelocityBeforeStep; }
    void setAngularVelocity(const PhysicsKitVec3& velocity);
    PhysicsKitVec3 getAngularVelocity() const;
    // v <- v * max(0, 1 - drag * dt) per substep. [Limit: >= 0]
    void setLinearDamping(float drag);
    float getLinearDamping() const { return m_LinearDamping; }
    void setAngularDamping(float drag);
    float getAngularDamping() const { return m_AngularDamping; }
    void setMaxAngularVelocity(float limit);
    float getMaxAngularVelocity() const { return m_MaxAngularVelocity; }
    void setSleepLinearVelocity(float threshold);
    float getSleepLinearVelocity() const;
    void setSleepAngularVelocity(float threshold);
    float getSleepAngularVelocity() const;
    // [Limit: 1..255] A body's island (the bodies it touches or is jointed
    // to) is solved with the largest count among them.
    void setSolverIterationCount(int count);
    int getSolverIterationCount() const { return m_SolverIterationCount; }

    // mode: PhysicsKitForceMode.
    void addForce(const PhysicsKitVec3& force, int mode = kForce, bool wakeUp = true);
    void addTorque(const PhysicsKitVec3& torque, int mode = kForce, bool wakeUp = true);
    void addForceAtPos(const PhysicsKitVec3& force, const PhysicsKitVec3& position, int mode = kForce,
                       bool wakeUp = true);

    // The sweep of the actor's convex shapes along motion (flags and hits
    // as the scene's linearCapsuleSweep); its own shapes are not hit.
    uint32_t linearSweep(const PhysicsKitVec3& motion, uint32_t flags, PhysicsKitSweepHit* hits,
                         uint32_t maxHits) const;

    bool isSleeping() const;
    void wakeUp(float wakeCounter = 0.4f);
    void putToSleep();

    void* userData;

    // Kit internals, for the scene.
    btCollisionObject* GetObject() const { return m_Object; }
    btRigidBody* GetBody() const { return m_Body; }
    bool IsKinematic() const { return m_Body != nullptr && (m_BodyFlags & kBodyKinematic); }
    bool IsMoving() const { return m_Body != nullptr && !(m_BodyFlags & kBodyKinematic); }
    void BeginSimulate(float dt);
    void BeginSubstep(float dt, bool first);
    // The swept sphere of its CCD skeletons, while the SDK's continuous
    // collision detection is on; whether it was on at the last ApplyCCD.
    void ApplyCCD();
    bool UsesContinuousCD() const { return m_ContinuousCD; }
    void EndSubstep();
    void EndSimulate();
    void PlaceTriggers();
    // A shape's Bullet geometry leaves and rejoins the actor around a change
    // of its size or trigger flags.
    void releaseShapeGeometry(PhysicsKitShape& shape);
    void attachShapeGeometry(PhysicsKitShape& shape);
    void ShapePoseChanged(PhysicsKitShape& shape);
    void Refuse(const char* message) const;

private:
    void SetBodyFlags(uint32_t flags);
    // Moving bodies: the angular speed down to its limit.
    void LimitAngularVelocity();
    // The compound's children, in order: the solid shapes.
    PhysicsKitShape& SolidShape(int childIndex) const;
    // The compound, or its one child when that sits in the body frame.
    void ChooseCollisionShape();
    void RefreshChildTransforms();
    void ApplyMassToBody();
    btTransform ActorToBullet() const;
    void UpdateBounds(btCollisionObject& object) const;

    PhysicsKitScene& m_Scene;
    // Always holds the solid shapes; the object collides with it or with its
    // one child.
    btCompoundShape* m_Compound;
    btCollisionObject* m_Object; // the body, or the static object
    btRigidBody* m_Body;
    btDefaultMotionState* m_MotionState;
    std::vector<PhysicsKitShape*> m_Shapes;
    int m_Group;
    uint32_t m_Flags;

    PhysicsKitPose m_MassLocalPose;
    // The mass frame is the actor frame: poses need no conversion.
    bool m_MassAtActor;
    uint32_t m_BodyFlags;
    float m_Mass;
    PhysicsKitVec3 m_Inertia;
    float m_LinearDamping;
    float m_AngularDamping;
    float m_MaxAngularVelocity;
    int m_SolverIterationCount;
    bool m_ContinuousCD;
    // Forces for the next simulate; impulses of modes 3 and 4 until it starts.
    PhysicsKitVec3 m_Force, m_Torque;
    PhysicsKitVec3 m_SmoothImpulse, m_SmoothAngularImpulse;
    PhysicsKitVec3 m_VelocityBeforeStep;
    bool m_HasKinematicTarget;
    PhysicsKitPose m_KinematicTarget;
};
