/*
 * Keeps a box's size and centre and passes them on to a physics kit shape while one exists. The
 * setters always store the new value but touch the shape only when m_Shape is set; Create later
 * builds the shape from the stored fields. Size reaches the shape as scaled half extents, while
 * the centre travels through the pose functions, so the two changes take different routes.
 */
#include "Runtime/Dynamics/BoxCollider.h"

#include "Platform/physicskit/PhysicsKitDescriptions.h"
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Platform/physicskit/PhysicsSDK.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/LocalBounds.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>

IMPLEMENT_CLASS(BoxCollider)
IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)

BoxCollider::BoxCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Center(0.0f, 0.0f, 0.0f), m_Size(1.0f, 1.0f, 1.0f)
{
}

BoxCollider::~BoxCollider() {}

void BoxCollider::Reset()
{
    Super::Reset();
    SetSize(Vector3f(1.0f, 1.0f, 1.0f));
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

void BoxCollider::ResetHook()
{
    AABB bounds;
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && CalculateLocalAABB(*gameObject, bounds))
    {
        // The extent is doubled because m_Size holds full edge lengths. Without a game object or
        // bounds, the unit cube below is used.
        SetSize(bounds.m_Extent * 2.0f);
        SetCenter(bounds.m_Center);
        return;
    }
    SetSize(Vector3f(1.0f, 1.0f, 1.0f));
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

void BoxCollider::PostLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Super::PostLoad(mode);
}

// A mirroring scale must not give a negative dimension, hence the absolute values: scale -2 with
// size 3 gives 3.
Vector3f BoxCollider::GetScaledHalfExtents() const
{
    const Vector3f scale = GetWorldScale();
    return Vector3f(std::fabs(scale.x * m_Size.x * 0.5f), std::fabs(scale.y * m_Size.y * 0.5f),
                    std::fabs(scale.z * m_Size.z * 0.5f));
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    // The centre is part of the pose, not of the dimensions, so it is applied as a transform
    // change rather than through setDimensions.
    if (m_Shape != nullptr)
        TransformChanged(kColliderGeometryChanged | 0x3);
}

void BoxCollider::SetSize(const Vector3f& size)
{
    if (size == m_Size)
        return;
    m_Size = size;
    if (m_Shape == nullptr)
        return;
    // The dimensions go in before the mass refresh, so that the refresh runs with the new box in
    // place.
    m_Shape->setDimensions(ToKit(GetScaledHalfExtents()));
    RefreshBodyMass();
}

void BoxCollider::Create(Rigidbody* ignore)
{
    if (m_Shape != nullptr)
        Cleanup();
    PhysicsKitShapeDesc desc(kShapeBox);
    desc.dimensions = ToKit(GetScaledHalfExtents());
    FinishCreate(desc, true, ignore);
}

// Uses m_Shape unchecked, so it may be called only while a shape exists.
void BoxCollider::ScaleChanged()
{
    m_Shape->setDimensions(ToKit(GetScaledHalfExtents()));
}

bool BoxCollider::GetPoseRelativeToBody(Transform& own, Transform& body, Matrix4x4f& pose) const
{
    return GetPoseRelativeToBodyWithCenter(own, body, m_Center, pose);
}

void BoxCollider::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    ApplyTransformChange(mask, true);
}

void BoxCollider::SetPoseFromTransform()
{
    SetPoseFromTransformWithCenter(m_Center);
}

PhysicsKitCCDSkeleton* BoxCollider::CreateCCDSkeleton(float scale)
{
    // Uses the unscaled m_Size; scale shrinks or grows the box about its centre. Size 2 with scale
    // 0.5 gives h = 0.5.
    const Vector3f h = m_Size * (0.5f * scale);
    // The corner number encodes the signs: 4 is added for negative x, 2 for positive y, 1 for
    // positive z. Corner 6 is thus (-, +, -). The triangle list below relies on this order.
    const float signs[8][3] = {{1, -1, -1}, {1, -1, 1}, {1, 1, -1}, {1, 1, 1},
                               {-1, -1, -1}, {-1, -1, 1}, {-1, 1, -1}, {-1, 1, 1}};
    float points[8 * 3];
    for (int i = 0; i < 8; ++i)
    {
        points[i * 3 + 0] = m_Center.x + signs[i][0] * h.x;
        points[i * 3 + 1] = m_Center.y + signs[i][1] * h.y;
        points[i * 3 + 2] = m_Center.z + signs[i][2] * h.z;
    }
    // Two triangles per face, in the order +x, +y, +z, -x, -y, -z; the counts 8 and 12 in the call
    // must match these tables.
    const uint32_t triangles[] = {0, 1, 3, 0, 3, 2, 3, 7, 6, 3, 6, 2, 1, 5, 7, 1, 7, 3,
                                  4, 6, 7, 4, 7, 5, 1, 0, 4, 5, 1, 4, 4, 0, 2, 4, 2, 6};
    return GetPhysicsSDK()->createCCDSkeleton(points, 8, triangles, 12);
}
