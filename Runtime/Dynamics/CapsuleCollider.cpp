/*
 * Keeps one kit capsule shape in step with a radius, full height, centre and direction held in
 * local units. The setters store the local value first, then push a scaled size to an existing
 * shape or go through TransformChanged for a new pose. World sizes are derived from the
 * transform's scale whenever they are needed, and GetShapePose builds the pose from centre and
 * direction. Create must have made a shape before any of this reaches the kit.
 */
#include "Runtime/Dynamics/CapsuleCollider.h"

#include "Platform/physicskit/PhysicsKitDescriptions.h"
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Platform/physicskit/PhysicsSDK.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/LocalBounds.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(CapsuleCollider)
IMPLEMENT_OBJECT_SERIALIZE(CapsuleCollider)

namespace
{
const char* const kCapsuleFile = "Runtime/Dynamics/CapsuleCollider";
const float kMinimumSize = 0.00001f;
const float kHalfPi = 1.57079633f;
const float kPi = 3.14159265f;

// Turns the kit's Y-lying capsule onto the collider's axis.
Quaternionf DirectionTurn(int direction)
{
    // A quarter turn about X carries Y onto Z. The one about Z carries Y onto -X, which serves as
    // well because a capsule looks the same from both ends. Other values get a half turn about X,
    // which leaves the capsule on Y.
    if (direction == 2)
        return AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), kHalfPi);
    if (direction == 0)
        return AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), kHalfPi);
    return AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), kPi);
}
} // namespace

CapsuleCollider::CapsuleCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Radius(0.5f), m_Height(1.0f), m_Direction(1), m_Center(0.0f, 0.0f, 0.0f)
{
}

CapsuleCollider::~CapsuleCollider() {}

void CapsuleCollider::Reset()
{
    Super::Reset();
    SetRadius(0.5f);
    SetHeight(1.0f);
    SetDirection(1);
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

void CapsuleCollider::ResetHook()
{
    AABB bounds;
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && CalculateLocalAABB(*gameObject, bounds))
    {
        // Extents are half sizes, so the wider horizontal one is the radius and twice the vertical
        // one the full height: (0.5, 1, 0.25) gives radius 0.5 and height 2. The direction is left
        // as it was.
        SetRadius(std::max(bounds.m_Extent.x, bounds.m_Extent.z));
        SetHeight(bounds.m_Extent.y * 2.0f);
        SetCenter(bounds.m_Center);
        return;
    }
    SetRadius(0.5f);
    SetHeight(1.0f);
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

void CapsuleCollider::PostLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        SetHeight(m_Height);
        SetCenter(m_Center);
        SetDirection(m_Direction);
    }
    Super::PostLoad(mode);
}

float ScaledCapsuleRadius(float radius, const Vector3f& s)
{
    return std::max(kMinimumSize, radius * std::max(std::fabs(s.x), std::fabs(s.z)));
}

float ScaledCapsuleHeight(float radius, float height, const Vector3f& s)
{
    const float scaledRadius = radius * std::max(std::fabs(s.x), std::fabs(s.z));
    const float scaledHeight = std::max(kMinimumSize, std::fabs(height * s.y));
    // Radius 0.5 and height 2 under scale (1, 2, 1) leave 4 - 1 = 3. Under (3, 1, 1) the two radii
    // take 3 from a height of 2, and the negative rest is raised to the minimum, so the capsule is
    // almost a sphere.
    return std::max(kMinimumSize, scaledHeight - 2.0f * scaledRadius);
}

float CapsuleCollider::GetScaledRadius() const
{
    return ScaledCapsuleRadius(m_Radius, GetWorldScale());
}

float CapsuleCollider::GetScaledHeight() const
{
    return ScaledCapsuleHeight(m_Radius, m_Height, GetWorldScale());
}

void CapsuleCollider::GetShapePose(Vector3f& position, Quaternionf& rotation) const
{
    GetWorldPoseWithCenter(m_Center, position, rotation);
    // The turn stands on the right so that it acts in the collider's local frame, before the world
    // rotation.
    rotation = rotation * DirectionTurn(m_Direction);
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(kColliderGeometryChanged | 0x3);
}

