/*
 * Compares vectors, quaternions and matrices one component at a time. The checks do not stop at
 * the first mismatch, so one run shows each component that is off.
 */
#pragma once
// Approximate comparisons of math values for tests, reporting the failing
// component.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

inline void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << "x";
    EXPECT_NEAR(expected.y, actual.y, tolerance) << "y";
    EXPECT_NEAR(expected.z, actual.z, tolerance) << "z";
}

// Signs count here, so q and -q do not match; ExpectSameRotation settles the sign first.
inline void ExpectQuaternionNear(const Quaternionf& expected, const Quaternionf& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << "x";
    EXPECT_NEAR(expected.y, actual.y, tolerance) << "y";
    EXPECT_NEAR(expected.z, actual.z, tolerance) << "z";
    EXPECT_NEAR(expected.w, actual.w, tolerance) << "w";
}

// q and -q are the same rotation.
inline void ExpectSameRotation(const Quaternionf& expected, const Quaternionf& actual, float tolerance)
{
    // A negative dot product means the two have opposite signs: for (0, 0, 0, 1) and (0, 0, 0, -1)
    // it is -1, so the expected one is negated before the comparison.
    ExpectQuaternionNear(Dot(expected, actual) < 0.0f ? -expected : expected, actual, tolerance);
}

inline void ExpectMatrixNear(const Matrix4x4f& expected, const Matrix4x4f& actual, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], actual[i], tolerance) << "element " << i;
}

// Uses == with no tolerance, so 0 and -0 count as equal and a NaN matches nothing.
inline void ExpectMatrixBitEqual(const Matrix4x4f& expected, const Matrix4x4f& actual)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expected[i], actual[i]) << "element " << i;
}
