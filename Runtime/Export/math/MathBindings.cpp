// Bindings of the managed math types OrrexEngine.Quaternion, Vector3,
// Matrix4x4, Bounds and Mathf: pure functions of their arguments, radians on
// this side. Structs arrive by address and results return by value; nothing
// here raises or allocates.
#include "Runtime/Export/math/AxisAngle.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cmath>
#include <cstdint>

namespace
{
// Axes shorter than this give the identity rotation.
const float kAxisEpsilon = 0.000001f;
} // namespace

Quaternionf AxisAngleToQuaternionSafe(const Vector3f& axis, float angle)
{
    const float length = Magnitude(axis);
    if (!(length > kAxisEpsilon))
        return Quaternionf::identity;
    const float s = std::sin(angle * 0.5f) / length;
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

void QuaternionToAxisAngle(const Quaternionf& q, Vector3f& axis, float& angle)
{
    angle = 2.0f * std::acos(q.w);
    if (std::fabs(angle) < kAxisEpsilon)
    {
        axis = Vector3f::xAxis;
        return;
    }
    const float k = 1.0f / std::sqrt(1.0f - q.w * q.w);
    axis = Vector3f(q.x * k, q.y * k, q.z * k);
}

// Forward parallel to upwards still turns +z onto forward; only a zero
// forward is reported.
Quaternionf OrrexEngine_Quaternion_INTERNAL_CALL_LookRotation(Vector3f* forward, Vector3f* upwards)
{
    Quaternionf result = Quaternionf::identity;
    if (LookRotation(*forward, *upwards, &result))
        return result;
    const float length = Magnitude(*forward);
    if (length > Vector3f::epsilon)
        return FromToRotation(Vector3f::zAxis, *forward / length);
    LogString("Look rotation viewing vector is zero");
    return Quaternionf::identity;
}

Matrix4x4f OrrexEngine_Matrix4x4_Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4f result;
    result.SetOrtho(left, right, bottom, top, zNear, zFar);
    return result;
}

Matrix4x4f OrrexEngine_Matrix4x4_Perspective(float fov, float aspect, float zNear, float zFar)
{
    Matrix4x4f result;
    result.SetPerspective(fov, aspect, zNear, zFar);
    return result;
}

Matrix4x4f OrrexEngine_Matrix4x4_INTERNAL_CALL_TRS(Vector3f* position, Quaternionf* rotation, Vector3f* scale)
{
    Matrix4x4f result;
    result.SetTRS(*position, *rotation, *scale);
    return result;
}

// A singular matrix gives the zero matrix.
Matrix4x4f OrrexEngine_Matrix4x4_INTERNAL_CALL_Inverse(Matrix4x4f* matrix)
{
    Matrix4x4f result = *matrix;
    Matrix4x4f::InvertFull(result, result);
    return result;
}

Matrix4x4f OrrexEngine_Matrix4x4_INTERNAL_CALL_Transpose(Matrix4x4f* matrix)
{
    Matrix4x4f result = *matrix;
    result.Transpose();
    return result;
}

// A miss writes 0, so that the script's out value never keeps a stale distance.
MonoBoolean OrrexEngine_Bounds_INTERNAL_CALL_Internal_IntersectRay(Ray* ray, AABB* bounds, float* distance)
{
    *distance = 0.0f;
    return IntersectRayAABB(*ray, *bounds, distance);
}