void CapsuleCollider::SetRadius(float radius)
{
    if (radius == m_Radius)
        return;
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    m_Shape->setRadius(GetScaledRadius());
    RefreshBodyMass();
}

void CapsuleCollider::SetHeight(float height)
{
    if (height == m_Height)
        return;
    m_Height = height;
    if (m_Shape == nullptr)
        return;
    m_Shape->setHeight(GetScaledHeight());
    RefreshBodyMass();
}

void CapsuleCollider::SetDirection(int direction)
{
    if (direction != m_Direction)
        m_Direction = direction;
    // Sent even when the direction is unchanged. PostLoad hands the stored values back to the
    // setters, and the other three return early on an equal value, so its update goes out from
    // here.
    TransformChanged(kColliderGeometryChanged);
}

AABB CapsuleCollider::GetBounds() const
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    const PhysicsKitPose pose = m_Shape->getGlobalPose();
    const Quaternionf rotation = FromKit(pose.rotation);
    const Vector3f half(0.0f, m_Shape->getHeight() * 0.5f, 0.0f);
    // The two cap centres span a box that is then grown by the radius on each axis. A shape with
    // height 2 and radius 0.5 lying along X gets extents (1.5, 0.5, 0.5).
    const Vector3f top = FromKit(pose.position) + RotateVector(rotation, half);
    const Vector3f bottom = FromKit(pose.position) - RotateVector(rotation, half);
    AABB bounds(top, Vector3f(0.0f, 0.0f, 0.0f));
    bounds.Encapsulate(bottom);
    const float r = m_Shape->getRadius();
    bounds.m_Extent += Vector3f(r, r, r);
    return bounds;
}

void CapsuleCollider::Create(Rigidbody* ignore)
{
    if (m_Shape != nullptr)
        Cleanup();
    PhysicsKitShapeDesc desc(kShapeCapsule);
    desc.radius = GetScaledRadius();
    desc.height = GetScaledHeight();
    FinishCreate(desc, true, ignore);
}

void CapsuleCollider::ScaleChanged()
{
    // Needs an existing shape. Both sizes are set because the X and Z scales also enter the height
    // through the radius.
    m_Shape->setRadius(GetScaledRadius());
    m_Shape->setHeight(GetScaledHeight());
}

bool CapsuleCollider::GetPoseRelativeToBody(Transform&, Transform& body, Matrix4x4f& pose) const
{
    Vector3f position;
    Quaternionf rotation;
    GetShapePose(position, rotation);
    return GetPoseRelativeToBodyAt(body, position, rotation, pose, kCapsuleFile);
}

void CapsuleCollider::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    ApplyTransformChange(mask, true);
}

void CapsuleCollider::SetPoseFromTransform()
{
    if (m_Shape == nullptr || GetTransform() == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    GetShapePose(position, rotation);
    SetShapeWorldPose(position, rotation);
}

PhysicsKitCCDSkeleton* CapsuleCollider::CreateCCDSkeleton(float scale)
{
    const float r = scale * m_Radius;
    const float h = scale * m_Height * 0.5f;
    // Point 0 is the lower pole, 1 to 4 the lower ring, 5 to 8 the upper ring with each point four
    // above its partner, and 9 the upper pole. The triangles are four at each pole and eight
    // around the side, so renumbering a point means renumbering them too.
    const float points[10 * 3] = {0, -r - h, 0, -r, -h, 0, 0, -h, -r, r, -h, 0, 0, -h, r,
                                  -r, h, 0,     0, h, -r, r, h, 0,  0, h, r,  0, r + h, 0};
    const uint32_t triangles[] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3,
                                  3, 7, 8, 3, 8, 4, 4, 8, 5, 4, 5, 1, 9, 6, 5, 9, 7, 6, 9, 8, 7, 9, 5, 8};
    return GetPhysicsSDK()->createCCDSkeleton(points, 10, triangles, 16);
}
