/*
 * Checks the scalar helpers with tables of inputs and exact or nearly exact results. The rows
 * concentrate on the edges: zero, ties, the top of the 32-bit range, targets within one step and
 * blend factors outside 0 to 1.
 */
#include "Runtime/Math/ScalarMath.h"

#include <gtest/gtest.h>

namespace
{
TEST(ScalarMath, NextPowerOfTwo)
{
    struct Case
    {
        uint32_t n, expected;
    };
    const Case cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {1024, 1024}, {1025, 2048},
        {0x80000000u, 0x80000000u},
        {0x80000001u, 0}, // no 32-bit power of two is large enough
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, NextPowerOfTwo(c.n)) << "n = " << c.n;
}

TEST(ScalarMath, ClosestAndIsPowerOfTwo)
{
    struct Case
    {
        uint32_t n, closest;
        bool isPower;
    };
    // Zero counts as a power of two here, so a caller that must exclude it has to test for it
    // separately. 1536 is another tie, 512 away from both 1024 and 2048.
    const Case cases[] = {
        {0, 0, true}, {1, 1, true}, {2, 2, true},
        {3, 4, false}, // a tie between 2 and 4 takes the larger
        {5, 4, false}, {6, 8, false}, {7, 8, false}, {1023, 1024, false}, {1536, 2048, false},
        {0x80000000u, 0x80000000u, true},
        {0x80000001u, 0, false}, // past the last 32-bit power of two
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.closest, ClosestPowerOfTwo(c.n)) << "n = " << c.n;
        EXPECT_EQ(c.isPower, IsPowerOfTwo(c.n)) << "n = " << c.n;
    }
}

TEST(ScalarMath, MoveTowardsStepsWithoutOvershoot)
{
    struct Case
    {
        float current, target, maxDelta, expected;
    };
    // maxDelta is a distance without direction; the sign of the step comes from the target. Moving
    // from -1 to -4 by up to 5 therefore stops at -4.
    const Case cases[] = {
        {0, 10, 3, 3},
        {10, 0, 3, 7},
        {0, 1, 3, 1},
        {-1, -4, 5, -4},
        {5, 5, 1, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, MoveTowards(c.current, c.target, c.maxDelta))
            << c.current << " -> " << c.target << " by " << c.maxDelta;
}

TEST(ScalarMath, SmoothStepClampsAndEasesBetweenTheEnds)
{
    struct Case
    {
        float a, b, t, expected;
    };
    // The weight at 0.25 is 0.15625, so 0 to 10 gives 1.5625, and the reversed ends give 10 -
    // 1.5625 = 8.4375.
    const Case cases[] = {
        {0, 10, 0.5f, 5},
        {0, 10, 0.25f, 1.5625f}, // weight 3/16 - 2/64
        {10, 0, 0.25f, 8.4375f},
        {0, 10, -0.5f, 0},
        {0, 10, 1.5f, 10},
        {-2, 6, 0, -2},
        {-2, 6, 1, 6},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.expected, SmoothStep(c.a, c.b, c.t)) << c.a << " to " << c.b << " at " << c.t;
}

TEST(ScalarMath, AngleConversions)
{
    EXPECT_FLOAT_EQ(kPI, DegreesToRadians(180.0f));
    EXPECT_FLOAT_EQ(-kPI * 0.5f, DegreesToRadians(-90.0f));
    EXPECT_FLOAT_EQ(180.0f, Rad2Deg(kPI));
    EXPECT_FLOAT_EQ(37.5f, Rad2Deg(DegreesToRadians(37.5f)));
}

TEST(ScalarMath, FastInvSqrtKeepsZeroAtZero)
{
    // A plain 1 / sqrt(0) would be infinite, and multiplying a null vector by it would give NaN.
    EXPECT_EQ(0.0f, FastInvSqrt(0.0f));
    EXPECT_FLOAT_EQ(0.5f, FastInvSqrt(4.0f));
    EXPECT_FLOAT_EQ(10.0f, FastInvSqrt(0.01f));
}
}
