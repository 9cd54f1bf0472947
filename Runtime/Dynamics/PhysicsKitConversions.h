#pragma once
// Between the engine's vectors and rotations and the physics kit's.

#include "Platform/physicskit/PhysicsKitTypes.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// By value: the kit's getters return their vectors in registers, and a
// reference to that result would make GCC store it on the stack and load it
// back before the caller's own return.
inline Vector3f FromKit(PhysicsKitVec3 v)
{
    return Vector3f(v.x, v.y, v.z);
}

inline Quaternionf FromKit(PhysicsKitQuat q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

inline PhysicsKitVec3 ToKit(const Vector3f& v)
{
    PhysicsKitVec3 out;
    out.x = v.x;
    out.y = v.y;
    out.z = v.z;
    return out;
}

inline PhysicsKitQuat ToKit(const Quaternionf& q)
{
    PhysicsKitQuat out;
    out.x = q.x;
    out.y = q.y;
    out.z = q.z;
    out.w = q.w;
    return out;
}

inline PhysicsKitPose ToKitPose(const Vector3f& position, const Quaternionf& rotation)
{
    PhysicsKitPose pose;
    pose.position = ToKit(position);
    pose.rotation = ToKit(rotation);
    return pose;
}
