#pragma once
// A shape of an actor: a box, sphere, capsule, convex mesh or triangle mesh
// in the actor's frame. A triangle mesh collides with primitive and convex
// shapes only and adds no mass.
// Solid shapes are children of the actor's compound, and an actor of one
// solid shape in its body frame collides with that shape alone
// (PhysicsKitObjectShapes.h); a trigger shape is its own collision object
// that follows the actor and has no response and no mass. A wheel
// (PhysicsKitWheelShape) has no Bullet geometry at all.
// Made and released by its actor. Main thread.

#include "Platform/physicskit/PhysicsKitDescriptions.h"
#include "Platform/physicskit/PhysicsKitQueries.h"

class PhysicsKitActor;
class PhysicsKitWheelShape;
class btCollisionObject;
class btCollisionShape;

class PhysicsKitShape
{
public:
    PhysicsKitShape(PhysicsKitActor& actor, const PhysicsKitShapeDesc& desc);
    virtual ~PhysicsKitShape();
    PhysicsKitShape(const PhysicsKitShape&) = delete;
    PhysicsKitShape& operator=(const PhysicsKitShape&) = delete;

    PhysicsKitActor& getActor() const { return m_Actor; }
    PhysicsKitShapeType getType() const { return m_Desc.type; }
    bool isTrigger() const { return (m_Desc.shapeFlags & kShapeTriggerEnable) != 0; }
    // The wheel behind this shape; null for other types.
    virtual PhysicsKitWheelShape* asWheel() { return nullptr; }

    void setLocalPose(const PhysicsKitPose& pose);
    PhysicsKitPose getLocalPose() const { return m_Desc.localPose; }
    PhysicsKitPose getGlobalPose() const;
    // The box around the shape at its global pose.
    virtual PhysicsKitBounds getWorldBounds() const;
    void setGroup(int group);
    int getGroup() const { return m_Desc.group; }
    void setMaterial(int index) { m_Desc.materialIndex = index; }
    int getMaterial() const { return m_Desc.materialIndex; }
    // Trigger flags change whether the shape is solid.
    void setFlags(uint32_t flags);
    uint32_t getFlags() const { return m_Desc.shapeFlags; }
    float getDensity() const { return m_Desc.density; }
    float getMass() const { return m_Desc.mass; }
    bool hasCCDSkeleton() const { return m_Desc.ccdSkeleton != nullptr; }
    PhysicsKitCCDSkeleton* getCCDSkeleton() const { return m_Desc.ccdSkeleton; }

    // Box: half extents. Sphere and capsule: radius; capsule: height between
    // the cap centres. Each setter swaps in a new Bullet shape.
    void setDimensions(const PhysicsKitVec3& halfExtents);
    PhysicsKitVec3 getDimensions() const { return m_Desc.dimensions; }
    void setRadius(float radius);
    float getRadius() const { return m_Desc.radius; }
    void setHeight(float height);
    float getHeight() const { return m_Desc.height; }

    // Convex and mesh shapes: the kit mesh (null for other types) and the
    // mesh flags.
    PhysicsKitConvexMesh* getConvexMesh() const { return m_Desc.convexMesh; }
    PhysicsKitTriangleMesh* getTriangleMesh() const { return m_Desc.triangleMesh; }
    uint32_t getMeshFlags() const { return m_Desc.meshFlags; }
    // The description the shape was made from, with its current values.
    void saveToDesc(PhysicsKitShapeDesc& desc) const { desc = m_Desc; }

    // [Units: m^3]
    float getVolume() const;

    // This shape alone (PhysicsKitQueries.cpp); the groups and raycasting
    // flag do not count. firstHit is accepted for the kit's form and ignored.
    bool raycast(const PhysicsKitRay& ray, float maxDist, uint32_t hintFlags, PhysicsKitRaycastHit& hit,
                 bool firstHit) const;
    bool checkOverlapSphere(const PhysicsKitSphere& sphere) const;

    void* userData;

    // Kit internals. Null for a wheel.
    btCollisionShape* GetBulletShape() const { return m_Shape; }
    btCollisionObject* GetTriggerObject() const { return m_TriggerObject; }
    void SetTriggerObject(btCollisionObject* object) { m_TriggerObject = object; }
    // Half the smallest extent: the swept sphere of a CCD skeleton.
    float GetSweepRadius() const;

private:
    void RebuildShape();

    PhysicsKitActor& m_Actor;
    PhysicsKitShapeDesc m_Desc;
    btCollisionShape* m_Shape;
    btCollisionObject* m_TriggerObject;
};
