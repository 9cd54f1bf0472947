/*
 * Represents a ray as a very thin capsule shape of the kit that hangs down from the collider's
 * centre. Centre and length are the stored state; Create builds the shape from them, and later
 * changes are passed on only while a shape exists. The body-relative and the world pose both start
 * from GetShapePose, so the two placements agree.
 */
#include "Runtime/Dynamics/RaycastCollider.h"

#include "Platform/physicskit/PhysicsKitDescriptions.h"
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/LocalBounds.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(RaycastCollider)
IMPLEMENT_OBJECT_SERIALIZE(RaycastCollider)

namespace
{
const char* const kRaycastFile = "Runtime/Dynamics/RaycastCollider";
const float kMinimumSize = 0.00001f;
// A trigger ray is thick enough to be hit by what it should notice.
const float kTriggerRadius = 0.05f;
const float kPi = 3.14159265f;
} // namespace

RaycastCollider::RaycastCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Center(0.0f, 0.0f, 0.0f), m_Length(1.0f)
{
}

RaycastCollider::~RaycastCollider() {}

void RaycastCollider::Reset()
{
    Super::Reset();
    SetLength(1.0f);
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

void RaycastCollider::ResetHook()
{
    AABB bounds;
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && CalculateLocalAABB(*gameObject, bounds))
    {
        // The extent is used as it is: a y extent of 1 gives length 1, so the ray reaches from the
        // bounds' centre down by 1.
        SetLength(bounds.m_Extent.y);
        SetCenter(bounds.m_Center);
        return;
    }
    SetLength(1.0f);
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

void RaycastCollider::PostLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        SetLength(m_Length);
        SetCenter(m_Center);
    }
    Super::PostLoad(mode);
}

float RaycastCollider::GetScaledLength() const
{
    const float scaleY = GetWorldScale().y;
    // A mirrored scale still gives a positive height: scale -2 and length 3 give 6. A zero scale
    // falls back to the minimum size.
    return std::max(kMinimumSize, std::fabs(scaleY * m_Length));
}

void RaycastCollider::GetShapePose(Vector3f& position, Quaternionf& rotation) const
{
    // The capsule is placed by its middle, half a length below the centre: length 2 at the origin
    // puts it at y -1, covering 0 to -2. The half turn about x then points its y axis downwards.
    GetWorldPoseWithCenter(m_Center - Vector3f(0.0f, 0.5f * m_Length, 0.0f), position, rotation);
    rotation = rotation * AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), kPi);
}

void RaycastCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(0x3);
}

void RaycastCollider::SetLength(float length)
{
    if (length == m_Length)
        return;
    m_Length = length;
    if (m_Shape != nullptr)
        m_Shape->setHeight(GetScaledLength());
}

void RaycastCollider::Create(Rigidbody* ignore)
{
    // An existing shape is cleaned up first, so a repeated call does not leave two.
    if (m_Shape != nullptr)
        Cleanup();
    PhysicsKitShapeDesc desc(kShapeCapsule);
    desc.radius = m_IsTrigger ? kTriggerRadius : kMinimumSize;
    desc.height = GetScaledLength();
    FinishCreate(desc, true, ignore);
}

void RaycastCollider::ScaleChanged()
{
    // Needs an existing shape; unlike the setters, it does not test for one.
    m_Shape->setHeight(GetScaledLength());
}

bool RaycastCollider::GetPoseRelativeToBody(Transform&, Transform& body, Matrix4x4f& pose) const
{
    Vector3f position;
    Quaternionf rotation;
    GetShapePose(position, rotation);
    return GetPoseRelativeToBodyAt(body, position, rotation, pose, kRaycastFile);
}

void RaycastCollider::TransformChanged(int mask)
{
    ApplyTransformChange(mask, false);
}

void RaycastCollider::SetPoseFromTransform()
{
    // Without a shape or a transform there is nothing to place, so the call does nothing.
    if (m_Shape == nullptr || GetTransform() == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    GetShapePose(position, rotation);
    SetShapeWorldPose(position, rotation);
}
