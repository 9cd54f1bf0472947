/*
 * Pins the random generator to exact numbers, from seeding through raw draws to floats, ranges and
 * vectors. The four state words are filled from the seed, each draw advances them, and the range
 * functions take their values from such draws. Changing any step alters every sequence produced
 * from a stored seed, so most checks are exact.
 */
#include "Runtime/Math/Rand.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Holds the expected state words, so that a test can write them as a braced list.
struct State
{
    uint32_t x, y, z, w;
};

void ExpectState(const State& expected, const Rand& rand)
{
    EXPECT_EQ(expected.x, rand.x);
    EXPECT_EQ(expected.y, rand.y);
    EXPECT_EQ(expected.z, rand.z);
    EXPECT_EQ(expected.w, rand.w);
}

TEST(Rand, SeedingState)
{
    Rand rand;
    rand.SetSeed(1);
    ExpectState({1, 1812433254u, 1900727103u, 3690981084u}, rand);
    EXPECT_EQ(1u, rand.GetSeed());

    // Seed 0 must not give the all-zero state, which would only ever yield 0.
    rand.SetSeed(0);
    ExpectState({0, 1, 1812433254u, 1900727103u}, rand);

    // Each word from the one before is the same as these closed forms.
    for (uint32_t seed : {2u, 12345u, 0x80000000u, 0xFFFFFFFFu})
    {
        rand.SetSeed(seed);
        // Each word is the one before times 1812433253 plus 1, modulo 2^32. The products here rely
        // on the same unsigned wraparound.
        ExpectState({seed, seed * 1812433253u + 1, seed * 88293849u + 1812433254u, seed * 1790253981u + 1900727103u}, rand);
    }
}

TEST(Rand, GoldenSequences)
{
    struct Case
    {
        uint32_t seed;
        uint32_t values[5];
    };
    // Seed 0 can be traced by hand: x is 0 and w is 1900727103, so the first draw is w ^ (w >> 19)
    // = 1900727103 ^ 3625 = 1900725526.
    const Case cases[] = {
        {1, {3690984874u, 2346916618u, 2899782266u, 2285563962u, 2890667570u}},
        {0, {1900725526u, 1900725046u, 559298752u, 107093222u, 556206921u}},
        {12345, {692788716u, 3673367756u, 558115199u, 1391799970u, 589364589u}},
    };
    for (const Case& c : cases)
    {
        Rand rand(c.seed);
        for (uint32_t expected : c.values)
            EXPECT_EQ(expected, rand.Get()) << "seed " << c.seed;
    }
}

TEST(Rand, FloatScaleIsTheFloatWithBits0x34000001)
{
    uint32_t bits = 0;
    // Only the low 23 bits count, so an input of 1 returns the scale itself, 1 / (2^23 - 1)
    // rounded to a float. That divisor lets the largest input reach exactly 1.
    float scale = Rand::GetFloatFromInt(1);
    std::memcpy(&bits, &scale, sizeof(bits));
    EXPECT_EQ(0x34000001u, bits);
    EXPECT_EQ(0.0f, Rand::GetFloatFromInt(0xFF800000u));
    EXPECT_EQ(1.0f, Rand::GetFloatFromInt(0x007FFFFFu));
}

TEST(Rand, RandomInRangeReachesBothBounds)
{
    // With x = 0 the next draw is w ^ (w >> 19).
    struct Case
    {
        uint32_t w;
        float expected;
    };
    // The range runs backwards: a fraction of 0 gives the upper bound and 1 the lower. For
    // 0x007FFFF0 the shift by 19 leaves 0xF, which fills the four low bits.
    const Case cases[] = {
        {0, 5.0f},          // low 23 bits all 0
        {0x007FFFF0u, 2.0f}, // draws 0x7FFFFF: low 23 bits all 1
    };
    for (const Case& c : cases)
    {
        Rand rand;
        rand.x = 0;
        rand.w = c.w;
        EXPECT_EQ(c.expected, RandomInRange(rand, 2.0f, 5.0f)) << "w = " << c.w;
    }

    Rand rand(99);
    for (int i = 0; i < 1000; ++i)
    {
        float value = RandomInRange(rand, -1.0f, 3.0f);
        ASSERT_GE(value, -1.0f);
        ASSERT_LE(value, 3.0f);
    }
}

TEST(Rand, RandomVectorInRangeDrawsThreeTimes)
{
    // Two generators with one seed show how many draws were used: after three skipped draws their
    // next values must agree. A null range still uses all three.
    Rand rand(5), reference(5);
    EXPECT_EQ(Vector3f(0, 0, 0), RandomVectorInRange(rand, Vector3f(0, 0, 0)));
    for (int i = 0; i < 3; ++i)
        reference.Get();
    EXPECT_EQ(reference.Get(), rand.Get());

    // Components drawn x, y, z in order.
    Rand a(8), b(8);
    Vector3f v = RandomVectorInRange(a, Vector3f(1, 2, 3));
    EXPECT_EQ(RandomInRange(b, -1, 1), v.x);
    EXPECT_EQ(RandomInRange(b, -2, 2), v.y);
    EXPECT_EQ(RandomInRange(b, -3, 3), v.z);
}
}
