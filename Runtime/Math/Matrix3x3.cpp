/*
 * Builds, multiplies and inverts 3x3 matrices, and makes rotations from an axis and angle, a view
 * direction or a pair of directions. Most methods change the matrix in place and return it for
 * chaining. Inversion goes through Matrix4x4f, and MatrixToEuler passes its angles through
 * MakePositiveEuler.
 */
#include "Runtime/Math/Matrix3x3.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/ScalarMath.h"

#include <cmath>

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    SetZero();
    m_Data[0] = m_Data[4] = m_Data[8] = 1.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    for (float& e : m_Data)
        e = 0.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::FromMatrix4x4(const Matrix4x4f& m)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) = m.Get(row, column);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    for (int row = 0; row < 3; ++row)
    {
        Get(row, 0) = x[row];
        Get(row, 1) = y[row];
        Get(row, 2) = z[row];
    }
    return *this;
}

// Gives the transpose of SetBasis for the same vectors, which for perpendicular unit axes is also
// the inverse.
Matrix3x3f& Matrix3x3f::SetFromRows(const Vector3f& row0, const Vector3f& row1, const Vector3f& row2)
{
    for (int column = 0; column < 3; ++column)
    {
        Get(0, column) = row0[column];
        Get(1, column) = row1[column];
        Get(2, column) = row2[column];
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& scale)
{
    SetZero();
    m_Data[0] = scale.x;
    m_Data[4] = scale.y;
    m_Data[8] = scale.z;
    return *this;
}

// The axis must have unit length and the angle is in radians. A quarter turn about z has c = 0 and
// s = 1, which sends x to y.
Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle)
{
    float c = std::cos(angle);
    float s = std::sin(angle);
    float t = 1.0f - c;

    Get(0, 0) = c + t * axis.x * axis.x;
    Get(1, 1) = c + t * axis.y * axis.y;
    Get(2, 2) = c + t * axis.z * axis.z;

    Get(0, 1) = t * axis.x * axis.y - s * axis.z;
    Get(1, 0) = t * axis.x * axis.y + s * axis.z;
    Get(0, 2) = t * axis.x * axis.z + s * axis.y;
    Get(2, 0) = t * axis.x * axis.z - s * axis.y;
    Get(1, 2) = t * axis.y * axis.z - s * axis.x;
    Get(2, 1) = t * axis.y * axis.z + s * axis.x;
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    float t;
    t = m_Data[1]; m_Data[1] = m_Data[3]; m_Data[3] = t;
    t = m_Data[2]; m_Data[2] = m_Data[6]; m_Data[6] = t;
    t = m_Data[5]; m_Data[5] = m_Data[7]; m_Data[7] = t;
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& other)
{
    // Each row of the product depends only on the same row of this.
    for (int row = 0; row < 3; ++row)
    {
        // The row is copied first because the loop overwrites it while later columns still need
        // the old values.
        float r0 = Get(row, 0), r1 = Get(row, 1), r2 = Get(row, 2);
        for (int column = 0; column < 3; ++column)
            Get(row, column) = r0 * other.Get(0, column) + r1 * other.Get(1, column) + r2 * other.Get(2, column);
    }
    return *this;
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f m;
    m.FromMatrix3x3(*this);
    // The result is copied back whatever success says, so callers must check the return value
    // before using the matrix.
    bool success = Matrix4x4f::InvertFull(m, m);
    FromMatrix4x4(m);
    return success;
}

bool Matrix3x3f::InvertTranspose()
{
    bool success = Invert();
    Transpose();
    return success;
}

void MakePositiveEuler(Vector3f& euler)
{
    // The small margin keeps an angle just below zero, such as -0.00005, from jumping to almost a
    // full turn. At most one turn is added or removed.
    const float negativeFlip = -0.0001f;
    const float positiveFlip = kTwoPI - 0.0001f;
    for (int i = 0; i < 3; ++i)
    {
        if (euler[i] < negativeFlip)
            euler[i] += kTwoPI;
        else if (euler[i] > positiveFlip)
            euler[i] -= kTwoPI;
    }
}

bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler)
{
    // Element (1, 2) is minus the sine of x. Near a quarter turn, y and z rotate about the same
    // axis and cannot be told apart, so z is set to 0, y takes the whole turn and the result is
    // false.
    const float kPoleLimit = 0.999f;
    float m12 = m.Get(1, 2);
    bool regular = true;
    if (m12 < kPoleLimit && m12 > -kPoleLimit)
    {
        euler.x = std::asin(-m12);
        euler.y = std::atan2(m.Get(0, 2), m.Get(2, 2));
        euler.z = std::atan2(m.Get(1, 0), m.Get(1, 1));
    }
    else if (m12 <= -kPoleLimit)
    {
        euler.x = kPI * 0.5f;
        euler.y = std::atan2(m.Get(0, 1), m.Get(0, 0));
        euler.z = 0.0f;
        regular = false;
    }
    else
    {
        euler.x = -kPI * 0.5f;
        euler.y = std::atan2(-m.Get(0, 1), m.Get(0, 0));
        euler.z = 0.0f;
        regular = false;
    }
    MakePositiveEuler(euler);
    return regular;
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* m)
{
    float viewLength = Magnitude(view);
    if (viewLength < Vector3f::epsilon)
        return false;
    Vector3f z = view / viewLength;

    // This order gives x = (1, 0, 0) for view +z and up +y, the identity. The product vanishes
    // when up is zero or parallel to view, and the function then fails with m untouched.
    Vector3f x = Cross(up, z);
    float xLength = Magnitude(x);
    if (xLength < Vector3f::epsilon)
        return false;
    x /= xLength;

    Vector3f y = Cross(z, x);
    // Written as a negated test so that NaN fails too.
    if (!(std::fabs(SqrMagnitude(y) - 1.0f) < 0.000001f))
        return false;

    m->SetBasis(x, y, z);
    return true;
}

void FromToRotationMatrix(const Vector3f& from, const Vector3f& to, Matrix3x3f& m)
{
    // Both vectors must have unit length, so that e is the cosine of the angle between them.
    float e = Dot(from, to);
    // For nearly equal directions v shrinks to zero and h below would become 0 / 0.
    if (static_cast<double>(e) > 0.999999)
    {
        m.SetIdentity();
        return;
    }

    if (static_cast<double>(e) < -0.999999)
    {
        // Half turn about an axis orthogonal to from.
        Vector3f u = Cross(from, Vector3f::xAxis);
        // When from lies along x the first product vanishes, so y is used instead.
        if (SqrMagnitude(u) < 0.000001f)
            u = Cross(from, Vector3f::yAxis);
        u = Normalize(u);
        Vector3f w = Cross(u, from);
        // w, from and u are perpendicular unit vectors; w is kept and the other two are negated,
        // which turns from into its opposite.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                m.Get(row, column) = w[row] * w[column] - from[row] * from[column] - u[row] * u[column];
        return;
    }

    Vector3f v = Cross(from, to);
    // For unit vectors this equals 1 / (1 + e). From x to y, e = 0, v = (0, 0, 1) and h = 1, so
    // the first column becomes (0, 1, 0), which is to.
    float h = (1.0f - e) / Dot(v, v);
    m.Get(0, 0) = e + h * v.x * v.x;
    m.Get(1, 1) = e + h * v.y * v.y;
    m.Get(2, 2) = e + h * v.z * v.z;
    m.Get(0, 1) = h * v.x * v.y - v.z;
    m.Get(1, 0) = h * v.x * v.y + v.z;
    m.Get(0, 2) = h * v.x * v.z + v.y;
    m.Get(2, 0) = h * v.x * v.z - v.y;
    m.Get(1, 2) = h * v.y * v.z - v.x;
    m.Get(2, 1) = h * v.y * v.z + v.x;
}
