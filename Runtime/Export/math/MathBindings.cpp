// Bindings of the managed math types OrrexEngine.Quaternion, Vector3,
// Matrix4x4, Bounds and Mathf: pure functions of their arguments, radians on
// this side. Structs arrive by address and results return by value; nothing
// here raises or allocates.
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
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstdint>

namespace
{
// Axes shorter than this give the identity rotation.
const float kAxisEpsilon = 0.000001f;

Quaternionf AxisAngleToQuaternionSafe(const Vector3f& axis, float angle)
{
    const float length = Magnitude(axis);
    if (!(length > kAxisEpsilon))
        return Quaternionf::identity;
    const float s = std::sin(angle * 0.5f) / length;
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

// q must be unit length. A (near) zero angle reports the x axis.
void QuaternionToAxisAngle(const Quaternionf& q, Vector3f* axis, float* angle)
{
    *angle = 2.0f * std::acos(q.w);
    if (std::fabs(*angle) < kAxisEpsilon)
    {
        *axis = Vector3f::xAxis;
        return;
    }
    const float k = 1.0f / std::sqrt(1.0f - q.w * q.w);
    *axis = Vector3f(q.x * k, q.y * k, q.z * k);
}
} // namespace

// Negation flips the sign bits: the conjugate, not normalised.
Quaternionf OrrexEngine_Quaternion_INTERNAL_CALL_Inverse(Quaternionf* rotation)
{
    return Inverse(*rotation);
}

Quaternionf OrrexEngine_Quaternion_INTERNAL_CALL_Internal_FromEulerRad(Vector3f* euler)
{
    return EulerToQuaternion(*euler);
}

Vector3f OrrexEngine_Quaternion_INTERNAL_CALL_Internal_ToEulerRad(Quaternionf* rotation)
{
    return QuaternionToEuler(NormalizeSafe(*rotation));
}

void OrrexEngine_Quaternion_INTERNAL_CALL_Internal_ToAxisAngleRad(Quaternionf* q, Vector3f* axis, float* angle)
{
    QuaternionToAxisAngle(NormalizeSafe(*q), axis, angle);
}

Quaternionf OrrexEngine_Quaternion_INTERNAL_CALL_AxisAngle(Vector3f* axis, float angle)
{
    return AxisAngleToQuaternionSafe(*axis, angle);
}

Quaternionf OrrexEngine_Quaternion_INTERNAL_CALL_AngleAxis(float angle, Vector3f* axis)
{
    return AxisAngleToQuaternionSafe(*axis, DegreesToRadians(angle));
}

Quaternionf OrrexEngine_Quaternion_INTERNAL_CALL_Slerp(Quaternionf* from, Quaternionf* to, float t)
{
    return Slerp(*from, *to, Clamp01(t));
}

Quaternionf OrrexEngine_Quaternion_INTERNAL_CALL_UnclampedSlerp(Quaternionf* from, Quaternionf* to, float t)
{
    return Slerp(*from, *to, t);
}

Quaternionf OrrexEngine_Quaternion_INTERNAL_CALL_Lerp(Quaternionf* from, Quaternionf* to, float t)
{
    return Lerp(*from, *to, Clamp01(t));
}

Quaternionf OrrexEngine_Quaternion_INTERNAL_CALL_FromToRotation(Vector3f* fromDirection, Vector3f* toDirection)
{
    return FromToRotationSafe(*fromDirection, *toDirection);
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

Vector3f OrrexEngine_Vector3_INTERNAL_CALL_Slerp(Vector3f* from, Vector3f* to, float t)
{
    return Slerp(*from, *to, Clamp01(t));
}

Vector3f OrrexEngine_Vector3_INTERNAL_CALL_RotateTowards(Vector3f* current, Vector3f* target, float maxRadiansDelta,
                                                         float maxMagnitudeDelta)
{
    return RotateTowards(*current, *target, maxRadiansDelta, maxMagnitudeDelta);
}

void OrrexEngine_Vector3_INTERNAL_CALL_Internal_OrthoNormalize2(Vector3f* normal, Vector3f* tangent)
{
    OrthoNormalize(normal, tangent);
}

void OrrexEngine_Vector3_INTERNAL_CALL_Internal_OrthoNormalize3(Vector3f* normal, Vector3f* tangent, Vector3f* binormal)
{
    OrthoNormalize(normal, tangent, binormal);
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

MonoBoolean OrrexEngine_Matrix4x4_get_isIdentity(const Matrix4x4f* self)
{
    return self->IsIdentity(Vector3f::epsilon);
}

MonoBoolean OrrexEngine_Matrix4x4_INTERNAL_CALL_Invert(Matrix4x4f* matrix, Matrix4x4f* result)
{
    return Matrix4x4f::InvertFull(*matrix, *result);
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

MonoBoolean OrrexEngine_Bounds_INTERNAL_CALL_Internal_Contains(AABB* bounds, Vector3f* point)
{
    return bounds->Contains(*point);
}

float OrrexEngine_Bounds_INTERNAL_CALL_Internal_SqrDistance(AABB* bounds, Vector3f* point)
{
    return bounds->SqrDistance(*point);
}

// A miss writes 0, so that the script's out value never keeps a stale distance.
MonoBoolean OrrexEngine_Bounds_INTERNAL_CALL_Internal_IntersectRay(Ray* ray, AABB* bounds, float* distance)
{
    *distance = 0.0f;
    return IntersectRayAABB(*ray, *bounds, distance);
}

// The power-of-two calls read the value as unsigned 32 bits.
int OrrexEngine_Mathf_NextPowerOfTwo(int value)
{
    return static_cast<int>(NextPowerOfTwo(static_cast<uint32_t>(value)));
}

int OrrexEngine_Mathf_ClosestPowerOfTwo(int value)
{
    return static_cast<int>(ClosestPowerOfTwo(static_cast<uint32_t>(value)));
}

MonoBoolean OrrexEngine_Mathf_IsPowerOfTwo(int value)
{
    return IsPowerOfTwo(static_cast<uint32_t>(value));
}

float OrrexEngine_Mathf_PerlinNoise(float x, float y)
{
    return PerlinNoiseNormalized(x, y);
}

float OrrexEngine_Mathf_LinearToGammaSpace(float value)
{
    return LinearToGammaSpace(value);
}

float OrrexEngine_Mathf_GammaToLinearSpace(float value)
{
    return GammaToLinearSpace(value);
}
