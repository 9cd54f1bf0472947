#pragma once
// How a kit collision object holds its shapes (private to the kit). Every
// Bullet shape made for a kit shape points back to it. A trigger shape's own
// object, and an actor with one solid shape in its body frame, collide with
// that shape itself; any other actor collides with its compound, which points
// to nothing and whose children are the solid shapes.

#include "Platform/physicskit/PhysicsKitTypes.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>

class PhysicsKitShape;

// The user index of a trigger shape's own object.
const int kTriggerObjectIndex = 1;

inline PhysicsKitShape* KitShape(const btCollisionShape* shape)
{
    return shape != nullptr ? static_cast<PhysicsKitShape*>(shape->getUserPointer()) : nullptr;
}

// The actor's compound an object collides with; null when it collides with
// one kit shape, and for a cloth.
inline const btCompoundShape* KitCompound(const btCollisionObject& object)
{
    const btCollisionShape* shape = object.getCollisionShape();
    if (shape == nullptr || KitShape(shape) != nullptr || shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE ||
        object.getUserIndex() == kClothObjectIndex)
        return nullptr;
    return static_cast<const btCompoundShape*>(shape);
}

// The kit shape a contact point or a query names on an object by child index
// (an object of one shape is that shape whatever the index); null if none.
inline PhysicsKitShape* KitShapeOfChild(const btCollisionObject& object, int childIndex)
{
    if (PhysicsKitShape* own = KitShape(object.getCollisionShape()))
        return own;
    const btCompoundShape* compound = KitCompound(object);
    if (compound == nullptr || childIndex < 0 || childIndex >= compound->getNumChildShapes())
        return nullptr;
    return KitShape(compound->getChildShape(childIndex));
}
