/*
 * Checks the vector functions that must choose a result where the plain formula breaks down: null,
 * tiny, huge, parallel and opposite input. The normalizing variants differ in what they return for
 * short vectors, so each has its own test. The functions that build orthogonal vectors, move or
 * rotate are tested first on ordinary input and then on the degenerate case.
 */
#include "Runtime/Math/Vector3.h"

#include "Runtime/Math/ScalarMath.h"
#include "Runtime/Math/MathExpectations.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST(Vector3, NormalizeRobust)
{
    struct Case
    {
        const char* name;
        Vector3f input;
        Vector3f expected;
        float expectedInvLength;
    };
    const float k = 0.70710678f;
    // Components under a small threshold count as zero, and if none is left the result is the y
    // axis with an inverse length of 0. In the last case dividing by 3e38 first gives (1, 0, -1)
    // of length sqrt(2), so the inverse length is k / 3e38.
    const Case cases[] = {
        {"null vector", Vector3f(0, 0, 0), Vector3f(0, 1, 0), 0.0f},
        {"all components below the threshold", Vector3f(9e-6f, -9e-6f, 5e-6f), Vector3f(0, 1, 0), 0.0f},
        {"tiny component ignored", Vector3f(3e-6f, 0, 2), Vector3f(0, 0, 1), 0.5f},
        {"negative largest keeps its sign", Vector3f(-4, 0, 0), Vector3f(-1, 0, 0), 0.25f},
        {"tie goes to x", Vector3f(2, 2, 0), Vector3f(k, k, 0), k / 2.0f},
        // |v|^2 overflows a float; the largest-component scaling does not.
        {"huge components", Vector3f(3e38f, 0, -3e38f), Vector3f(k, 0, -k), k / 3e38f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // No length gives a negative inverse, so this start value reveals a call that fails to
        // write its output.
        float invLength = -1.0f;
        Vector3f result = NormalizeRobust(c.input, invLength);
        ExpectVectorNear(c.expected, result, 1e-6f);
        // The tolerance is relative because the inverse length of the huge vector is about 2e-39,
        // and any fixed tolerance would hide an error there. An expected 0 must match exactly.
        EXPECT_NEAR(c.expectedInvLength, invLength, std::fabs(c.expectedInvLength) * 1e-6f);
    }
}

TEST(Vector3, NormalizeSafeGivesZeroForShortVectors)
{
    // Short input gives the zero vector here, not the y axis that NormalizeRobust returns.
    EXPECT_EQ(Vector3f::zero, NormalizeSafe(Vector3f(0.00001f, 0, 0)));
    ExpectVectorNear(Vector3f(0, 0.6f, 0.8f), NormalizeSafe(Vector3f(0, 3, 4)), 1e-6f);
}

TEST(Vector3, OrthoNormalVectorFastIsUnitAndOrthogonal)
{
    // Axis-aligned normals are included because a method that crosses with one fixed axis fails
    // when the normal is parallel to it.
    const Vector3f normals[] = {Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(0, -1, 0),
                                Normalize(Vector3f(1, 2, 3)), Normalize(Vector3f(-3, 1, 0.5f))};
    for (const Vector3f& n : normals)
    {
        Vector3f o = OrthoNormalVectorFast(n);
        EXPECT_NEAR(1.0f, Magnitude(o), 1e-6f);
        EXPECT_NEAR(0.0f, Dot(o, n), 1e-6f);
    }
}

TEST(Vector3, OrthoNormalizeTwoVectors)
{
    Vector3f a(0, 0, 3), b(1, 0, 1);
    // The first vector keeps its direction and is only scaled. The second loses its part along the
    // first: (1, 0, 1) minus (0, 0, 1) leaves (1, 0, 0).
    OrthoNormalize(&a, &b);
    ExpectVectorNear(Vector3f(0, 0, 1), a, 1e-6f);
    ExpectVectorNear(Vector3f(1, 0, 0), b, 1e-6f);

    // A null first vector becomes the x axis; a second vector parallel to it
    // is replaced by an orthogonal one.
    a = Vector3f(0, 0, 0);
    b = Vector3f(5, 0, 0);
    OrthoNormalize(&a, &b);
    EXPECT_EQ(Vector3f(1, 0, 0), a);
    EXPECT_EQ(OrthoNormalVectorFast(a), b);
}

TEST(Vector3, OrthoNormalizeThreeVectors)
{
    Vector3f a(2, 0, 0), b(1, 1, 0), c(1, 1, 1);
    // Each vector is adjusted only to those before it, so the order of arguments matters. c loses
    // its x and y parts and ends as the z axis.
    OrthoNormalize(&a, &b, &c);
    ExpectVectorNear(Vector3f(1, 0, 0), a, 1e-6f);
    ExpectVectorNear(Vector3f(0, 1, 0), b, 1e-6f);
    ExpectVectorNear(Vector3f(0, 0, 1), c, 1e-6f);

    // c in the plane of a and b falls back to a x b.
    a = Vector3f(1, 0, 0);
    b = Vector3f(0, 1, 0);
    c = Vector3f(3, -2, 0);
    OrthoNormalize(&a, &b, &c);
    EXPECT_EQ(Cross(a, b), c);
}

TEST(Vector3, MoveTowards)
{
    const Vector3f current(1, 2, 3);
    const Vector3f target(1.1f, 2.2f, 2.9f);
    // Within reach the target comes back exactly, not current plus a step.
    Vector3f reached = MoveTowards(current, target, 0.5f);
    EXPECT_EQ(target, reached);

    Vector3f step = MoveTowards(Vector3f(0, 0, 0), Vector3f(0, 10, 0), 4.0f);
    ExpectVectorNear(Vector3f(0, 4, 0), step, 1e-6f);
}

TEST(Vector3, SlerpBlendsDirectionAndLength)
{
    Vector3f half = Slerp(Vector3f(1, 0, 0), Vector3f(0, 2, 0), 0.5f);
    // Direction and length blend separately: halfway through the quarter turn is 45 degrees, and
    // halfway from length 1 to 2 is 1.5.
    ExpectVectorNear(Vector3f(std::cos(kPI / 4), std::sin(kPI / 4), 0) * 1.5f, half, 1e-5f);

    // Opposite vectors turn about an orthogonal axis.
    Vector3f turned = Slerp(Vector3f(1, 0, 0), Vector3f(-1, 0, 0), 0.5f);
    // A linear blend would pass through zero here. The axis of the turn is a free choice, so only
    // the length and the right angle to the start are checked.
    EXPECT_NEAR(1.0f, Magnitude(turned), 1e-6f);
    EXPECT_NEAR(0.0f, turned.x, 1e-6f);

    // A null input blends linearly.
    ExpectVectorNear(Vector3f(0, 0, 1), Slerp(Vector3f(0, 0, 0), Vector3f(0, 0, 4), 0.25f), 1e-6f);
}

TEST(Vector3, RotateTowards)
{
    struct Case
    {
        const char* name;
        Vector3f current, target;
        float maxRadians, maxMagnitude;
        Vector3f expected;
    };
    const float c45 = std::cos(kPI / 4);
    // Angle and length have separate limits. In the second case 10 radians is more than the
    // quarter turn needed, so the direction is reached, while the length goes from 1 towards 3 by
    // at most 1 and stops at 2. A null current has no direction to turn, so only the length limit
    // applies.
    const Case cases[] = {
        {"limited by angle", Vector3f(1, 0, 0), Vector3f(0, 1, 0), kPI / 4, 0, Vector3f(c45, c45, 0)},
        {"reaches the direction", Vector3f(1, 0, 0), Vector3f(0, 3, 0), 10, 1, Vector3f(0, 2, 0)},
        {"parallel moves the length", Vector3f(1, 0, 0), Vector3f(5, 0, 0), 1, 2, Vector3f(3, 0, 0)},
        {"null current moves linearly", Vector3f(0, 0, 0), Vector3f(0, 0, 5), 1, 2, Vector3f(0, 0, 2)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectVectorNear(c.expected, RotateTowards(c.current, c.target, c.maxRadians, c.maxMagnitude), 1e-5f);
    }

    // A quarter turn from x towards -x ends at a right angle to both, whichever axis is chosen.
    Vector3f opposite = RotateTowards(Vector3f(1, 0, 0), Vector3f(-1, 0, 0), kPI / 2, 0);
    EXPECT_NEAR(0.0f, opposite.x, 1e-6f);
    EXPECT_NEAR(1.0f, Magnitude(opposite), 1e-6f);
}

TEST(Vector3, NormalizeFastGivesUnitVectorsAndKeepsZero)
{
    // Dividing a null vector by its length would give NaN; here it must stay null.
    EXPECT_EQ(Vector3f(0, 0, 0), NormalizeFast(Vector3f(0, 0, 0)));
    ExpectVectorNear(Vector3f(0.6f, 0, -0.8f), NormalizeFast(Vector3f(3, 0, -4)), 1e-6f);
    EXPECT_EQ(Vector3f(0, 1, 0), NormalizeFast(Vector3f(0, 7, 0)));
}
}
