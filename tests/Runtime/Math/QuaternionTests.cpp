/*
 * Fixes the conventions of the quaternion functions: the order of products and Euler angles, the
 * range of returned angles, the shorter arc in blends, and the result for degenerate input. Angles
 * are in radians. Many expected rotations are built from the single-axis helpers, so composed
 * functions are checked against simpler ones. Since q and -q turn vectors alike, tests where the
 * sign does not matter compare rotations and not components.
 */
#include "Runtime/Math/Quaternion.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/Math/MathExpectations.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The three helpers pass unit axes and build the simple turns from which the tests compose their
// expected results.
Quaternionf AboutX(float angle) { return AxisAngleToQuaternion(Vector3f(1, 0, 0), angle); }
Quaternionf AboutY(float angle) { return AxisAngleToQuaternion(Vector3f(0, 1, 0), angle); }
Quaternionf AboutZ(float angle) { return AxisAngleToQuaternion(Vector3f(0, 0, 1), angle); }

TEST(Quaternion, ProductAppliesRightOperandFirst)
{
    Quaternionf a = AboutZ(kPI / 2);
    Quaternionf b = AboutX(kPI / 2);
    Vector3f v(0, 1, 0);
    // The first check compares the product with two separate turns; the second uses a known
    // vector, so both sides cannot be wrong in the same way unnoticed.
    ExpectVectorNear(RotateVector(a, RotateVector(b, v)), RotateVector(a * b, v), 1e-6f);
    // x turns y into z; z then leaves z alone.
    ExpectVectorNear(Vector3f(0, 0, 1), RotateVector(a * b, v), 1e-6f);

    Quaternionf c = a;
    c *= b;
    EXPECT_EQ(a * b, c);
    ExpectQuaternionNear(Quaternionf::identity, a * Inverse(a), 1e-6f);
}

TEST(Quaternion, EulerAppliesZThenXThenY)
{
    const Vector3f euler(0.3f, 1.1f, -0.7f);
    const Vector3f v(0.2f, -0.5f, 0.9f);
    // The innermost call acts first, so z turns the vector before x and y do. All three angles
    // differ from zero, which makes a wrong order show up in the result.
    Vector3f expected = RotateVector(AboutY(euler.y), RotateVector(AboutX(euler.x), RotateVector(AboutZ(euler.z), v)));
    ExpectVectorNear(expected, RotateVector(EulerToQuaternion(euler), v), 1e-5f);

    // A quarter turn about y takes the z axis to the x axis.
    ExpectVectorNear(Vector3f(1, 0, 0), RotateVector(EulerToQuaternion(Vector3f(0, kPI / 2, 0)), Vector3f(0, 0, 1)), 1e-6f);
}

TEST(Quaternion, EulerRoundTrips)
{
    // A rotation has more than one Euler triple, so a round trip needs input in the form the
    // conversion returns. Each x lies within a quarter turn of zero, counting 5.9 as 5.9 - 2 pi,
    // about -0.38, and all angles lie from 0 up to 2 pi.
    const Vector3f cases[] = {
        Vector3f(0, kPI / 2, 0),
        Vector3f(0.5f, 1.0f, 1.5f),
        Vector3f(1.2f, 5.5f, 3.0f),
        Vector3f(5.9f, 0.1f, 4.0f),
        Vector3f(0, 0, 0),
    };
    for (const Vector3f& euler : cases)
    {
        SCOPED_TRACE(testing::Message() << euler.x << ", " << euler.y << ", " << euler.z);
        Vector3f back = QuaternionToEuler(EulerToQuaternion(euler));
        ExpectVectorNear(euler, back, 2e-5f);
        for (int i = 0; i < 3; ++i)
        {
            // The lower bound is slightly negative because tiny negative angles are kept and not
            // moved up by a full turn.
            EXPECT_GE(back[i], -0.0001f);
            EXPECT_LT(back[i], kTwoPI);
        }
    }
}

