/*
 * Keeps a kit sphere shape in step with a local radius and centre. Create builds the shape from
 * the scaled radius, after which SetRadius and ScaleChanged write the radius straight to it, while
 * a new centre travels through TransformChanged. The pose methods pass m_Center to the base class
 * helpers, so the offset is applied there. The setters also work without a shape and then only
 * store the value for a later Create.
 */
#include "Runtime/Dynamics/SphereCollider.h"

#include "Platform/physicskit/PhysicsKitDescriptions.h"
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Platform/physicskit/PhysicsSDK.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/LocalBounds.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(SphereCollider)
IMPLEMENT_OBJECT_SERIALIZE(SphereCollider)

namespace
{
const float kMinimumSize = 0.00001f;
}

SphereCollider::SphereCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Radius(0.5f), m_Center(0.0f, 0.0f, 0.0f)
{
}

SphereCollider::~SphereCollider() {}

void SphereCollider::Reset()
{
    Super::Reset();
    SetRadius(0.5f);
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

void SphereCollider::ResetHook()
{
    AABB bounds;
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && CalculateLocalAABB(*gameObject, bounds))
    {
        // The longest half side becomes the radius, so box corners can stick out: extents of (1,
        // 2, 0.5) give 2, while a corner lies about 2.29 from the centre.
        SetRadius(std::max(bounds.m_Extent.x, std::max(bounds.m_Extent.y, bounds.m_Extent.z)));
        SetCenter(bounds.m_Center);
        return;
    }
    SetRadius(0.5f);
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

void SphereCollider::PostLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        SetCenter(m_Center);
    }
    Super::PostLoad(mode);
}

// A sphere cannot be stretched, so the largest absolute scale axis counts: radius 0.5 under scale
// (1, -3, 2) gives 1.5. The lower bound keeps a zero radius or scale from producing an empty
// shape.
float SphereCollider::GetScaledRadius() const
{
    const Vector3f s = GetWorldScale();
    const float largest = std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
    return std::max(kMinimumSize, std::fabs(m_Radius * largest));
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(kColliderGeometryChanged | 0x3);
}

void SphereCollider::SetRadius(float radius)
{
    if (radius == m_Radius)
        return;
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    m_Shape->setRadius(GetScaledRadius());
    // A new radius changes the shape's volume, so the body's mass data is refreshed as well.
    RefreshBodyMass();
}

AABB SphereCollider::GetBounds() const
{
    const Transform* transform = GetTransform();
    if (m_Shape == nullptr || transform == nullptr)
        return Collider::GetBounds();
    const float r = GetScaledRadius();
    return AABB(transform->TransformPoint(m_Center), Vector3f(r, r, r));
}

void SphereCollider::Create(Rigidbody* ignore)
{
    if (m_Shape != nullptr)
        Cleanup();
    PhysicsKitShapeDesc desc(kShapeSphere);
    desc.radius = GetScaledRadius();
    FinishCreate(desc, true, ignore);
}

// Requires an existing shape.
void SphereCollider::ScaleChanged()
{
    m_Shape->setRadius(GetScaledRadius());
}

bool SphereCollider::GetPoseRelativeToBody(Transform& own, Transform& body, Matrix4x4f& pose) const
{
    return GetPoseRelativeToBodyWithCenter(own, body, m_Center, pose);
}

void SphereCollider::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    ApplyTransformChange(mask, true);
}

void SphereCollider::SetPoseFromTransform()
{
    SetPoseFromTransformWithCenter(m_Center);
}

PhysicsKitCCDSkeleton* SphereCollider::CreateCCDSkeleton(float scale)
{
    // Uses the local radius without the world scale: radius 0.5 and scale 0.8 put the points 0.4
    // from the centre.
    const float a = scale * m_Radius;
    const Vector3f offsets[6] = {Vector3f(0, -a, 0), Vector3f(-a, 0, 0), Vector3f(0, 0, -a),
                                 Vector3f(a, 0, 0),  Vector3f(0, 0, a),  Vector3f(0, a, 0)};
    float points[6 * 3];
    for (int i = 0; i < 6; ++i)
    {
        const Vector3f p = m_Center + offsets[i];
        points[i * 3 + 0] = p.x;
        points[i * 3 + 1] = p.y;
        points[i * 3 + 2] = p.z;
    }
    // An octahedron: four triangles around the bottom point 0 and four around the top point 5, all
    // wound so that their normals point outwards.
    const uint32_t triangles[] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 5, 2, 1, 5, 3, 2, 5, 4, 3, 5, 1, 4};
    return GetPhysicsSDK()->createCCDSkeleton(points, 6, triangles, 8);
}
