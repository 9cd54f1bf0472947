/*
 * Checks the matrix kernels bit for bit, mostly against the same operation written to a separate
 * result. The random inputs come from fixed seeds, so a failure repeats with the same numbers. The
 * tests also hold the single product, the copy and the transpose to working when the output
 * overlaps the input.
 */
#include "Runtime/Kernels/MatrixKernels.h"

#include "Runtime/Math/Rand.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
Matrix4x4f RandomMatrix(Rand& rand)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = RandomInRange(rand, -4.0f, 4.0f);
    return m;
}

// Compares bytes, not values, so 0 and -0 differ. Kernels that should agree have to round in the
// same way too.
bool SameBits(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(a.m_Data, b.m_Data, sizeof(a.m_Data)) == 0;
}

TEST(MatrixKernels, ProductWritesOverEitherInputAsIntoASeparateResult)
{
    Rand rand(11);
    for (int i = 0; i < 20; ++i)
    {
        const Matrix4x4f a = RandomMatrix(rand);
        const Matrix4x4f b = RandomMatrix(rand);
        Matrix4x4f separate;
        MultiplyMatrices4x4(&a, &b, &separate);

        // A kernel that stored part of the result before reading all of its inputs would give
        // other numbers here.
        Matrix4x4f intoLhs = a;
        MultiplyMatrices4x4(&intoLhs, &b, &intoLhs);
        EXPECT_TRUE(SameBits(separate, intoLhs));

        Matrix4x4f intoRhs = b;
        MultiplyMatrices4x4(&a, &intoRhs, &intoRhs);
        EXPECT_TRUE(SameBits(separate, intoRhs));

        // The hardest overlap: both inputs and the result are one matrix.
        Matrix4x4f square = a, squared;
        MultiplyMatrices4x4(&a, &a, &squared);
        MultiplyMatrices4x4(&square, &square, &square);
        EXPECT_TRUE(SameBits(squared, square));
    }
}

TEST(MatrixKernels, ArrayProductsMatchTheProductPerElement)
{
    Rand rand(5);
    // Nine is no multiple of 2, 4 or 8, so a kernel that takes several matrices at a time has one
    // left over.
    const size_t count = 9;
    std::vector<Matrix4x4f> a(count), b(count), result(count), based(count);
    for (size_t i = 0; i < count; ++i)
    {
        a[i] = RandomMatrix(rand);
        b[i] = RandomMatrix(rand);
    }
    const Matrix4x4f base = RandomMatrix(rand);
    MultiplyMatrixArray4x4NEON(a.data(), b.data(), result.data(), count);
    MultiplyMatrixArrayWithBase4x4NEON(&base, a.data(), b.data(), based.data(), count);
    for (size_t i = 0; i < count; ++i)
    {
        Matrix4x4f product, expected;
        MultiplyMatrices4x4(&a[i], &b[i], &product);
        EXPECT_TRUE(SameBits(product, result[i])) << i;
        // base x (a x b), not (base x a) x b.
        MultiplyMatrices4x4(&base, &product, &expected);
        // Float products depend on the grouping, so a bit comparison can tell the two orders
        // apart.
        EXPECT_TRUE(SameBits(expected, based[i])) << i;
    }
}

TEST(MatrixKernels, CopyReadsEverythingBeforeWriting)
{
    Rand rand(3);
    float block[20];
    for (float& f : block)
        f = RandomInRange(rand, -1.0f, 1.0f);
    float original[20];
    std::memcpy(original, block, sizeof(block));

    // The destination starts one float into the source.
    CopyMatrix(reinterpret_cast<const Matrix4x4f*>(block), reinterpret_cast<Matrix4x4f*>(block + 1));
    EXPECT_EQ(0, std::memcmp(block + 1, original, 16 * sizeof(float)));
    // The copy fills floats 1 to 16, so 0 and 17 are its neighbours and must keep their values.
    EXPECT_EQ(original[0], block[0]);
    EXPECT_EQ(original[17], block[17]);
}

TEST(MatrixKernels, TransposeTwiceGivesTheInputBackAndWorksInPlace)
{
    Rand rand(9);
    const Matrix4x4f m = RandomMatrix(rand);
    Matrix4x4f t, back;
    TransposeMatrix4x4(&m, &t);
    // Checked element by element first, since a kernel that changed nothing would also pass the
    // double transpose.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(m.Get(row, column), t.Get(column, row));
    TransposeMatrix4x4(&t, &back);
    EXPECT_TRUE(SameBits(m, back));

    Matrix4x4f inPlace = m;
    TransposeMatrix4x4(&inPlace, &inPlace);
    EXPECT_TRUE(SameBits(t, inPlace));
}
} // namespace
