/*
 * Tests the matrix classes mainly by computing a result in two ways and comparing them: the fast
 * product with a plain loop, the builders with products of their parts, the affine inverse with
 * the full one. Results that must not depend on rounding are compared exactly, the rest within a
 * tolerance. Failed inversions must also leave a defined result, all zeros. Elements are numbered
 * down the columns, so 12 to 14 hold the translation.
 */
#include "Runtime/Math/Matrix4x4.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/Math/MathExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace
{
// All sixteen entries are random, the last row too, so the result is a general matrix and not an
// affine one. The caller's seed makes it repeatable.
Matrix4x4f RandomMatrix(Rand& rand)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = RandomInRange(rand, -4.0f, 4.0f);
    return m;
}

// Textbook row-times-column product, summed in the same order as the engine's.
Matrix4x4f NaiveProduct(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f r;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            // The sum starts with the first product and adds from left to right. Float addition
            // depends on its order, and the result is compared without tolerance.
            float sum = a.Get(row, 0) * b.Get(0, column);
            for (int k = 1; k < 4; ++k)
                sum = sum + a.Get(row, k) * b.Get(k, column);
            r.Get(row, column) = sum;
        }
    return r;
}

// Scale acts first, then rotation, then translation. The rotation is expected to have unit length,
// so callers normalise theirs.
Matrix4x4f TRS(const Vector3f& t, const Quaternionf& r, const Vector3f& s)
{
    Matrix4x4f m;
    m.SetTRS(t, r, s);
    return m;
}

TEST(Matrix4x4, ColumnMajorLayout)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    EXPECT_EQ(1.0f, m[12]);
    EXPECT_EQ(2.0f, m[13]);
    EXPECT_EQ(3.0f, m[14]);
    // Row 1 of column 3 is element 3 * 4 + 1 = 13.
    EXPECT_EQ(&m[13], &m.Get(1, 3));
    // A point takes the translation, (4, 5, 6) + (1, 2, 3), while a direction on the next line is
    // left as it was.
    EXPECT_EQ(Vector3f(5, 7, 9), m.MultiplyPoint3(Vector3f(4, 5, 6)));
    EXPECT_EQ(Vector3f(4, 5, 6), m.MultiplyVector3(Vector3f(4, 5, 6)));
}

// Arrays are filled with Matrix4x4f() and renderers start from a
// value-initialised transform: both must read zeros, not stale memory.
TEST(Matrix4x4, ValueInitialisedIsZero)
{
    alignas(Matrix4x4f) unsigned char storage[sizeof(Matrix4x4f)];
    // Filled with a non-zero pattern, so that the zeros read below must come from the
    // initialisation.
    std::memset(storage, 0xA5, sizeof(storage));
    // The empty parentheses ask for value initialisation, which is the form under test.
    const Matrix4x4f* m = new (storage) Matrix4x4f();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(0.0f, (*m)[i]) << i;
}

TEST(Matrix4x4, ProductMatchesNaiveLoopBitForBit)
{
    Rand rand(7);
    for (int i = 0; i < 50; ++i)
    {
        Matrix4x4f a = RandomMatrix(rand);
        Matrix4x4f b = RandomMatrix(rand);
        Matrix4x4f product;
        MultiplyMatrices4x4(&a, &b, &product);
        ExpectMatrixBitEqual(NaiveProduct(a, b), product);

        // In place, the left operand is also the destination, so a product that overwrote entries
        // before their last use would differ here.
        Matrix4x4f inPlace = a;
        inPlace *= b;
        ExpectMatrixBitEqual(product, inPlace);
    }
}

TEST(Matrix4x4, AffineProductUsesUpperRows)
{
    // Both factors are affine, with a last row of 0, 0, 0, 1. The 3x4 product needs this to agree
    // with the full one.
    Matrix4x4f a = TRS(Vector3f(1, -2, 3), Normalize(Quaternionf(0.2f, 0.4f, -0.1f, 0.9f)), Vector3f(2, 1, 0.5f));
    Matrix4x4f b = TRS(Vector3f(-4, 0, 1), Normalize(Quaternionf(-0.5f, 0.1f, 0.3f, 0.7f)), Vector3f(1, 3, 1));
    Matrix4x4f full, affine;
    MultiplyMatrices4x4(&a, &b, &full);
    MultiplyMatrices3x4(a, b, affine);
    ExpectMatrixNear(full, affine, 1e-5f);
    // The last row must be exact although only the upper rows are multiplied. Element 3 is its
    // first entry and 15 its last.
    EXPECT_EQ(1.0f, affine[15]);
    EXPECT_EQ(0.0f, affine[3]);
}

