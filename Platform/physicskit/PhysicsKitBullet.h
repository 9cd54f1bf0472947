/*
 * Converts vectors and poses between the kit's plain structs and Bullet's math types, one overload
 * for each type and direction.
 */
#pragma once
// Conversions between the kit's types and Bullet's (private to the kit).

#include "Platform/physicskit/PhysicsKitTypes.h"

#include <LinearMath/btTransform.h>

inline btVector3 ToBullet(const PhysicsKitVec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

inline PhysicsKitVec3 FromBullet(const btVector3& v)
{
    PhysicsKitVec3 out;
    out.x = v.x();
    out.y = v.y();
    out.z = v.z();
    return out;
}

inline btTransform ToBullet(const PhysicsKitPose& pose)
{
    const PhysicsKitQuat& q = pose.rotation;
    // The rotation may come in at any non-zero length; it is brought to unit length here.
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w).normalized(), ToBullet(pose.position));
}

inline PhysicsKitPose FromBullet(const btTransform& transform)
{
    // The quaternion is recomputed from Bullet's matrix, so its sign may differ.
    PhysicsKitPose pose;
    pose.position = FromBullet(transform.getOrigin());
    const btQuaternion q = transform.getRotation();
    pose.rotation.x = q.x();
    pose.rotation.y = q.y();
    pose.rotation.z = q.z();
    pose.rotation.w = q.w();
    return pose;
}
