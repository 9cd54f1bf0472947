/*
 * Links m_FixedUpdateNode into the fixed-update list and takes it out again; while it is linked,
 * FixedUpdate passes the four stored vectors to the Rigidbody beside it. Setters just store, so a
 * new value acts from the next step.
 */
#include "Runtime/Dynamics/ConstantForce.h"

#include "Platform/physicskit/PhysicsKitTypes.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_CLASS(ConstantForce)
IMPLEMENT_OBJECT_SERIALIZE(ConstantForce)

ConstantForce::ConstantForce(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Force(0.0f, 0.0f, 0.0f), m_RelativeForce(0.0f, 0.0f, 0.0f), m_Torque(0.0f, 0.0f, 0.0f),
      m_RelativeTorque(0.0f, 0.0f, 0.0f), m_FixedUpdateNode(this)
{
}

ConstantForce::~ConstantForce()
{
    // The node is a member, so a list still holding it would point into freed memory.
    m_FixedUpdateNode.RemoveFromList();
}

void ConstantForce::Reset()
{
    Super::Reset();
    m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f(0.0f, 0.0f, 0.0f);
}

void ConstantForce::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, -1);
}

void ConstantForce::RemoveFromManager()
{
    GetFixedBehaviourManager().RemoveBehaviour(m_FixedUpdateNode);
}

void ConstantForce::FixedUpdate()
{
    // Looked up anew in each step: a body added or removed later is noticed, and without one the
    // step does nothing.
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    Rigidbody* body =
        gameObject != nullptr ? static_cast<Rigidbody*>(gameObject->QueryComponent(ClassID::Rigidbody)) : nullptr;
    if (body == nullptr)
        return;
    body->AddForce(m_Force, kForce);
    body->AddRelativeForce(m_RelativeForce, kForce);
    body->AddTorque(m_Torque, kForce);
    body->AddRelativeTorque(m_RelativeTorque, kForce);
}