TEST(Quaternion, EulerAtThePoles)
{
    struct Case
    {
        const char* name;
        Vector3f euler;
        float expectedX;
    };
    // Looking up is entered as -pi/2 but comes back as 3 pi/2, since the returned angles are made
    // positive.
    const Case cases[] = {
        {"looking down", Vector3f(kPI / 2, 0, 0), kPI / 2},
        {"looking up", Vector3f(-kPI / 2, 0, 0), 3 * kPI / 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix3x3f m;
        QuaternionToMatrix3x3(EulerToQuaternion(c.euler), m);
        Vector3f euler;
        // False reports the pole, yet the angles are still written and usable, with z set to
        // exactly zero.
        EXPECT_FALSE(MatrixToEuler(m, euler));
        EXPECT_NEAR(c.expectedX, euler.x, 1e-5f);
        EXPECT_EQ(0.0f, euler.z);
    }

    // At the pole z folds into y: the rotation is kept.
    const Vector3f gimbal(kPI / 2, 0.4f, 0.3f);
    // With x at a quarter turn, z turns about the same line as y but the opposite way. Only their
    // difference counts, so 0.4 and 0.3 come back as a y of about 0.1 with z at 0.
    Quaternionf q = EulerToQuaternion(gimbal);
    Vector3f euler = QuaternionToEuler(q);
    EXPECT_EQ(0.0f, euler.z);
    ExpectSameRotation(q, EulerToQuaternion(euler), 1e-5f);
}

TEST(Quaternion, MakePositiveEulerKeepsSmallNegatives)
{
    struct Case
    {
        float input, expected;
    };
    // The range is shifted down a little: -0.00005 stays, and an angle just under a full turn
    // becomes the same small negative. Noise around zero thus stays near zero, while -0.001 is far
    // enough below to gain a full turn.
    const Case cases[] = {
        {-0.00005f, -0.00005f},
        {-0.001f, kTwoPI - 0.001f},
        {kTwoPI - 0.00005f, -0.00005f},
        {1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        Vector3f euler(c.input, c.input, c.input);
        MakePositiveEuler(euler);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(c.expected, euler[i], 1e-6f) << "input " << c.input;
    }
}

TEST(Quaternion, MatrixToQuaternionEveryBranch)
{
    // A positive trace, then each axis as the largest diagonal element.
    const Quaternionf cases[] = {
        AboutY(0.5f),
        AboutX(3.0f),
        AboutY(3.0f),
        AboutZ(3.0f),
        Normalize(Quaternionf(0.9f, -0.3f, 0.2f, 0.1f)),
    };
    // The trace of a rotation by angle t is 1 + 2 cos t. An angle of 3 gives about -0.98, which
    // forces the diagonal branches, while 0.5 gives about 2.76. The last case has a negative trace
    // and x as its largest component, with no component zero. A matrix is the same for q and -q,
    // so the sign cannot be recovered.
    for (const Quaternionf& q : cases)
    {
        SCOPED_TRACE(testing::Message() << q.x << ", " << q.y << ", " << q.z << ", " << q.w);
        Matrix3x3f m;
        QuaternionToMatrix3x3(q, m);
        Quaternionf back;
        MatrixToQuaternion(m, back);
        ExpectSameRotation(q, back, 1e-6f);
    }
}

// Lerp is tried at t = 0.5 only, where by symmetry a linear blend points the same way as a
// spherical one.
TEST(Quaternion, SlerpTakesTheShorterArc)
{
    const Quaternionf q = Normalize(Quaternionf(0.1f, 0.7f, -0.2f, 0.6f));
    // q and -q are the same rotation, so the shorter arc between them has no length and its middle
    // is q. Without the sign change the two would be opposite points with no defined path.
    ExpectQuaternionNear(q, Slerp(q, -q, 0.5f), 1e-6f);

    ExpectSameRotation(AboutY(kPI / 4), Slerp(Quaternionf::identity, AboutY(kPI / 2), 0.5f), 1e-6f);
    // t is not clamped.
    ExpectSameRotation(AboutZ(2 * kPI / 3), Slerp(Quaternionf::identity, AboutZ(kPI / 3), 2.0f), 1e-5f);
    // Lerp also goes the short way round.
    ExpectSameRotation(AboutX(0.2f), Lerp(Quaternionf::identity, -AboutX(0.4f), 0.5f), 1e-6f);
}

TEST(Quaternion, NormalizeSafe)
{
    EXPECT_EQ(Quaternionf::identity, NormalizeSafe(Quaternionf(0, 0, 0, 0.000001f)));
    EXPECT_EQ(Quaternionf::identity, NormalizeSafe(Quaternionf(0, 0, 0, 0)));
    // The length is 5, so 3 and 4 become 0.6 and 0.8.
    ExpectQuaternionNear(Quaternionf(0, 0.6f, 0, 0.8f), NormalizeSafe(Quaternionf(0, 3, 0, 4)), 1e-6f);
}

TEST(Quaternion, FromToRotation)
{
    struct Case
    {
        const char* name;
        Vector3f from, to;
    };
    // Opposite vectors have a null cross product, so it gives no axis and another one must be
    // found. The two such cases use different axes, because a single fixed helper axis would fail
    // for the vector parallel to it.
    const Case cases[] = {
        {"quarter turn", Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {"oblique", Normalize(Vector3f(1, 2, 3)), Normalize(Vector3f(-2, 0.5f, 1))},
        {"same direction", Vector3f(0, 0, 1), Vector3f(0, 0, 1)},
        {"opposite along x", Vector3f(1, 0, 0), Vector3f(-1, 0, 0)},
        {"opposite along z", Vector3f(0, 0, 1), Vector3f(0, 0, -1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // This only shows that from lands on to. Many rotations do that for opposite vectors,
        // hence the separate check of the chosen axis below.
        ExpectVectorNear(c.to, RotateVector(FromToRotation(c.from, c.to), c.from), 1e-5f);
    }

    // Opposite x vectors: from x (1, 0, 0) is null, so the half turn is
    // about the axis found through (0, 1, 0): the y axis.
    ExpectSameRotation(Quaternionf(0, 1, 0, 0), FromToRotation(Vector3f(1, 0, 0), Vector3f(-1, 0, 0)), 1e-6f);
}

TEST(Quaternion, FromToRotationSafe)
{
    // A vector that is null or too short on either side gives the identity. Other lengths do not
    // matter: 3 and 0.5 still make a plain quarter turn.
    EXPECT_EQ(Quaternionf::identity, FromToRotationSafe(Vector3f(0, 0, 0), Vector3f(1, 0, 0)));
    EXPECT_EQ(Quaternionf::identity, FromToRotationSafe(Vector3f(1, 0, 0), Vector3f(0, 0.000001f, 0)));
    ExpectSameRotation(AboutZ(kPI / 2), FromToRotationSafe(Vector3f(3, 0, 0), Vector3f(0, 0.5f, 0)), 1e-6f);
}

TEST(Quaternion, LookRotation)
{
    Quaternionf q;
    // The view has length 2, so it need not be normalized. The rotation takes the z axis to the
    // view and the y axis to up.
    ASSERT_TRUE(LookRotation(Vector3f(2, 0, 0), Vector3f(0, 1, 0), &q));
    ExpectVectorNear(Vector3f(1, 0, 0), RotateVector(q, Vector3f(0, 0, 1)), 1e-6f);
    ExpectVectorNear(Vector3f(0, 1, 0), RotateVector(q, Vector3f(0, 1, 0)), 1e-6f);

    struct Failure
    {
        const char* name;
        Vector3f forward, up;
    };
    // In each case the cross product of up and view is null, which leaves no sideways axis to
    // build the rotation from.
    const Failure failures[] = {
        {"view parallel to up", Vector3f(0, 3, 0), Vector3f(0, 1, 0)},
        {"view opposite to up", Vector3f(0, -1, 0), Vector3f(0, 1, 0)},
        {"null view", Vector3f(0, 0, 0), Vector3f(0, 1, 0)},
        {"null up", Vector3f(0, 0, 1), Vector3f(0, 0, 0)},
    };
    for (const Failure& f : failures)
    {
        SCOPED_TRACE(f.name);
        // Not a unit quaternion, so no successful call could produce it. On failure the output
        // must keep its old value, which lets a caller set a default beforehand.
        const Quaternionf untouched(1, 2, 3, 4);
        Quaternionf result = untouched;
        EXPECT_FALSE(LookRotation(f.forward, f.up, &result));
        EXPECT_EQ(untouched, result);
    }
}
}
