#pragma once
// A raycast wheel on its actor: no geometry and no mass. Each substep it
// casts a ray from its centre along its -y over travel + radius; on a hit
// the suspension pushes the body up along the wheel's y (never pulling; with
// the SDK's improved spring solver its stiffness kept within what the substep
// holds for the mass at the contact), and
// the tyre curves push it along the ground from the slip velocities, each
// impulse capped so the slip it answers is not reversed in the step. The
// wheel's spin follows the motor, the brake, the tyre's reaction and the
// inverse wheel mass (inertia mass x radius^2). Steering turns the forward
// (+z) and sideways (+x) directions about the wheel's y. Bad values are
// refused through the SDK's output stream and the old value kept. Made and
// released by its actor. Main thread.

#include "Platform/physicskit/PhysicsKitShape.h"
#include "Platform/physicskit/PhysicsKitWheelDescriptions.h"

#include <vector>

class PhysicsKitWheelShape : public PhysicsKitShape
{
public:
    PhysicsKitWheelShape(PhysicsKitActor& actor, const PhysicsKitWheelShapeDesc& desc);
    ~PhysicsKitWheelShape() override;

    PhysicsKitWheelShape* asWheel() override { return this; }
    // The wheel at its hanging or touching place, its radius around it.
    PhysicsKitBounds getWorldBounds() const override;

    void setRadius(float radius);
    float getRadius() const { return m_Wheel.radius; }
    void setSuspensionTravel(float travel);
    float getSuspensionTravel() const { return m_Wheel.suspensionTravel; }
    void setSuspension(const PhysicsKitSpring& spring);
    PhysicsKitSpring getSuspension() const { return m_Wheel.suspension; }
    void setLongitudalTireForceFunction(const PhysicsKitTireFunctionDesc& function);
    PhysicsKitTireFunctionDesc getLongitudalTireForceFunction() const { return m_Wheel.longitudalTireForceFunction; }
    void setLateralTireForceFunction(const PhysicsKitTireFunctionDesc& function);
    PhysicsKitTireFunctionDesc getLateralTireForceFunction() const { return m_Wheel.lateralTireForceFunction; }
    void setInverseWheelMass(float inverseMass);
    float getInverseWheelMass() const { return m_Wheel.inverseWheelMass; }
    void setWheelFlags(uint32_t flags) { m_Wheel.wheelFlags = flags; }
    uint32_t getWheelFlags() const { return m_Wheel.wheelFlags; }
    void setMotorTorque(float torque);
    float getMotorTorque() const { return m_Wheel.motorTorque; }
    void setBrakeTorque(float torque);
    float getBrakeTorque() const { return m_Wheel.brakeTorque; }
    void setSteerAngle(float angle);
    float getSteerAngle() const { return m_Wheel.steerAngle; }
    // [Units: rad/s]; positive rolls the wheel forward.
    void setAxleSpeed(float speed);
    float getAxleSpeed() const { return m_AxleSpeed; }
    // The shape touched in the last step (null: none) and the contact.
    PhysicsKitShape* getContact(PhysicsKitWheelContactData& contact) const;
    void saveToDesc(PhysicsKitWheelShapeDesc& desc) const;

    // Kit internals, for the scene: all of its wheels at the start of a
    // substep.
    static void Substep(const std::vector<PhysicsKitWheelShape*>& wheels, float dt);
    void ForgetShape(const PhysicsKitShape& shape);

private:
    // The ray, the contact and the suspension's force; the spin from motor
    // and brake.
    void Suspend(float dt);
    // The tyre along and across the ground.
    void Drive(float dt);

    PhysicsKitWheelShapeDesc m_Wheel;
    float m_AxleSpeed;
    float m_BrakeLeft;  // the brake's spin change left for this substep
    bool m_Moving;      // on an awake moving body this substep
    PhysicsKitShape* m_ContactShape;
    PhysicsKitWheelContactData m_Contact;
};
