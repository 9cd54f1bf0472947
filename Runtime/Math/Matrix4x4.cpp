/*
 * Builds, combines, inverts and classifies 4x4 transforms, and applies them to arrays of points.
 * Most setters first fill the matrix from identity, zero or a quaternion and then overwrite
 * selected elements, so that first step has to stay first. SetPosition, Translate and Scale
 * instead edit a matrix that must already hold values. The inverses work on local copies and
 * report singular input through their return value. Matrix products and strided point loops are
 * free functions, which the members or thin overloads call.
 */
#include "Runtime/Math/Matrix4x4.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/ScalarMath.h"

#include <cmath>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

const Matrix4x4f Matrix4x4f::identity(Matrix4x4f::IdentityTag{});

// data must hold sixteen floats in the same column-major order as m_Data, so the translation is
// read from data[12] to data[14].
Matrix4x4f::Matrix4x4f(const float data[16])
{
    std::memcpy(m_Data, data, sizeof(m_Data));
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    for (float& e : m_Data)
        e = 0.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::FromMatrix3x3(const Matrix3x3f& m)
{
    // Supplies the zero translation and the last row, which the loop below doesn't touch.
    SetIdentity();
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) = m.Get(row, column);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFromRows(const Vector3f& row0, const Vector3f& row1, const Vector3f& row2)
{
    SetIdentity();
    // Each row vector is spread across the columns: row0's x, y and z land in elements 0, 4 and 8.
    for (int column = 0; column < 3; ++column)
    {
        Get(0, column) = row0[column];
        Get(1, column) = row1[column];
        Get(2, column) = row2[column];
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& position, const Quaternionf& rotation)
{
    QuaternionToMatrix4x4(rotation, *this);
    SetPosition(position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    QuaternionToMatrix4x4(rotation, *this);
    // Multiplying whole columns puts the scale to the right of the rotation, so a point is scaled
    // along its own axes first, then rotated, then moved.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) *= scale[column];
    SetPosition(position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& position, const Quaternionf& rotation)
{
    // SetTR maps p to R * p + t, so the inverse is R^-1 * p - R^-1 * t. The inverse rotation must
    // be in place before the next line, which multiplies the negated position by it.
    QuaternionToMatrix4x4(Inverse(rotation), *this);
    SetPosition(MultiplyVector3(-position));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& scale)
{
    SetIdentity();
    m_Data[0] = scale.x;
    m_Data[5] = scale.y;
    m_Data[10] = scale.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& translation)
{
    SetIdentity();
    SetPosition(translation);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPosition(const Vector3f& position)
{
    m_Data[12] = position.x;
    m_Data[13] = position.y;
    m_Data[14] = position.z;
    return *this;
}

// Only the last column changes, by the first three columns weighted with v. The offset is
// therefore in local space: after SetScale(2, 2, 2), translating by (1, 0, 0) moves the result by
// 2. Row 3 is included, so projective matrices work too.
Matrix4x4f& Matrix4x4f::Translate(const Vector3f& v)
{
    for (int row = 0; row < 4; ++row)
        m_Data[12 + row] += m_Data[row] * v.x + m_Data[4 + row] * v.y + m_Data[8 + row] * v.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& v)
{
    // The last column is left alone, since a scale applied before this matrix can't move its
    // origin.
    for (int row = 0; row < 4; ++row)
    {
        m_Data[row] *= v.x;
        m_Data[4 + row] *= v.y;
        m_Data[8 + row] *= v.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    for (int row = 0; row < 4; ++row)
        for (int column = row + 1; column < 4; ++column)
        {
            float t = Get(row, column);
            Get(row, column) = Get(column, row);
            Get(column, row) = t;
        }
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& other)
{
    // The product goes to a temporary, so other may be this matrix itself.
    Matrix4x4f temp;
    MultiplyMatrices4x4(this, &other, &temp);
    *this = temp;
    return *this;
}

bool Matrix4x4f::ProjectPoint(const Vector3f& p, Vector3f& out) const
{
    float w = m_Data[3] * p.x + m_Data[7] * p.y + m_Data[11] * p.z + m_Data[15];
    // A NaN w also fails this comparison and takes the zero-vector path. p and out must be
    // different objects, because out.x is written while p.x is still needed for y and z.
    if (std::fabs(w) > 1.0e-7f)
    {
        out.x = (m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12]) / w;
        out.y = (m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13]) / w;
        out.z = (m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]) / w;
        return true;
    }
    out = Vector3f::zero;
    return false;
}

bool Matrix4x4f::InvertAffine(const Matrix4x4f& m, Matrix4x4f& out)
{
    // All inputs are copied to locals before anything is written, which is what lets out be the
    // same matrix as m.
    const float m00 = m.Get(0, 0), m01 = m.Get(0, 1), m02 = m.Get(0, 2);
    const float m10 = m.Get(1, 0), m11 = m.Get(1, 1), m12 = m.Get(1, 2);
    const float m20 = m.Get(2, 0), m21 = m.Get(2, 1), m22 = m.Get(2, 2);
    const Vector3f translation = m.GetPosition();

    // Summing the positive and negative products apart keeps the determinant
    // accurate for nearly singular matrices.
    const float products[6] = {
        m00 * m11 * m22, m01 * m12 * m20, m02 * m10 * m21,
        -m02 * m11 * m20, -m01 * m10 * m22, -m00 * m12 * m21};
    float positive = 0.0f, negative = 0.0f;
    for (float product : products)
    {
        if (product >= 0.0f)
            positive += product;
        else
            negative += product;
    }
    float det = positive + negative;

    // Rejects a determinant smaller in size than about 3.2e-13. A uniform scale of 1e-4 has
    // determinant 1e-12 and passes; 1e-5 gives 1e-15 and counts as singular.
    double det2 = static_cast<double>(det) * static_cast<double>(det);
    if (det2 < 1e-25)
    {
        out.SetZero();
        return false;
    }

    float invDet = 1.0f / det;
    Matrix4x4f result;
    // Transposed cofactors over the determinant. For a uniform scale of 2 the first element is (2
    // * 2 - 0) / 8 = 0.5.
    result.Get(0, 0) = (m11 * m22 - m12 * m21) * invDet;
    result.Get(0, 1) = -(m01 * m22 - m02 * m21) * invDet;
    result.Get(0, 2) = (m01 * m12 - m02 * m11) * invDet;
    result.Get(1, 0) = -(m10 * m22 - m12 * m20) * invDet;
    result.Get(1, 1) = (m00 * m22 - m02 * m20) * invDet;
    result.Get(1, 2) = -(m00 * m12 - m02 * m10) * invDet;
    result.Get(2, 0) = (m10 * m21 - m11 * m20) * invDet;
    result.Get(2, 1) = -(m00 * m21 - m01 * m20) * invDet;
    result.Get(2, 2) = (m00 * m11 - m01 * m10) * invDet;

    // Needs the finished 3x3 inverse above, and reads only that part of result. With scale 2 and
    // translation (4, 0, 0) the inverse translation is (-2, 0, 0).
    result.SetPosition(-result.MultiplyVector3(translation));
    // result was declared without values, so the last row has to be written explicitly.
    result.Get(3, 0) = 0.0f;
    result.Get(3, 1) = 0.0f;
    result.Get(3, 2) = 0.0f;
    result.Get(3, 3) = 1.0f;
    out = result;
    return true;
}

bool Matrix4x4f::InvertFull(const Matrix4x4f& m, Matrix4x4f& out)
{
    // Gauss-Jordan elimination on [m | identity] with partial pivoting.
    float rows[4][8];
    // The work array keeps the input apart from out, so out may be m. The right half starts as
    // identity and collects the same row operations.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            rows[row][column] = m.Get(row, column);
            rows[row][4 + column] = row == column ? 1.0f : 0.0f;
        }

    for (int step = 0; step < 4; ++step)
    {
        // Picks the largest remaining entry of the column as pivot, which limits rounding error
        // and handles a zero on the diagonal whenever a lower row has a nonzero entry.
        int pivotRow = step;
        for (int row = step + 1; row < 4; ++row)
            if (std::fabs(rows[row][step]) > std::fabs(rows[pivotRow][step]))
                pivotRow = row;
        // Only an exact zero counts as singular here, with no tolerance as in InvertAffine, so
        // nearly singular input still succeeds with very large elements.
        if (rows[pivotRow][step] == 0.0f)
        {
            out.SetZero();
            return false;
        }
        if (pivotRow != step)
            for (int k = 0; k < 8; ++k)
            {
                float t = rows[step][k];
                rows[step][k] = rows[pivotRow][k];
                rows[pivotRow][k] = t;
            }

        // Taken before the loop, which overwrites the pivot itself when k reaches step.
        float invPivot = 1.0f / rows[step][step];
        for (int k = 0; k < 8; ++k)
            if (rows[step][k] != 0.0f)
                rows[step][k] *= invPivot;

        for (int row = 0; row < 4; ++row)
        {
            // Saved first, because the subtraction below clears this very element. Rows above the
            // pivot are reduced as well, so the left half ends as identity without back
            // substitution.
            float factor = rows[row][step];
            if (row == step || factor == 0.0f)
                continue;
            for (int k = 0; k < 8; ++k)
                if (rows[step][k] != 0.0f)
                    rows[row][k] -= factor * rows[step][k];
        }
    }

    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out.Get(row, column) = rows[row][4 + column];
    return true;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovYDegrees, float aspect, float zNear, float zFar)
{
    float halfAngle = DegreesToRadians(fovYDegrees * 0.5f);
    // The cotangent of the half angle is the vertical scale: 90 degrees gives 1. Dividing by
    // aspect narrows x only, so an aspect of 2 makes element 0 equal to 0.5.
    float cotan = std::cos(halfAngle) / std::sin(halfAngle);
    SetPerspectiveCotan(cotan, zNear, zFar);
    m_Data[0] = cotan / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotan, float zNear, float zFar)
{
    SetZero();
    m_Data[0] = cotan;
    m_Data[5] = cotan;
    // Element 11 makes w equal to -z, and these two terms map -zNear to -1 and -zFar to 1 after
    // the division. With near 1 and far 3 they are -2 and -3: z = -1 gives -1 / 1, and z = -3
    // gives 3 / 3. zNear and zFar must differ.
    m_Data[10] = (zNear + zFar) / (zNear - zFar);
    m_Data[11] = -1.0f;
    m_Data[14] = 2.0f * zNear * zFar / (zNear - zFar);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetIdentity();
    // Each axis is scaled to a width of 2 and then shifted to be centred on 0. With left 0 and
    // right 10, x becomes 0.2 * x - 1, so 0 maps to -1 and 10 to 1. Opposite bounds must differ,
    // as their difference is the divisor.
    m_Data[0] = 2.0f / (right - left);
    m_Data[5] = 2.0f / (top - bottom);
    m_Data[10] = -2.0f / (zFar - zNear);
    m_Data[12] = -(right + left) / (right - left);
    m_Data[13] = -(top + bottom) / (top - bottom);
    m_Data[14] = -(zFar + zNear) / (zFar - zNear);
    return *this;
}

bool Matrix4x4f::CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) < epsilon))
            return false;
    return true;
}

