#pragma once
// Joints of a scene, made and released by the scene from a description,
// which each keeps for read-back (saveToDesc) and reload (loadFromDesc).
// The two actors never collide with each other. Revolute and D6 joints are
// Bullet 6-DoF spring constraints (a fixed constraint when all is locked, a
// cone-twist constraint for a D6 with linear motion locked and both swings
// limited);
// the distance joint's limits are one-sided rows of the kit's own, or, soft,
// a spring of the kit's own. Every joint breaks when
// the force or the torque it applies to its actors exceeds its limits,
// measured apart from each other every substep; a broken joint leaves the
// world, is reported to the scene's user notify at fetchResults and released
// when the notify says so. A joint whose actor is released is broken too.
// Main thread.

#include "Platform/physicskit/PhysicsKitJointDescriptions.h"

class PhysicsKitScene;
class PhysicsKitRevoluteJoint;
class PhysicsKitDistanceJoint;
class PhysicsKitD6Joint;
class btRigidBody;
class btTransform;
class btTypedConstraint;
class btVector3;
struct btJointFeedback;

class PhysicsKitJoint
{
public:
    virtual ~PhysicsKitJoint();
    PhysicsKitJoint(const PhysicsKitJoint&) = delete;
    PhysicsKitJoint& operator=(const PhysicsKitJoint&) = delete;

    PhysicsKitScene& getScene() const { return m_Scene; }
    PhysicsKitJointType getType() const { return m_Type; }
    PhysicsKitRevoluteJoint* isRevoluteJoint();
    PhysicsKitDistanceJoint* isDistanceJoint();
    PhysicsKitD6Joint* isD6Joint();
    // PhysicsKitJointState.
    int getState() const { return m_State; }
    PhysicsKitActor* getActor(int index) const { return m_Desc->actor[index]; }
    // [Limit: > 0]
    void setBreakable(float maxForce, float maxTorque);
    void getBreakable(float& maxForce, float& maxTorque) const;
    // A description of the joint's own type: saveToDesc fills it (nothing
    // for another type); loadFromDesc refuses, logged, another type or one
    // that is not valid. A broken joint only keeps the settings.
    virtual void saveToDesc(PhysicsKitJointDesc& desc) const = 0;
    virtual bool loadFromDesc(const PhysicsKitJointDesc& desc) = 0;

    void* userData;

    // Kit internals, for the scene.
    void BeginSubstep(float dt);
    // After a substep: true when the joint broke; force is the force (or,
    // for a torque break, the torque) that exceeded its limit.
    bool CheckBreak(float dt, float& force);
    // Out of the world for good.
    void Break();
    bool Uses(const PhysicsKitActor& actor) const;
    // The actor is going: broken, and its slot cleared.
    void ForgetActor(const PhysicsKitActor& actor);

protected:
    PhysicsKitJoint(PhysicsKitScene& scene, PhysicsKitJointDesc* desc);
    // Builds the Bullet side from the description; false when it cannot.
    bool Build();
    void SaveBase(PhysicsKitJointDesc& desc) const;
    // Whether desc may be loaded: its type, valid.
    bool MayLoad(const PhysicsKitJointDesc& desc) const;
    // After m_Desc was loaded: rebuilds the Bullet side.
    bool Reload();
    btRigidBody& BulletBody(int index) const;
    // The joint frame of an actor in its Bullet body's frame (the world's
    // frame for a null or static actor).
    btTransform BulletFrame(int index) const;
    btTransform WorldFrame(int index) const;
    btTypedConstraint* GetConstraint() const { return m_Constraint; }
    // With the SDK's improved spring solver, spring rows lower a stiffness
    // or damping the substep cannot hold (Bullet's limited springs).
    bool StableSprings() const;
    // The force and pure torque the joint applied to actor 0 in the last
    // substep.
    virtual void AppliedLoad(float dt, btVector3& force, btVector3& torque) const;
    virtual btTypedConstraint* MakeConstraint() = 0;
    // A second constraint beside the main one, made after it; its load
    // counts towards breaking. None by default.
    virtual btTypedConstraint* MakeLimitConstraint() { return nullptr; }
    btTypedConstraint* GetLimitConstraint() const { return m_LimitConstraint; }
    virtual void Drive(float dt) = 0;
    // After a substep the joint did not break in.
    virtual void Project() {}
    // The Bullet frames again after a mass frame moved.
    virtual void SetBulletFrames();
    // Actor 1 is Bullet's body A, actor 0 body B.
    static int BulletSide(int actor) { return 1 - actor; }

    PhysicsKitJointDesc* m_Desc;

private:
    void Unbuild();
    void FollowMassFrames();

    PhysicsKitScene& m_Scene;
    PhysicsKitJointType m_Type;
    int m_State;
    btTypedConstraint* m_Constraint;
    btTypedConstraint* m_LimitConstraint;
    btJointFeedback* m_Feedback;
    btJointFeedback* m_LimitFeedback;
    PhysicsKitPose m_MassFrames[2];
};

