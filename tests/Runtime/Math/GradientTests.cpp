/*
 * Evaluates gradients at chosen times and compares the resulting byte colours. Colour and alpha
 * share one array of keys but have separate times and counts, so the tests vary the two apart.
 * They cover blending, holding the end keys outside their range, having no keys, and counts larger
 * than the arrays.
 */
#include "Runtime/Math/Gradient.h"

#include <gtest/gtest.h>

#include <ostream>

// Google Test finds this through the namespace of its argument, so it has to stand outside the
// unnamed namespace below. The unary plus prints the bytes as numbers and not as characters.
void PrintTo(const ColorRGBA32& c, std::ostream* os)
{
    *os << "(" << +c.r << ", " << +c.g << ", " << +c.b << ", " << +c.a << ")";
}

namespace
{
const ColorRGBA32 kWhite(255, 255, 255, 255);
const ColorRGBA32 kRed(255, 0, 0, 255);
const ColorRGBA32 kBlue(0, 0, 255, 255);

TEST(Gradient, DefaultIsOpaqueWhiteEverywhere)
{
    Gradient gradient;
    EXPECT_EQ(2, gradient.m_NumColorKeys);
    EXPECT_EQ(2, gradient.m_NumAlphaKeys);
    // Key times are 16-bit fractions, with 65535 standing for time 1.
    EXPECT_EQ(65535, gradient.m_ColorTimes[1]);
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), gradient.m_Keys[7]);
    for (float time : {-1.0f, 0.0f, 0.25f, 0.5f, 1.0f, 3.0f})
        EXPECT_EQ(kWhite, gradient.Evaluate(time)) << "time " << time;
}

TEST(Gradient, TwoColourKeys)
{
    Gradient gradient;
    gradient.m_Keys[0] = kRed;
    gradient.m_Keys[1] = kBlue;
    struct Case
    {
        float time;
        ColorRGBA32 expected;
    };
    // At 0.25 red is 255 * 0.75 = 191.25, rounded to 191, and blue is 63.75, rounded to 64. At 0.5
    // both are 127.5 and round up to 128.
    const Case cases[] = {
        {0.5f, ColorRGBA32(128, 0, 128, 255)},
        {0.25f, ColorRGBA32(191, 0, 64, 255)},
        {0.0f, kRed},
        {1.0f, kBlue},
        {2.0f, kBlue}, // past the last key
        {-1.0f, kRed}, // before the first key
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, gradient.Evaluate(c.time)) << "time " << c.time;
}

TEST(Gradient, KeysInsideTheRange)
{
    // Colour keys red at 0.25, blue at 0.5, white at 0.75; alpha from 0 at
    // time 0 to 255 at time 1.
    Gradient gradient;
    // Only the colour count is raised. The alpha count stays at two with its default times, so the
    // alpha of 0 in the third key has no effect.
    gradient.m_NumColorKeys = 3;
    gradient.m_Keys[0] = ColorRGBA32(255, 0, 0, 0);
    gradient.m_Keys[1] = ColorRGBA32(0, 0, 255, 255);
    gradient.m_Keys[2] = ColorRGBA32(255, 255, 255, 0);
    // A time of 0.25 is 0.25 * 65535 = 16383.75, stored as 16384. The other two are rounded to
    // whole numbers in the same way.
    gradient.m_ColorTimes[0] = 16384;
    gradient.m_ColorTimes[1] = 32768;
    gradient.m_ColorTimes[2] = 49151;

    struct Case
    {
        const char* name;
        float time;
        ColorRGBA32 expected;
    };
    // Alpha keeps changing where the colour is held: 0.1 * 255 = 25.5 gives 26, 0.625 * 255 =
    // 159.4 gives 159, and 0.8 * 255 gives 204.
    const Case cases[] = {
        {"held before the first key", 0.1f, ColorRGBA32(255, 0, 0, 26)},
        // Key time 32768 lies just past 0.5, so the blend falls just short of half.
        {"between the second and third key", 0.625f, ColorRGBA32(127, 127, 255, 159)},
        {"held after the last key", 0.8f, ColorRGBA32(255, 255, 255, 204)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, gradient.Evaluate(c.time)) << c.name;
}

TEST(Gradient, NoColourKeysGivesWhiteWithKeyedAlpha)
{
    Gradient gradient;
    gradient.m_NumColorKeys = 0;
    gradient.m_Keys[0] = ColorRGBA32(10, 20, 30, 0);
    gradient.m_Keys[1] = ColorRGBA32(40, 50, 60, 255);
    // The key colours are ignored when the colour count is 0, while their alpha still blends from
    // 0 to 255 and gives 128 halfway.
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 128), gradient.Evaluate(0.5f));

    gradient.m_NumAlphaKeys = 0;
    EXPECT_EQ(kWhite, gradient.Evaluate(0.5f));
}

TEST(Gradient, KeyCountsAboveEightUseEightKeys)
{
    // Counts come from files; a count past the fixed key arrays must not read
    // beyond them.
    Gradient gradient;
    // The eight keys fill the arrays without overflow: the last has red 7 * 30 = 210, alpha 255 -
    // 210 = 45 and time 7 * 9000 = 63000.
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        gradient.m_Keys[i] = ColorRGBA32(uint8_t(i * 30), 0, 0, uint8_t(255 - i * 30));
        gradient.m_ColorTimes[i] = uint16_t(i * 9000);
        gradient.m_AlphaTimes[i] = uint16_t(i * 9000);
    }
    gradient.m_NumColorKeys = gradient.m_NumAlphaKeys = Gradient::kMaxKeys;
    // Time 1 lies past the last key at 63000, so the result is that key itself, which shows that
    // the eighth key is used.
    const ColorRGBA32 withEight = gradient.Evaluate(1.0f);
    gradient.m_NumColorKeys = gradient.m_NumAlphaKeys = 200;
    EXPECT_EQ(withEight, gradient.Evaluate(1.0f));
    EXPECT_EQ(ColorRGBA32(210, 0, 0, 45), withEight);
}
}
