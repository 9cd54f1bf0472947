/*
 * Makes and frees the Bullet geometry behind one kit shape and answers for its pose, bounds and
 * volume. The stored description is the source: a size setter checks its input, writes the
 * description, then has the geometry made again from it. Because the actor holds that geometry in
 * its compound or trigger object, each swap is bracketed by a release from the actor and an attach
 * to it. Refused input is reported through the actor and changes nothing.
 */
#include "Platform/physicskit/PhysicsKitShape.h"

#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitBullet.h"
#include "Platform/physicskit/PhysicsKitMeshes.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <cmath>

namespace
{
const float kDefaultMargin = 0.04f;

// The caller owns the result and frees it with DeleteBulletShape. Null is the regular answer for a
// wheel.
btCollisionShape* MakeBulletShape(const PhysicsKitShapeDesc& desc)
{
    switch (desc.type)
    {
    case kShapeBox:
    {
        const PhysicsKitVec3& d = desc.dimensions;
        // Bullet takes half extents too. Half extents of 0.5, 0.01 and 0.5 give a margin of 0.01;
        // a box of 0.5 each way keeps 0.04.
        btBoxShape* box = new btBoxShape(btVector3(d.x, d.y, d.z));
        // Bullet keeps its margin inside the box: a margin above the smallest
        // half extent would make a flat box thick.
        box->setMargin(std::min(kDefaultMargin, std::min(d.x, std::min(d.y, d.z))));
        return box;
    }
    case kShapeSphere:
        return new btSphereShape(desc.radius);
    case kShapeCapsule:
        // Bullet's height also runs between the cap centres, along local Y: radius 0.5 and height
        // 1 make a capsule 2 long.
        return new btCapsuleShape(desc.radius, desc.height);
    case kShapeConvex:
    {
        const PhysicsKitConvexMesh& mesh = *desc.convexMesh;
        // The points are packed floats, so the stride is 12 bytes. Bullet copies them.
        return new btConvexHullShape(mesh.GetPoints(), (int)mesh.GetPointCount(), 3 * (int)sizeof(float));
    }
    case kShapeMesh:
    {
        btBvhTriangleMeshShape* mesh = desc.triangleMesh->MakeShapeSharingTree();
        // Bullet's internal-edge correction reads the map from the shape.
        if (desc.meshFlags & kMeshSmoothSphereCollisions)
            btGenerateInternalEdgeInfo(mesh, new btTriangleInfoMap());
        return mesh;
    }
    case kShapeHeightField:
        return desc.heightField.heightField->MakeBulletShape(desc.heightField);
    case kShapeWheel:
        return nullptr;
    }
    return nullptr;
}

void DeleteBulletShape(btCollisionShape* shape, PhysicsKitShapeType type)
{
    if (shape == nullptr)
        return;
    // The type must be the one the shape was made with, since it selects who frees it.
    if (type == kShapeHeightField)
        return PhysicsKitHeightField::DeleteBulletShape(shape);
    // A Bullet mesh shape does not own its info map, so the map goes first, while the shape can
    // still name it. Without smooth sphere collisions it is null and the delete does nothing.
    if (shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
        delete static_cast<btBvhTriangleMeshShape*>(shape)->getTriangleInfoMap();
    delete shape;
}
} // namespace

PhysicsKitShape::PhysicsKitShape(PhysicsKitActor& actor, const PhysicsKitShapeDesc& desc)
    : userData(desc.userData), m_Actor(actor), m_Desc(desc), m_Shape(MakeBulletShape(desc)), m_TriggerObject(nullptr)
{
    if (m_Shape != nullptr)
        m_Shape->setUserPointer(this);
}

PhysicsKitShape::~PhysicsKitShape()
{
    DeleteBulletShape(m_Shape, m_Desc.type);
}

// Expects the new values in m_Desc already, and a type with Bullet geometry, as the new shape is
// used without a null test. The release comes before the delete so that the actor never holds a
// freed shape.
void PhysicsKitShape::RebuildShape()
{
    // The actor takes the shape out of its compound (or trigger object) and
    // puts the new one in.
    m_Actor.releaseShapeGeometry(*this);
    DeleteBulletShape(m_Shape, m_Desc.type);
    m_Shape = MakeBulletShape(m_Desc);
    m_Shape->setUserPointer(this);
    m_Actor.attachShapeGeometry(*this);
}

void PhysicsKitShape::setLocalPose(const PhysicsKitPose& pose)
{
    if (!IsFinitePose(pose))
    {
        m_Actor.Refuse("setLocalPose: the pose is not finite");
        return;
    }
    m_Desc.localPose = pose;
    m_Actor.ShapePoseChanged(*this);
}

PhysicsKitPose PhysicsKitShape::getGlobalPose() const
{
    // The local pose applies first, then the actor's: local (0, 0, 1) under an actor at (10, 0, 0)
    // turned +90 degrees about Y lands at (11, 0, 0).
    return FromBullet(ToBullet(m_Actor.getGlobalPose()) * ToBullet(m_Desc.localPose));
}

PhysicsKitBounds PhysicsKitShape::getWorldBounds() const
{
    btVector3 min, max;
    m_Shape->getAabb(ToBullet(getGlobalPose()), min, max);
    PhysicsKitBounds bounds;
    bounds.min = FromBullet(min);
    bounds.max = FromBullet(max);
    return bounds;
}

void PhysicsKitShape::setGroup(int group)
{
    // The scene keeps one bit per group in 32-bit masks.
    if (group < 0 || group > 31)
    {
        m_Actor.Refuse("setGroup: groups are 0..31");
        return;
    }
    m_Desc.group = group;
}

void PhysicsKitShape::setFlags(uint32_t flags)
{
    const bool wasTrigger = isTrigger();
    if (wasTrigger == ((flags & kShapeTriggerEnable) != 0))
    {
        m_Desc.shapeFlags = flags;
        return;
    }
    // isTrigger reads these flags, so the actor sees the old kind while releasing and the new kind
    // while attaching.
    m_Actor.releaseShapeGeometry(*this);
    m_Desc.shapeFlags = flags;
    m_Actor.attachShapeGeometry(*this);
}

void PhysicsKitShape::setDimensions(const PhysicsKitVec3& halfExtents)
{
    // Written as a negated >= so that NaN fails too; the sum catches infinity. Zero passes, for a
    // flat box.
    if (m_Desc.type != kShapeBox || !(halfExtents.x >= 0.0f && halfExtents.y >= 0.0f && halfExtents.z >= 0.0f) ||
        !std::isfinite(halfExtents.x + halfExtents.y + halfExtents.z))
    {
        m_Actor.Refuse("setDimensions: not a box, or the extents are not finite and >= 0");
        return;
    }
    m_Desc.dimensions = halfExtents;
    RebuildShape();
}

void PhysicsKitShape::setRadius(float radius)
{
    if ((m_Desc.type != kShapeSphere && m_Desc.type != kShapeCapsule) || !std::isfinite(radius) || radius <= 0.0f)
    {
        m_Actor.Refuse("setRadius: not a sphere or capsule, or the radius is not finite and > 0");
        return;
    }
    m_Desc.radius = radius;
    RebuildShape();
}

void PhysicsKitShape::setHeight(float height)
{
    if (m_Desc.type != kShapeCapsule || !std::isfinite(height) || height <= 0.0f)
    {
        m_Actor.Refuse("setHeight: not a capsule, or the height is not finite and > 0");
        return;
    }
    m_Desc.height = height;
    RebuildShape();
}

float PhysicsKitShape::getVolume() const
{
    const float pi = 3.14159265f;
    switch (m_Desc.type)
    {
    case kShapeBox:
        return 8.0f * m_Desc.dimensions.x * m_Desc.dimensions.y * m_Desc.dimensions.z;
    case kShapeSphere:
        return 4.0f / 3.0f * pi * m_Desc.radius * m_Desc.radius * m_Desc.radius;
    case kShapeCapsule:
        // A cylinder plus two half spheres: radius 0.5 and height 1 give about 1.31.
        return pi * m_Desc.radius * m_Desc.radius * (m_Desc.height + 4.0f / 3.0f * m_Desc.radius);
    case kShapeConvex:
        return m_Desc.convexMesh->GetVolume();
    case kShapeMesh:
    case kShapeHeightField:
    case kShapeWheel:
        return 0.0f;
    }
    return 0.0f;
}

float PhysicsKitShape::GetSweepRadius() const
{
    if (m_Desc.type == kShapeBox)
        return std::min(m_Desc.dimensions.x, std::min(m_Desc.dimensions.y, m_Desc.dimensions.z));
    if (m_Desc.type == kShapeConvex || m_Desc.type == kShapeMesh || m_Desc.type == kShapeHeightField)
    {
        // Measured in the shape's own frame, so the actor's rotation does not change the result:
        // bounds of 2 x 1 x 4 give 0.5.
        btVector3 min, max;
        m_Shape->getAabb(btTransform::getIdentity(), min, max);
        const btVector3 size = max - min;
        return 0.5f * std::min(size.x(), std::min(size.y(), size.z()));
    }
    return m_Desc.radius;
}
