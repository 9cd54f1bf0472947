#pragma once
// Matrix kernels over column-major Matrix4x4f (element c * 4 + r is column c,
// row r). The vector family carries the NEON suffix; its product is the
// engine's MultiplyMatrices4x4 (Runtime/Math/Matrix4x4.h), which the array
// products below apply per element, so every product here sums column j of
// lhs * rhs as ((lhs.col0 r0j + lhs.col1 r1j) + lhs.col2 r2j) + lhs.col3 r3j.
// No kernel allocates, locks or logs. Any thread.

#include "Runtime/Math/Matrix4x4.h"

#include <cstddef>

// Reads all 16 floats before writing, so source and destination may overlap.
void CopyMatrix(const Matrix4x4f* source, Matrix4x4f* destination);
// destination = transpose(source); may be the same matrix.
void TransposeMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination);
// result[i] = lhs[i] * rhs[i] for i < count. [Limit: count >= 1]
void MultiplyMatrixArray4x4NEON(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* result, size_t count);
// result[i] = base * (a[i] * b[i]): the skin matrices from the root, the bone
// world matrices and the bind poses. [Limit: count >= 1]
void MultiplyMatrixArrayWithBase4x4NEON(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                        Matrix4x4f* result, size_t count);
