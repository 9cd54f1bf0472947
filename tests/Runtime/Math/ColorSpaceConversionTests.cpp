/*
 * Checks the curves between gamma and linear values inside and outside the range 0 to 1, and then
 * that converting a colour depends on the active colour space. That space is global, so the last
 * test saves and restores it.
 */
#include "Runtime/Math/ColorSpaceConversion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST(ColorSpaceConversion, GammaToLinear)
{
    struct Case
    {
        float value, expected;
    };
    // The two pieces of the curve meet at 0.04045, below which the value is divided by 12.92.
    // Negative input follows that straight piece and stays negative.
    const Case cases[] = {
        {0.5f, 0.21404114f},
        {0.04045f, 0.04045f / 12.92f},
        {-0.1f, -0.1f / 12.92f},
        {1.0f, 1.0f},
        {2.0f, std::pow(2.0f, 2.4f)}, // raised directly, no offset
    };
    // The tolerance grows with results above 1: for input 2 the result is about 5.28, so about
    // 5.3e-6 is allowed.
    for (const Case& c : cases)
        EXPECT_NEAR(c.expected, GammaToLinearSpace(c.value), 1e-6f * std::fmax(1.0f, c.expected)) << c.value;
}

TEST(ColorSpaceConversion, LinearToGamma)
{
    struct Case
    {
        float value, expected;
    };
    // Negative input is clamped to 0 in this direction, unlike in the other.
    const Case cases[] = {
        {-1.0f, 0.0f},
        {0.0f, 0.0f},
        {0.003f, 0.003f * 12.92f},
        {0.21404114f, 0.5f},
        {1.0f, 1.0f},
        {2.0f, 1.3348f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.expected, LinearToGammaSpace(c.value), 1e-4f) << c.value;
    // The truncated exponent, not 1/2.4.
    EXPECT_FLOAT_EQ(std::pow(2.0f, 0.41666f), LinearToGammaSpace(2.0f));
}

TEST(ColorSpaceConversion, ActiveColorSpaceDecidesConversion)
{
    const int saved = GetActiveColorSpace();
    const ColorRGBAf color(0.5f, 1.0f, 0.0f, 0.5f);

    SetActiveColorSpace(kGammaColorSpace);
    EXPECT_EQ(color, ColorToActiveColorSpace(color));

    SetActiveColorSpace(kLinearColorSpace);
    EXPECT_EQ(kLinearColorSpace, GetActiveColorSpace());
    ColorRGBAf linear = ColorToActiveColorSpace(color);
    EXPECT_NEAR(0.21404114f, linear.r, 1e-6f);
    EXPECT_EQ(1.0f, linear.g);
    EXPECT_EQ(0.0f, linear.b);
    EXPECT_EQ(0.5f, linear.a); // alpha kept

    SetActiveColorSpace(saved);
}
}