class PhysicsKitRevoluteJoint : public PhysicsKitJoint
{
public:
    PhysicsKitRevoluteJoint(PhysicsKitScene& scene, const PhysicsKitRevoluteJointDesc& desc);
    void saveToDesc(PhysicsKitJointDesc& desc) const override;
    bool loadFromDesc(const PhysicsKitJointDesc& desc) override;
    void setLimits(const PhysicsKitJointLimitPair& pair);
    void getLimits(PhysicsKitJointLimitPair& pair) const { pair = Desc().limit; }
    void setMotor(const PhysicsKitMotor& motor);
    void getMotor(PhysicsKitMotor& motor) const { motor = Desc().motor; }
    void setSpring(const PhysicsKitSpring& spring);
    void getSpring(PhysicsKitSpring& spring) const { spring = Desc().spring; }
    void setFlags(uint32_t flags);
    uint32_t getFlags() const { return Desc().flags; }
    // Actor 0 about the axis relative to actor 1 [rad, rad/s].
    float getAngle() const;
    float getVelocity() const;

private:
    const PhysicsKitRevoluteJointDesc& Desc() const { return static_cast<const PhysicsKitRevoluteJointDesc&>(*m_Desc); }
    PhysicsKitRevoluteJointDesc& Desc() { return static_cast<PhysicsKitRevoluteJointDesc&>(*m_Desc); }
    btTypedConstraint* MakeConstraint() override;
    void Drive(float dt) override;
    void ApplySettings();
};

class PhysicsKitDistanceJoint : public PhysicsKitJoint
{
public:
    PhysicsKitDistanceJoint(PhysicsKitScene& scene, const PhysicsKitDistanceJointDesc& desc);
    void saveToDesc(PhysicsKitJointDesc& desc) const override;
    bool loadFromDesc(const PhysicsKitJointDesc& desc) override;

private:
    const PhysicsKitDistanceJointDesc& Desc() const { return static_cast<const PhysicsKitDistanceJointDesc&>(*m_Desc); }
    // With the spring on and stiff, the limits are soft: the spring acts
    // beyond them; otherwise they are hard.
    bool SoftLimits() const;
    btTypedConstraint* MakeConstraint() override;
    void SetBulletFrames() override;
    void Drive(float dt) override;
    void AppliedLoad(float dt, btVector3& force, btVector3& torque) const override;
    float m_LastForce; // along the line from actor 0 to actor 1 [N]
};

// D6: Bullet rows for the motions and limits (a soft limit on the 6-DoF
// constraint is its axis's spring row beyond the limit, on the cone its stop
// ERP) and for linear drives without a force cap; the elliptical swing cone
// and the spherical linear limit are rows of the kit's own with their bounce
// (PhysicsKitD6Limits.h); a soft sphere, capped drives, angular drives and
// projection are the kit's own forces, applied every substep.
class PhysicsKitD6Joint : public PhysicsKitJoint
{
public:
    PhysicsKitD6Joint(PhysicsKitScene& scene, const PhysicsKitD6JointDesc& desc);
    void saveToDesc(PhysicsKitJointDesc& desc) const override;
    bool loadFromDesc(const PhysicsKitJointDesc& desc) override;
    // Drive targets, actor 0 relative to actor 1 in actor 1's joint frame.
    void setDrivePosition(const PhysicsKitVec3& position);
    void setDriveOrientation(const PhysicsKitQuat& orientation);
    void setDriveLinearVelocity(const PhysicsKitVec3& velocity);
    void setDriveAngularVelocity(const PhysicsKitVec3& velocity);
    // Whether Bullet's cone-twist constraint carries the joint's twist (the
    // linear motion locked, both swings limited).
    bool isConeTwist() const { return m_ConeTwist; }

private:
    const PhysicsKitD6JointDesc& Desc() const { return static_cast<const PhysicsKitD6JointDesc&>(*m_Desc); }
    PhysicsKitD6JointDesc& Desc() { return static_cast<PhysicsKitD6JointDesc&>(*m_Desc); }
    btTypedConstraint* MakeConstraint() override;
    btTypedConstraint* MakeLimitConstraint() override;
    void Drive(float dt) override;
    void Project() override;
    void SetBulletFrames() override;
    // Whether the axis (0..5: x, y, z, twist, swing 1, swing 2) is limited by
    // the round limits rather than the 6-DoF constraint's own.
    bool IsRoundLimited(int axis) const;
    // A soft spherical limit's spring and damper, beyond it.
    void SoftReach(float dt);
    // Actor 0's frame for the cone-twist constraint: turned about the twist
    // axis so that Bullet's symmetric twist span covers [low, high].
    btTransform ConeFrame0() const;
    void SetLimitRows(float dt);
    void DriveLinear(float dt, bool& active);
    void DriveAngular(float dt, bool& active);
    bool m_ConeTwist;
    // Rows whose spring a soft limit holds this substep.
    bool m_SpringRowTaken[6];
};
