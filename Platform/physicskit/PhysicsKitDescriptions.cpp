/*
 * Sets the default values of the scene, material, shape, body and actor descriptions and checks
 * them before use. The checks only read and answer true or false; they repair nothing and don't
 * say which field failed. They nest: an actor checks its shapes and then its body, and each shape
 * checks its common fields before those its type needs.
 */
#include "Platform/physicskit/PhysicsKitDescriptions.h"

#include <cmath>

namespace
{
bool IsFinite(const PhysicsKitVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsNonNegative(const PhysicsKitVec3& v)
{
    return IsFinite(v) && v.x >= 0.0f && v.y >= 0.0f && v.z >= 0.0f;
}

bool IsPositive(float value)
{
    return std::isfinite(value) && value > 0.0f;
}
} // namespace

// The rotation need not be unit length, only have a squared length above 1e-6: (0, 0, 0, 2) passes
// with 4, while four zeros fail, having no direction to normalise.
bool IsFinitePose(const PhysicsKitPose& pose)
{
    const PhysicsKitQuat& q = pose.rotation;
    return IsFinite(pose.position) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
           std::isfinite(q.w) && (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w) > 1e-6f;
}

PhysicsKitSceneDesc::PhysicsKitSceneDesc() : maxTimestep(1.0f / 60.0f), maxIterations(8), timeStepMethod(0), flags(0) {}

bool PhysicsKitSceneDesc::IsValid() const
{
    return IsFinite(gravity) && IsPositive(maxTimestep) && maxIterations >= 1 && maxIterations <= 8;
}

PhysicsKitMaterialDesc::PhysicsKitMaterialDesc()
    : dynamicFriction(0.5f), staticFriction(0.5f), restitution(0.0f), dynamicFrictionV(0.0f),
      staticFrictionV(0.0f), flags(0), frictionCombineMode(kCombineAverage), restitutionCombineMode(kCombineAverage)
{
    dirOfAnisotropy.x = 1.0f;
}

bool PhysicsKitMaterialDesc::IsValid() const
{
    return dynamicFriction >= 0.0f && staticFriction >= 0.0f && restitution >= 0.0f && restitution <= 1.0f &&
           dynamicFrictionV >= 0.0f && staticFrictionV >= 0.0f && IsFinite(dirOfAnisotropy);
}

// A new convex or mesh shape fails IsValid until its mesh pointer is set; radius and height
// already hold usable sizes.
PhysicsKitShapeDesc::PhysicsKitShapeDesc(PhysicsKitShapeType shapeType)
    : type(shapeType), shapeFlags(kShapeDefaultFlags), group(0), materialIndex(0), ccdSkeleton(nullptr), density(1.0f),
      mass(-1.0f), skinWidth(-1.0f), userData(nullptr), radius(1.0f), height(1.0f),
      convexMesh(nullptr), triangleMesh(nullptr), meshFlags(0), meshPagingMode(0)
{
}

bool PhysicsKitShapeDesc::HasValidCommonFields() const
{
    if (!IsFinitePose(localPose) || group < 0 || group > 31 || materialIndex == 0xFFFF || materialIndex < 0)
        return false;
    // Exactly -1 is the marker for the default skin, so -0.5 fails. Density must be positive even
    // when mass is given.
    return (skinWidth == -1.0f || (std::isfinite(skinWidth) && skinWidth >= 0.0f)) && IsPositive(density);
}

bool PhysicsKitShapeDesc::IsValid() const
{
    if (!HasValidCommonFields())
        return false;
    switch (type)
    {
    case kShapeBox:
        return IsNonNegative(dimensions);
    case kShapeSphere:
        return IsPositive(radius);
    case kShapeCapsule:
        return IsPositive(radius) && IsPositive(height);
    case kShapeConvex:
        return convexMesh != nullptr;
    case kShapeMesh:
        return triangleMesh != nullptr;
    case kShapeHeightField:
        return heightField.IsValid();
    case kShapeWheel:
        return false;
    }
    // Reached only by a type value outside the cases above.
    return false;
}

PhysicsKitBodyDesc::PhysicsKitBodyDesc()
    : mass(0.0f), wakeUpCounter(0.4f), linearDamping(0.0f), angularDamping(0.05f), maxAngularVelocity(-1.0f),
      sleepLinearVelocity(-1.0f), sleepAngularVelocity(-1.0f), solverIterationCount(4), flags(0)
{
}

bool PhysicsKitBodyDesc::IsValid() const
{
    if (!IsFinitePose(massLocalPose) || !IsNonNegative(massSpaceInertia) || !std::isfinite(mass) || mass < 0.0f)
        return false;
    // Written as !(x >= 0) so that NaN fails too; x < 0 would be false for NaN and let it through.
    if (!IsFinite(linearVelocity) || !IsFinite(angularVelocity) || !(linearDamping >= 0.0f) ||
        !(angularDamping >= 0.0f))
        return false;
    return solverIterationCount >= 1 && solverIterationCount <= 255;
}

PhysicsKitActorDesc::PhysicsKitActorDesc() : body(nullptr), density(0.0f), group(0), flags(0), userData(nullptr) {}

bool PhysicsKitActorDesc::IsValid() const
{
    if (!IsFinitePose(globalPose) || group < 0 || group > 31 || !(density >= 0.0f))
        return false;
    bool hasSolid = false;
    for (const PhysicsKitShapeDesc* shape : shapes)
    {
        // IsValid is virtual, so a derived shape description is judged by its own override.
        if (shape == nullptr || !shape->IsValid())
            return false;
        // Triggers and wheels give no mass: a body of mass 0 with only a trigger shape is refused
        // below, but with mass 5 it passes.
        hasSolid |= (shape->shapeFlags & kShapeTriggerEnable) == 0 && shape->type != kShapeWheel;
    }
    // A static actor needs no mass, so even an empty shape list is accepted here.
    if (body == nullptr)
        return true;
    if (!body->IsValid())
        return false;
    // A body needs a mass: its own, or one from solid shapes.
    return body->mass > 0.0f || hasSolid;
}