bool Matrix4x4f::IsIdentity(float epsilon) const
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(m_Data[i] - identity.m_Data[i]) < epsilon))
            return false;
    return true;
}

int Matrix4x4f::ComputeScaleType(float epsilon, float* uniformScale) const
{
    // The column lengths are the scale factors along the axes; being lengths, they don't show
    // mirroring.
    float lengths[3] = {Magnitude(GetAxisX()), Magnitude(GetAxisY()), Magnitude(GetAxisZ())};
    float minLength = lengths[0], maxLength = lengths[0];
    for (float length : lengths)
    {
        if (length < minLength)
            minLength = length;
        if (length > maxLength)
            maxLength = length;
    }

    *uniformScale = 1.0f;
    const double eps = epsilon;
    if (minLength >= 1.0 - eps && maxLength <= 1.0 + eps)
        return 1;
    // The ratio makes the tolerance relative to the scale, and the zero check prevents a division
    // by zero. With epsilon 0.01, lengths 2, 2.01 and 2.01 give 1.005 and count as a uniform scale
    // of 2, the smallest length.
    if (minLength != 0.0f && maxLength / minLength < 1.0f + epsilon)
    {
        *uniformScale = minLength;
        return 3;
    }
    return 5;
}

void MultiplyMatrices4x4(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* result)
{
    const float* a = lhs->m_Data;
    const float* b = rhs->m_Data;
    float* r = result->m_Data;
#if defined(__SSE__)
    // All of lhs is in registers before the first store, so on this path result may be lhs. The
    // unaligned loads are needed because Matrix4x4f asks for no 16-byte alignment.
    const __m128 c0 = _mm_loadu_ps(a);
    const __m128 c1 = _mm_loadu_ps(a + 4);
    const __m128 c2 = _mm_loadu_ps(a + 8);
    const __m128 c3 = _mm_loadu_ps(a + 12);
    for (int column = 0; column < 4; ++column)
    {
        // A result column is lhs's columns weighted by the four values of the matching rhs column.
        // Those are all read before that column is stored, so result may also be rhs here.
        const float* bc = b + column * 4;
        __m128 sum = _mm_mul_ps(c0, _mm_set1_ps(bc[0]));
        sum = _mm_add_ps(sum, _mm_mul_ps(c1, _mm_set1_ps(bc[1])));
        sum = _mm_add_ps(sum, _mm_mul_ps(c2, _mm_set1_ps(bc[2])));
        sum = _mm_add_ps(sum, _mm_mul_ps(c3, _mm_set1_ps(bc[3])));
        _mm_storeu_ps(r + column * 4, sum);
    }
#else
    // Same order of operations as the vector path, so results match bit for bit.
    for (int column = 0; column < 4; ++column)
    {
        const float* bc = b + column * 4;
        for (int row = 0; row < 4; ++row)
        {
            float sum = a[row] * bc[0];
            sum = sum + a[4 + row] * bc[1];
            sum = sum + a[8 + row] * bc[2];
            sum = sum + a[12 + row] * bc[3];
            r[column * 4 + row] = sum;
        }
    }
#endif
}

