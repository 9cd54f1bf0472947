/*
 * Drives a kit distance joint whose spring acts between a minimum and a maximum distance. Create
 * fills a whole description from the members, while the setters store their value first and then
 * patch a live joint through Update. A value set without a joint is therefore kept until Create
 * uses it.
 */
#include "Runtime/Dynamics/SpringJoint.h"

#include "Platform/physicskit/PhysicsKitJoint.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

#include <algorithm>

IMPLEMENT_CLASS(SpringJoint)
IMPLEMENT_OBJECT_SERIALIZE(SpringJoint)

namespace
{
// Orders the pair for the kit without touching the members. With a maximum of 0.5, setting the
// minimum to 3 sends the range 0.5 to 3; raising the maximum to 5 afterwards sends 3 to 5.
void SetDistances(PhysicsKitDistanceJointDesc& desc, float a, float b)
{
    desc.maxDistance = std::max(a, b);
    desc.minDistance = std::min(a, b);
}
} // namespace

SpringJoint::SpringJoint(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_MinDistance(0.0f), m_MaxDistance(0.0f), m_Spring(0.0f), m_Damper(0.0f)
{
}

SpringJoint::~SpringJoint() {}

void SpringJoint::Reset()
{
    Super::Reset();
    m_MinDistance = 0.0f;
    m_MaxDistance = 0.5f;
    m_Spring = 2.0f;
    m_Damper = 0.2f;
}

void SpringJoint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    PhysicsKitDistanceJointDesc desc;
    UpdateFrames(desc, 1);
}

void SpringJoint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    PhysicsKitDistanceJointDesc desc;
    UpdateFrames(desc, 2);
}

void SpringJoint::Create()
{
    PhysicsKitDistanceJointDesc desc;
    // Comes before the assignments below, so that the members win over anything read back.
    ReadBack(desc);
    desc.spring.spring = m_Spring;
    desc.spring.damper = m_Damper;
    SetDistances(desc, m_MinDistance, m_MaxDistance);
    desc.flags |= kDistanceMaxEnabled | kDistanceMinEnabled | kDistanceSpringEnabled;
    if (FinalizeCreation(desc, false))
        LoadOrCreate(desc);
}

// Saves the joint's current description, edits it and loads it again, so that settings the edit
// leaves alone survive. Does nothing without a joint.
template<class Edit>
void SpringJoint::Update(Edit edit)
{
    if (m_NxJoint == nullptr)
        return;
    PhysicsKitDistanceJointDesc desc;
    m_NxJoint->saveToDesc(desc);
    edit(desc);
    m_NxJoint->loadFromDesc(desc);
}

void SpringJoint::SetSpring(float spring)
{
    m_Spring = spring;
    Update([&](PhysicsKitDistanceJointDesc& desc) { desc.spring.spring = spring; });
}

void SpringJoint::SetDamper(float damper)
{
    m_Damper = damper;
    Update([&](PhysicsKitDistanceJointDesc& desc) { desc.spring.damper = damper; });
}

void SpringJoint::SetMinDistance(float distance)
{
    m_MinDistance = distance;
    Update([&](PhysicsKitDistanceJointDesc& desc) { SetDistances(desc, m_MinDistance, m_MaxDistance); });
}

void SpringJoint::SetMaxDistance(float distance)
{
    m_MaxDistance = distance;
    Update([&](PhysicsKitDistanceJointDesc& desc) { SetDistances(desc, m_MinDistance, m_MaxDistance); });
}
