#pragma once
// Rotation quaternion (x, y, z, w) with the Hamilton product: a * b applies
// b first, then a.

#include "Runtime/Math/Vector3.h"

#include <cmath>

struct Matrix3x3f;
struct Matrix4x4f;

struct Quaternionf
{
    float x, y, z, w;

    Quaternionf() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    void Set(float inX, float inY, float inZ, float inW) { x = inX; y = inY; z = inZ; w = inW; }

    static const Quaternionf identity;

    Quaternionf& operator*=(const Quaternionf& q);
    Quaternionf& operator+=(const Quaternionf& q) { x += q.x; y += q.y; z += q.z; w += q.w; return *this; }
    Quaternionf& operator-=(const Quaternionf& q) { x -= q.x; y -= q.y; z -= q.z; w -= q.w; return *this; }
    Quaternionf& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    Quaternionf& operator/=(float s) { x /= s; y /= s; z /= s; w /= s; return *this; }
    Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }

    bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternionf& q) const { return !(*this == q); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
    static const char* GetTypeString() { return "Quaternionf"; }
};

inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
        a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
        a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

inline Quaternionf& Quaternionf::operator*=(const Quaternionf& q)
{
    *this = *this * q;
    return *this;
}

inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b) { return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b) { return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline Quaternionf operator*(float s, const Quaternionf& q) { return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s); }
inline Quaternionf operator*(const Quaternionf& q, float s) { return s * q; }
inline Quaternionf operator/(const Quaternionf& q, float s) { return Quaternionf(q.x / s, q.y / s, q.z / s, q.w / s); }

inline float Dot(const Quaternionf& a, const Quaternionf& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float SqrMagnitude(const Quaternionf& q) { return Dot(q, q); }
inline float Magnitude(const Quaternionf& q) { return std::sqrt(SqrMagnitude(q)); }

// The conjugate: the exact inverse of a unit quaternion.
inline Quaternionf Inverse(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }

inline Quaternionf Normalize(const Quaternionf& q) { return q / Magnitude(q); }
// The identity when the length is below Vector3f::epsilon.
inline Quaternionf NormalizeSafe(const Quaternionf& q)
{
    float length = Magnitude(q);
    if (length < Vector3f::epsilon)
        return Quaternionf::identity;
    return q / length;
}

// Component-wise blend along the shorter arc, then normalized.
Quaternionf Lerp(const Quaternionf& a, const Quaternionf& b, float t);
// t is not clamped; nearly parallel inputs fall back to Lerp.
Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t);

// axis must be unit length; angle in radians.
Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle);

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& m);
// Zero translation and (0, 0, 0, 1) as last row.
void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& m);
// Rotates v by the unit quaternion q through its rotation matrix.
Vector3f RotateVector(const Quaternionf& q, const Vector3f& v);

// Euler angles in radians, applied Z first, then X, then Y.
Quaternionf EulerToQuaternion(const Vector3f& euler);
// Radians, each in [0, 2pi).
Vector3f QuaternionToEuler(const Quaternionf& q);
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q);

// from and to must be unit length.
Quaternionf FromToRotation(const Vector3f& from, const Vector3f& to);
// The identity when either vector is shorter than Vector3f::epsilon.
Quaternionf FromToRotationSafe(const Vector3f& from, const Vector3f& to);
// Rotation whose z axis is forward and y axis lies towards up. On failure
// returns false and leaves result untouched.
bool LookRotation(const Vector3f& forward, const Vector3f& up, Quaternionf* result);