TEST(Matrix4x4, BuildersAgreeWithProducts)
{
    const Vector3f t(1, 2, 3), s(2, -1, 0.5f);
    const Quaternionf r = Normalize(Quaternionf(0.3f, -0.2f, 0.5f, 0.8f));
    Matrix4x4f translate, rotate, scale, tr, trs;
    translate.SetTranslate(t);
    QuaternionToMatrix4x4(r, rotate);
    scale.SetScale(s);
    // Multiplied in the order translate, rotate, scale, so that a point is scaled first. The scale
    // is uneven and mirrors y, which would expose a wrong order.
    MultiplyMatrices4x4(&translate, &rotate, &tr);
    MultiplyMatrices4x4(&tr, &scale, &trs);
    ExpectMatrixNear(trs, TRS(t, r, s), 1e-6f);

    Matrix4x4f setTR;
    setTR.SetTR(t, r);
    ExpectMatrixNear(tr, setTR, 1e-6f);

    Matrix4x4f inverse, shouldBeIdentity;
    inverse.SetTRInverse(t, r);
    // The inverse undoes the translation as well as the rotation, so its product with the forward
    // matrix must be the identity.
    MultiplyMatrices4x4(&inverse, &setTR, &shouldBeIdentity);
    EXPECT_TRUE(shouldBeIdentity.IsIdentity(1e-6f));

    // Translate and Scale post-multiply.
    Matrix4x4f m = trs;
    m.Translate(Vector3f(-1, 4, 2));
    Matrix4x4f expected, step;
    step.SetTranslate(Vector3f(-1, 4, 2));
    MultiplyMatrices4x4(&trs, &step, &expected);
    ExpectMatrixNear(expected, m, 1e-5f);

    // Starts again from the unchanged matrix, so this checks Scale alone and not on top of
    // Translate.
    m = trs;
    m.Scale(Vector3f(3, 0.5f, -2));
    step.SetScale(Vector3f(3, 0.5f, -2));
    MultiplyMatrices4x4(&trs, &step, &expected);
    ExpectMatrixNear(expected, m, 1e-6f);
}

TEST(Matrix4x4, InvertFull)
{
    Rand rand(11);
    for (int i = 0; i < 20; ++i)
    {
        Matrix4x4f m = RandomMatrix(rand);
        Matrix4x4f inverse, product;
        ASSERT_TRUE(Matrix4x4f::InvertFull(m, inverse));
        MultiplyMatrices4x4(&m, &inverse, &product);
        // The tolerance is wide because inverting a random matrix can enlarge rounding errors. The
        // fixed seed gives the same twenty matrices on each run.
        EXPECT_TRUE(product.IsIdentity(1e-3f));
    }

    // A zero in the first pivot position needs a row swap; a permutation's
    // inverse is its transpose, exactly.
    const float permutation[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0};
    Matrix4x4f p(permutation);
    // Copied before the inversion below, which writes over p.
    Matrix4x4f expected = p;
    expected.Transpose();
    // Written over its own input.
    ASSERT_TRUE(Matrix4x4f::InvertFull(p, p));
    ExpectMatrixBitEqual(expected, p);
}

TEST(Matrix4x4, InverseFailures)
{
    struct Case
    {
        const char* name;
        Matrix4x4f m;
        bool affine;
    };
    Matrix4x4f zeroColumn = TRS(Vector3f(1, 2, 3), Quaternionf::identity, Vector3f(1, 1, 1));
    // Elements 4 to 7 are the whole second column, so the determinant is 0 and no inverse exists.
    zeroColumn[4] = zeroColumn[5] = zeroColumn[6] = zeroColumn[7] = 0.0f;
    Matrix4x4f tinyScale;
    // The determinant is 1e-13 and not 0, yet the affine inverse must treat it as singular. The
    // full inverse is not tried with this matrix.
    tinyScale.SetScale(Vector3f(1e-13f, 1, 1));
    const Case cases[] = {
        {"full inverse of a zero column", zeroColumn, false},
        {"affine inverse of a zero column", zeroColumn, true},
        {"affine inverse of a tiny scale", tinyScale, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts as the identity, so that the zeros expected after a failure must have been
        // written by the call.
        Matrix4x4f out = Matrix4x4f::identity;
        bool success = c.affine ? Matrix4x4f::InvertAffine(c.m, out) : Matrix4x4f::InvertFull(c.m, out);
        EXPECT_FALSE(success);
        Matrix4x4f zero;
        zero.SetZero();
        ExpectMatrixBitEqual(zero, out);
    }
}

TEST(Matrix4x4, InvertAffineMatchesFullInverse)
{
    Matrix4x4f m = TRS(Vector3f(5, -1, 2), Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f)), Vector3f(0.5f, 2, 4));
    Matrix4x4f affine, full;
    ASSERT_TRUE(Matrix4x4f::InvertAffine(m, affine));
    ASSERT_TRUE(Matrix4x4f::InvertFull(m, full));
    ExpectMatrixNear(full, affine, 1e-5f);
    // The last row has to be exactly that of an affine matrix, not merely close to it.
    EXPECT_EQ(0.0f, affine[3]);
    EXPECT_EQ(1.0f, affine[15]);
}

