/*
 * Checks the Perlin noise functions at three levels: fixed values, properties of the function, and
 * agreement between the single and the batched form. The raw noise is compared with known results,
 * then tested for zeros at whole coordinates, for mirror symmetry and for NaN on non-finite input.
 * The normalized form is tied to the raw one by (noise + 0.69) / 1.483. The batched form is then
 * compared with the single one, so it relies on the earlier tests for correct values.
 */
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/Rand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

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
    // For 300.2 the cell is 300, which wraps to 300 - 256 = 44. The tolerance below leaves room
    // for float inputs: near 300 they are spaced about 3e-5 apart.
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
    // Every coordinate is a whole number that a float holds exactly, 1e10 included, which is also
    // too large for a 32-bit integer.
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
        // Without this check a function returning zero everywhere would pass the mirror
        // comparisons below.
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

// The four-wide form against the scalar one, bits compared (NaN included):
// groups with a coordinate from 2^31 up or not finite take the scalar path,
// the rest the vector one, and a count not a multiple of four ends scalar.
TEST(PerlinNoise, TheBatchedFormMatchesTheSingleOneBitForBit)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The draws are scaled to about -300 to 300, so they cover negative input and cells past the
    // wrap at 256.
    Rand random(7);
    std::vector<float> xs(1001), ys(1001);
    for (float& x : xs)
        x = (random.GetFloat() - 0.5f) * 600.0f;
    for (float& y : ys)
        y = (random.GetFloat() - 0.5f) * 600.0f;
    // 2147483520 is the largest float below 2^31, so it and 2147483648 stand on either side of the
    // limit.
    const float special[][2] = {{0, 0}, {-0.0f, 3}, {255.999f, 256}, {2147483520.0f, 1}, {2147483648.0f, 1},
                                {1e10f, 0.5f}, {inf, 1}, {1, -inf}, {nan, 2}, {12.5f, 1e-30f}, {-17.25f, -0.75f}};
    for (const auto& p : special)
    {
        // Pair i goes in at index 37 * i. The indices rise, so later insertions leave earlier
        // pairs in place, and since 37 % 4 is 1 the pairs take turns in the four lanes. Both
        // arrays use the same index to keep x and y together.
        xs.insert(xs.begin() + 37 * (&p - special), p[0]);
        ys.insert(ys.begin() + 37 * (&p - special), p[1]);
    }
    xs.push_back(0.3f);
    ys.push_back(0.9f);
    ASSERT_NE(xs.size() % 4, 0u);
    std::vector<float> batched(xs.size());
    PerlinNoiseNormalized(xs.data(), ys.data(), (int)xs.size(), batched.data());
    for (size_t i = 0; i < xs.size(); ++i)
    {
        const float single = PerlinNoiseNormalized(xs[i], ys[i]);
        uint32_t a, b;
        std::memcpy(&a, &single, 4);
        std::memcpy(&b, &batched[i], 4);
        ASSERT_EQ(a, b) << i << ": " << xs[i] << ", " << ys[i];
    }
}
} // namespace
