/*
 * Blends rotation quaternions and converts them to and from axis-angle form, Euler angles and
 * matrices. Every quaternion-to-matrix path ends in WriteRotation, and RotateVector and
 * QuaternionToEuler go through its 3x3 form. The other way round, FromToRotation and LookRotation
 * build a matrix first and leave the extraction to MatrixToQuaternion. Inputs are taken to be unit
 * quaternions and are not normalized on entry.
 */
#include "Runtime/Math/Quaternion.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cmath>

// Built by a constexpr constructor from constants, so it is ready before any dynamic initializer
// reads it.
const Quaternionf Quaternionf::identity(0.0f, 0.0f, 0.0f, 1.0f);

namespace
{
// Above this cosine Slerp blends linearly; sin(theta) gets too small to divide by.
const float kSlerpLinearCosine = 0.95f;
}

Quaternionf Lerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    Quaternionf result;
    // q and -q are the same rotation, so b may change sign to lie on a's side.
    if (Dot(a, b) < 0.0f)
        result = a + t * (-b - a);
    else
        result = a + t * (b - a);
    // Normalize has no zero test. With unit inputs and t in [0, 1] the sign choice keeps the blend
    // at least about 0.707 long (dot 0, t 0.5).
    return Normalize(result);
}

Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    Quaternionf to = b;
    float d = Dot(a, b);
    if (d < 0.0f)
    {
        to = -b;
        d = -d;
    }
    // This also keeps acos away from a dot that rounding pushed above 1. The limit is an angle of
    // about 0.318 between the quaternions.
    if (d >= kSlerpLinearCosine)
        return Lerp(a, to, t);

    float theta = std::acos(d);
    // For d = 0 and t = 0.5 both weights come to 0.7071. Unit inputs give a unit result, so
    // nothing is normalized here.
    return (a * std::sin((1.0f - t) * theta) + to * std::sin(t * theta)) / std::sin(theta);
}

Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle)
{
    // A quaternion holds half the angle: a quarter turn about z gives (0, 0, 0.7071, 0.7071).
    float halfAngle = angle * 0.5f;
    float s = std::sin(halfAngle);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(halfAngle));
}

namespace
{
// Columns of the rotation matrix of a unit quaternion, written through a
// (row, column) accessor shared by the 3x3 and 4x4 forms.
template<class Matrix>
void WriteRotation(const Quaternionf& q, Matrix& m)
{
    float x2 = q.x * q.x, y2 = q.y * q.y, z2 = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;

    // For (0, 0, 0.7071, 0.7071), z2 and wz are 0.5, so this column becomes (0, 1, 0): x turns
    // onto y.
    m.Get(0, 0) = 1.0f - 2.0f * (y2 + z2);
    m.Get(1, 0) = 2.0f * (xy + wz);
    m.Get(2, 0) = 2.0f * (xz - wy);

    m.Get(0, 1) = 2.0f * (xy - wz);
    m.Get(1, 1) = 1.0f - 2.0f * (x2 + z2);
    m.Get(2, 1) = 2.0f * (yz + wx);

    m.Get(0, 2) = 2.0f * (xz + wy);
    m.Get(1, 2) = 2.0f * (yz - wx);
    m.Get(2, 2) = 1.0f - 2.0f * (x2 + y2);
}
}

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& m)
{
    WriteRotation(q, m);
}

void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& m)
{
    WriteRotation(q, m);
    // WriteRotation fills only the upper 3x3 block, so the other seven elements are set here
    // whatever m held before.
    m.Get(3, 0) = 0.0f;
    m.Get(3, 1) = 0.0f;
    m.Get(3, 2) = 0.0f;
    m.Get(0, 3) = 0.0f;
    m.Get(1, 3) = 0.0f;
    m.Get(2, 3) = 0.0f;
    m.Get(3, 3) = 1.0f;
}

Vector3f RotateVector(const Quaternionf& q, const Vector3f& v)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    return m.MultiplyVector3(v);
}

Quaternionf EulerToQuaternion(const Vector3f& euler)
{
    float cx = std::cos(euler.x * 0.5f), sx = std::sin(euler.x * 0.5f);
    float cy = std::cos(euler.y * 0.5f), sy = std::sin(euler.y * 0.5f);
    float cz = std::cos(euler.z * 0.5f), sz = std::sin(euler.z * 0.5f);
    Quaternionf qX(sx, 0.0f, 0.0f, cx);
    Quaternionf qY(0.0f, sy, 0.0f, cy);
    Quaternionf qZ(0.0f, 0.0f, sz, cz);
    return (qY * qX) * qZ;
}

Vector3f QuaternionToEuler(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    Vector3f euler;
    MatrixToEuler(m, euler);
    return euler;
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    // For a rotation matrix the trace is 4w^2 - 1, so a positive one keeps s above 1 and the
    // division well conditioned. The identity has trace 3, giving s = 2 and w = 1.
    if (trace > 0.0f)
    {
        float s = std::sqrt(trace + 1.0f);
        q.w = s * 0.5f;
        float k = 0.5f / s;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * k;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * k;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * k;
    }
    else
    {
        // With w small, the largest diagonal element picks the largest of x, y, z to divide by.
        // The cyclic order i, j, k keeps the signs of the differences right for each choice.
        static const int kNext[3] = {1, 2, 0};
        int i = 0;
        if (m.Get(1, 1) > m.Get(0, 0))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        int j = kNext[i];
        int k = kNext[j];

        // The root is of 4 * q[i]^2. A half turn about x has diagonal (1, -1, -1), so s = 2, q[0]
        // = 1 and w = 0.
        float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        float f = 0.5f / s;
        q[i] = s * 0.5f;
        q.w = (m.Get(k, j) - m.Get(j, k)) * f;
        q[j] = (m.Get(j, i) + m.Get(i, j)) * f;
        q[k] = (m.Get(k, i) + m.Get(i, k)) * f;
    }
    // Removes the length error left by rounding or a slightly non-orthonormal matrix.
    q = Normalize(q);
}

Quaternionf FromToRotation(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    FromToRotationMatrix(from, to, m);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}

Quaternionf FromToRotationSafe(const Vector3f& from, const Vector3f& to)
{
    float fromLength = Magnitude(from);
    float toLength = Magnitude(to);
    if (fromLength < Vector3f::epsilon || toLength < Vector3f::epsilon)
        return Quaternionf::identity;
    return FromToRotation(from / fromLength, to / toLength);
}

bool LookRotation(const Vector3f& forward, const Vector3f& up, Quaternionf* result)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(forward, up, &m))
        return false;
    MatrixToQuaternion(m, *result);
    return true;
}