TEST(Matrix4x4, ComputeScaleType)
{
    struct Case
    {
        const char* name;
        Vector3f scale;
        int expectedType;
        float expectedScale;
    };
    // The types seen here are 1 for no scale, 3 for a uniform one and 5 for the rest. A uniform
    // scale is reported as a positive size, so -3 gives 3. For type 5 the reported scale is 1, and
    // a scale of zero falls under that type.
    const Case cases[] = {
        {"rotation only", Vector3f(1, 1, 1), 1, 1},
        {"uniform", Vector3f(2, 2, 2), 3, 2},
        {"uniform mirrored", Vector3f(-3, -3, -3), 3, 3},
        {"non-uniform", Vector3f(1, 2, 1), 5, 1},
        {"collapsed", Vector3f(0, 0, 0), 5, 1},
    };
    const Quaternionf rotation = Normalize(Quaternionf(0.4f, -0.3f, 0.2f, 0.8f));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts at -1, which no case expects, so a scale that was never written would show.
        float uniformScale = -1.0f;
        int type = TRS(Vector3f(7, 8, 9), rotation, c.scale).ComputeScaleType(Vector3f::epsilon, &uniformScale);
        EXPECT_EQ(c.expectedType, type);
        EXPECT_NEAR(c.expectedScale, uniformScale, 1e-5f);
    }
}

TEST(Matrix4x4, PerspectiveAndOrtho)
{
    Matrix4x4f p;
    // Half of 90 degrees has a cotangent of 1, which is element 5, and the aspect of 2 halves it
    // for x. With planes at 1 and 11, element 10 is -(11 + 1) / 10 = -1.2 and element 14 is -2 *
    // 11 * 1 / 10 = -2.2.
    p.SetPerspective(90.0f, 2.0f, 1.0f, 11.0f);
    EXPECT_NEAR(1.0f, p[5], 1e-6f);
    EXPECT_NEAR(0.5f, p[0], 1e-6f);
    EXPECT_FLOAT_EQ(-1.2f, p[10]);
    EXPECT_FLOAT_EQ(-2.2f, p[14]);
    EXPECT_EQ(-1.0f, p[11]);
    EXPECT_EQ(0.0f, p[15]);

    Vector3f ndc;
    // On the near plane z becomes 1.2 - 2.2 = -1 with w = 1, so the depth is -1.
    ASSERT_TRUE(p.ProjectPoint(Vector3f(0, 0, -1), ndc));
    EXPECT_NEAR(-1.0f, ndc.z, 1e-6f);
    // On the far plane z becomes 13.2 - 2.2 = 11 with w = 11, so the depth is 1. Both x and y come
    // to 1 before the division and to 1 / 11 after it.
    ASSERT_TRUE(p.ProjectPoint(Vector3f(2, 1, -11), ndc));
    ExpectVectorNear(Vector3f(1.0f / 11, 1.0f / 11, 1), ndc, 1e-6f);

    // A point in the camera plane has w = 0.
    ndc = Vector3f(5, 5, 5);
    EXPECT_FALSE(p.ProjectPoint(Vector3f(3, 4, 0), ndc));
    // The failed call replaces the fives with zero.
    EXPECT_EQ(Vector3f::zero, ndc);

    Matrix4x4f o;
    // The bounds are left -2, right 6, bottom 0, top 4, near 1 and far 3. The two points below are
    // opposite corners of that box, so they must land on opposite corners of the cube from -1 to
    // 1.
    o.SetOrtho(-2, 6, 0, 4, 1, 3);
    ASSERT_TRUE(o.ProjectPoint(Vector3f(6, 0, -3), ndc));
    ExpectVectorNear(Vector3f(1, -1, 1), ndc, 1e-6f);
    ASSERT_TRUE(o.ProjectPoint(Vector3f(-2, 4, -1), ndc));
    ExpectVectorNear(Vector3f(-1, 1, -1), ndc, 1e-6f);
}

