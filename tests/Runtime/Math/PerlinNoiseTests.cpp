#include "Runtime/Math/PerlinNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Values of the 2002 reference implementation (in double precision, z = 0).
TEST(PerlinNoise, MatchesTheReferenceNoiseOnThePlane)
{
    struct Case
    {
        float x, y;
        double expected;
    };
    const Case cases[] = {
        {0.5f, 0.5f, -0.25},
        {1.25f, 3.75f, -0.20895767211914062},
        {10.3f, 2.9f, -0.22002682464000123},
        {200.7f, 0.1f, 0.19923391199999355},
        {255.5f, 255.5f, -0.625},
        {300.2f, 17.8f, -0.09821749248000189}, // cells wrap at 256
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.expected, PerlinNoise(c.x, c.y), 2e-5) << c.x << ", " << c.y;
}

TEST(PerlinNoise, IsZeroOnTheLatticeAndMirroredAboutBothAxes)
{
    const float lattice[][2] = {{0, 0}, {1, 2}, {17, 255}, {256, 3}, {70000, 9}, {1e10f, 4}};
    for (const auto& p : lattice)
    {
        EXPECT_EQ(0.0f, PerlinNoise(p[0], p[1])) << p[0] << ", " << p[1];
        EXPECT_FLOAT_EQ(0.69f / 1.483f, PerlinNoiseNormalized(p[0], p[1]));
    }
    const float points[][2] = {{0.3f, 0.7f}, {12.25f, 3.5f}, {100.9f, 0.01f}};
    for (const auto& p : points)
    {
        const float noise = PerlinNoise(p[0], p[1]);
        EXPECT_NE(0.0f, noise);
        EXPECT_EQ(noise, PerlinNoise(-p[0], p[1]));
        EXPECT_EQ(noise, PerlinNoise(p[0], -p[1]));
        EXPECT_EQ(noise, PerlinNoise(-p[0], -p[1]));
        EXPECT_EQ((noise + 0.69f) / 1.483f, PerlinNoiseNormalized(p[0], p[1]));
    }
}

TEST(PerlinNoise, NonFiniteInputGivesNaN)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(std::isnan(PerlinNoise(inf, 0.5f)));
    EXPECT_TRUE(std::isnan(PerlinNoise(0.5f, -inf)));
    EXPECT_TRUE(std::isnan(PerlinNoiseNormalized(nan, 0.5f)));
}
} // namespace
