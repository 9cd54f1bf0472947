#pragma once
// A shape of an actor: a box, sphere or capsule in the actor's frame.
// Solid shapes are children of the actor's compound; a trigger shape is its
// own collision object that follows the actor and has no response and no
// mass. Made and released by its actor. Main thread.

#include "Platform/physicskit/PhysicsKitDescriptions.h"

class PhysicsKitActor;
class btCollisionObject;
class btCollisionShape;

class PhysicsKitShape
{
public:
    PhysicsKitShape(PhysicsKitActor& actor, const PhysicsKitShapeDesc& desc);
    ~PhysicsKitShape();
    PhysicsKitShape(const PhysicsKitShape&) = delete;
    PhysicsKitShape& operator=(const PhysicsKitShape&) = delete;

    PhysicsKitActor& getActor() const { return m_Actor; }
    PhysicsKitShapeType getType() const { return m_Desc.type; }
    bool isTrigger() const { return (m_Desc.shapeFlags & kShapeTriggerEnable) != 0; }

    void setLocalPose(const PhysicsKitPose& pose);
    PhysicsKitPose getLocalPose() const { return m_Desc.localPose; }
    PhysicsKitPose getGlobalPose() const;
    // The box around the shape at its global pose.
    PhysicsKitBounds getWorldBounds() const;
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

    // [Units: m^3]
    float getVolume() const;

    void* userData;

    // Kit internals.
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