// Elements are stored while both inputs are still being read, so result must be a separate matrix
// from lhs and rhs.
void MultiplyMatrices3x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& result)
{
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row)
        {
            float sum = lhs.Get(row, 0) * rhs.Get(0, column) + lhs.Get(row, 1) * rhs.Get(1, column) +
                        lhs.Get(row, 2) * rhs.Get(2, column);
            // The last row of rhs is taken as (0, 0, 0, 1) without being read, so lhs's
            // translation enters only the last column.
            if (column == 3)
                sum += lhs.Get(row, 3);
            result.Get(row, column) = sum;
        }
    result.Get(3, 0) = 0.0f;
    result.Get(3, 1) = 0.0f;
    result.Get(3, 2) = 0.0f;
    result.Get(3, 3) = 1.0f;
}

namespace
{
// Strides are byte counts between float-aligned points.
template<bool kWithTranslation>
void TransformStrided(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                      size_t count)
{
    // Byte pointers let the strides step over other data between points, such as the rest of an
    // interleaved vertex. In-place use needs equal strides: writing 12-byte points 16 bytes apart
    // over input packed at 12 would overwrite points not yet read.
    const unsigned char* src = reinterpret_cast<const unsigned char*>(in);
    unsigned char* dst = reinterpret_cast<unsigned char*>(out);
    for (size_t i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        // Read the whole point before writing, so that in-place transforms work.
        const Vector3f p = *reinterpret_cast<const Vector3f*>(src);
        *reinterpret_cast<Vector3f*>(dst) = kWithTranslation ? m.MultiplyPoint3(p) : m.MultiplyVector3(p);
    }
}
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count)
{
    TransformStrided<true>(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        size_t count)
{
    TransformStrided<true>(m, in, inStride, out, outStride, count);
}

// Results aren't normalised, so directions take on the matrix's scale.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count)
{
    TransformStrided<false>(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        size_t count)
{
    TransformStrided<false>(m, in, inStride, out, outStride, count);
}
