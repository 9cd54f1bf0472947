/*
 * Copies, transposes and multiplies matrices; the array forms leave each product to
 * MultiplyMatrices4x4.
 */
#include "Runtime/Kernels/MatrixKernels.h"

#include "Runtime/Kernels/Float4.h"

void CopyMatrix(const Matrix4x4f* source, Matrix4x4f* destination)
{
    const Columns4 m = LoadColumns(source->m_Data);
    float* d = destination->m_Data;
    Store4(d, m.c0);
    Store4(d + 4, m.c1);
    Store4(d + 8, m.c2);
    Store4(d + 12, m.c3);
}

void TransposeMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination)
{
    // Gathered in a local so that an in-place transpose never overwrites an element still to be
    // read: s[4] (column 1, row 0) lands in t[1].
    float t[16];
    const float* s = source->m_Data;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            t[row * 4 + column] = s[column * 4 + row];
    std::memcpy(destination->m_Data, t, sizeof(t));
}

void MultiplyMatrixArray4x4NEON(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* result, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        MultiplyMatrices4x4(&lhs[i], &rhs[i], &result[i]);
}

void MultiplyMatrixArrayWithBase4x4NEON(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                        Matrix4x4f* result, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // The inner product stays in a local, so result[i] is written once. base is read again for
        // each element, so a result overlapping it would change later products.
        Matrix4x4f t;
        MultiplyMatrices4x4(&a[i], &b[i], &t);
        MultiplyMatrices4x4(base, &t, &result[i]);
    }
}