TEST(Matrix4x4, TransformPointArrays)
{
    const Matrix4x4f m = TRS(Vector3f(1, 2, 3), Normalize(Quaternionf(0.3f, 0.1f, 0, 0.9f)), Vector3f(2, 2, 2));
    // The texture coordinates make the stride larger than a position, so a transform that ignored
    // the stride would read them as points.
    struct Vertex
    {
        Vector3f position;
        float uv[2];
    };
    std::vector<Vertex> vertices = {{Vector3f(1, 0, 0), {0, 0}}, {Vector3f(0, 1, 0), {0, 0}}, {Vector3f(3, -1, 2), {0, 0}}};
    std::vector<Vector3f> expectedPoints, expectedDirections;
    // The expected values are worked out one by one from the untouched vertices.
    for (const Vertex& v : vertices)
    {
        expectedPoints.push_back(m.MultiplyPoint3(v.position));
        expectedDirections.push_back(m.MultiplyVector3(v.position));
    }

    // Strided and in place.
    std::vector<Vertex> points = vertices;
    TransformPoints3x4(m, &points[0].position, sizeof(Vertex), &points[0].position, sizeof(Vertex), points.size());
    std::vector<Vector3f> directions(vertices.size());
    // Reads with the stride of a vertex and writes tightly packed vectors, so the two strides
    // differ. The source is the original array, as the copy has been transformed already.
    TransformPoints3x3(m, &vertices[0].position, sizeof(Vertex), directions.data(), sizeof(Vector3f), vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        EXPECT_EQ(expectedPoints[i], points[i].position);
        EXPECT_EQ(expectedDirections[i], directions[i]);
    }
}

TEST(Matrix3x3, InvertAndNormalMatrix)
{
    Matrix3x3f singular;
    singular.SetScale(Vector3f(1, 0, 1));
    EXPECT_FALSE(singular.Invert());
    // A failed inversion leaves the matrix all zeros, as with the 4x4 form.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(0.0f, singular[i]);

    Matrix3x3f m;
    m.SetScale(Vector3f(2, 4, 8));
    // For a pure scale the transpose changes nothing, so the result is 1/2, 1/4 and 1/8 along the
    // axes.
    ASSERT_TRUE(m.InvertTranspose());
    EXPECT_EQ(Vector3f(0.5f, 0.25f, 0.125f), m.MultiplyVector3(Vector3f(1, 1, 1)));

    Matrix3x3f rotation;
    QuaternionToMatrix3x3(Normalize(Quaternionf(0.2f, 0.5f, -0.1f, 0.8f)), rotation);
    Matrix3x3f normal = rotation;
    // The inverse of a rotation is its transpose, so transposing that again gives back the
    // rotation.
    ASSERT_TRUE(normal.InvertTranspose());
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(rotation[i], normal[i], 1e-6f);
}

TEST(Matrix3x3, AxisAngleAndProduct)
{
    // Normalised, since both conversions below are given the same unit axis and angle and must
    // agree.
    const Vector3f axis = Normalize(Vector3f(1, -2, 0.5f));
    Matrix3x3f fromAxisAngle, fromQuaternion;
    fromAxisAngle.SetAxisAngle(axis, 1.3f);
    QuaternionToMatrix3x3(AxisAngleToQuaternion(axis, 1.3f), fromQuaternion);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(fromQuaternion[i], fromAxisAngle[i], 1e-6f);

    // this = this * other, in place.
    Matrix3x3f a, b;
    a.SetAxisAngle(Vector3f(0, 0, 1), kPI / 2);
    // The x and y scales differ, so with a quarter turn about z the order of the factors matters.
    // The product must apply b first and then a.
    b.SetScale(Vector3f(2, 3, 4));
    Matrix3x3f product = a;
    product *= b;
    ExpectVectorNear(a.MultiplyVector3(b.MultiplyVector3(Vector3f(1, 1, 1))), product.MultiplyVector3(Vector3f(1, 1, 1)), 1e-6f);
}
}
