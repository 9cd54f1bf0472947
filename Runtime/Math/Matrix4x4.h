#pragma once
// 4x4 float matrix, column-major: element (row r, column c) is at c * 4 + r,
// translation in elements 12, 13, 14. Points are column vectors multiplied on
// the right (p' = M * p).

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstddef>

struct Matrix3x3f;

struct Matrix4x4f
{
    float m_Data[16];

    // A declared matrix is left unset (call SetIdentity or another setter);
    // Matrix4x4f() is all zero, as an array filled with it must be.
    Matrix4x4f() = default;
    explicit Matrix4x4f(const float data[16]);

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    Vector4f GetRow(int row) const { return Vector4f(m_Data[row], m_Data[row + 4], m_Data[row + 8], m_Data[row + 12]); }

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    // 3x3 into the upper left, zero translation, last row (0, 0, 0, 1).
    Matrix4x4f& FromMatrix3x3(const Matrix3x3f& m);
    // Rows of the upper-left 3x3; zero translation, last row (0, 0, 0, 1).
    Matrix4x4f& SetFromRows(const Vector3f& row0, const Vector3f& row1, const Vector3f& row2);
    Matrix4x4f& SetTR(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // The exact inverse of SetTR.
    Matrix4x4f& SetTRInverse(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetScale(const Vector3f& scale);
    Matrix4x4f& SetTranslate(const Vector3f& translation);
    // Writes the translation elements only.
    Matrix4x4f& SetPosition(const Vector3f& position);
    // this = this * translation(v).
    Matrix4x4f& Translate(const Vector3f& v);
    // this = this * scale(v).
    Matrix4x4f& Scale(const Vector3f& v);
    Matrix4x4f& Transpose();

    // this = this * other.
    Matrix4x4f& operator*=(const Matrix4x4f& other);

    // Upper three rows times (v, 1); no division by w.
    Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f(
            m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12],
            m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13],
            m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14]);
    }
    // Upper-left 3x3 times v.
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(
            m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
            m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
            m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }
    // (p, 1) times the full matrix, divided by the resulting w. When |w| is
    // 1e-7 or less, out is the zero vector and false is returned.
    bool ProjectPoint(const Vector3f& p, Vector3f& out) const;

    // Both inverses may write over their input. On failure out is all zeros.
    // InvertAffine treats the matrix as rotation, scale and translation.
    static bool InvertAffine(const Matrix4x4f& m, Matrix4x4f& out);
    static bool InvertFull(const Matrix4x4f& m, Matrix4x4f& out);

    // Angles in degrees; looks down -z into a clip space of -1..1 depth.
    Matrix4x4f& SetPerspective(float fovYDegrees, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotan, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    // Every element differs by less than epsilon.
    static bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon);
    bool IsIdentity(float epsilon = Vector3f::epsilon) const;
    // Transform-type bits of the upper-left 3x3's scale: 1 none, 3 uniform
    // (uniformScale receives it), 5 non-uniform. uniformScale is 1 otherwise.
    int ComputeScaleType(float epsilon, float* uniformScale) const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "Matrix4x4f"; }

    static const Matrix4x4f identity;

private:
    struct IdentityTag {};
    // Constant-initialised, so identity is usable from other static initialisers.
    constexpr explicit Matrix4x4f(IdentityTag)
        : m_Data{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f} {}
};

// result = lhs * rhs, four column multiply-accumulates per result column (SSE
// where available, bit-identical scalar code elsewhere). result may be lhs or
// rhs itself.
void MultiplyMatrices4x4(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* result);
// Affine product from the upper three rows; result's last row is (0, 0, 0, 1).
void MultiplyMatrices3x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& result);

// MultiplyPoint3 of count points. Strides are in bytes between consecutive
// points; input and output may be the same array.
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count);
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, size_t count);
// Directions: the upper-left 3x3 only.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count);
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, size_t count);

// Serialized as sixteen children eRC (row R, column C) in row-major order.
template<class TransferFunction>
void Matrix4x4f::Transfer(TransferFunction& transfer)
{
    static const char* const kNames[16] = {
        "e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
        "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            transfer.Transfer(Get(row, column), kNames[row * 4 + column]);
}
