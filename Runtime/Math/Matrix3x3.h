#pragma once
// 3x3 float matrix, column-major: element (row r, column c) is at c * 3 + r.
// Column vectors are multiplied on the right.

#include "Runtime/Math/Vector3.h"

struct Matrix4x4f;

struct Matrix3x3f
{
    float m_Data[9];

    // Leaves the elements unset; call SetIdentity or another setter.
    Matrix3x3f() {}

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    // Upper-left 3x3 of a 4x4 matrix.
    Matrix3x3f& FromMatrix4x4(const Matrix4x4f& m);
    // Columns x, y, z.
    Matrix3x3f& SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix3x3f& SetFromRows(const Vector3f& row0, const Vector3f& row1, const Vector3f& row2);
    Matrix3x3f& SetScale(const Vector3f& scale);
    // axis must be unit length; angle in radians.
    Matrix3x3f& SetAxisAngle(const Vector3f& axis, float angle);

    Matrix3x3f& Transpose();
    // this = this * other.
    Matrix3x3f& operator*=(const Matrix3x3f& other);

    // Through a full 4x4 inverse; a singular matrix becomes all zeros and
    // false is returned.
    bool Invert();
    // Inverse transpose: the normal matrix.
    bool InvertTranspose();

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(
            m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
            m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
            m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
};

// Euler angles (radians, each in [0, 2pi)) of a rotation in the Z, X, Y order.
// Returns false at the poles, where y absorbs z and z is 0.
bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler);
// Brings angles below -0.0001 or above 2pi - 0.0001 into range by one turn.
void MakePositiveEuler(Vector3f& euler);
// Rotation whose columns are the basis built from view and up; false, with m
// untouched, when view is null or parallel to up.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* m);
// Rotation taking the unit vector from to the unit vector to.
void FromToRotationMatrix(const Vector3f& from, const Vector3f& to, Matrix3x3f& m);
