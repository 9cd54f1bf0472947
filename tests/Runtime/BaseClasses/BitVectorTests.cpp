/*
 * Checks BitVector's storage at its edges: no words without bits, a partly used word counted
 * whole, and bits that survive growing and shrinking.
 */
#include "Runtime/BaseClasses/BitVector.h"

#include <gtest/gtest.h>

namespace
{
TEST(BitVector, EmptyVectorOwnsNoWords)
{
    BitVector empty;
    EXPECT_EQ(0u, empty.size());
    EXPECT_EQ(0u, empty.wordCount());
    EXPECT_EQ(nullptr, empty.words());
    BitVector zero(0, true);
    EXPECT_EQ(nullptr, zero.words());
}

TEST(BitVector, WordCountRoundsUpToWholeWords)
{
    struct Case
    {
        uint32_t bits;
        uint32_t words;
    };
    // 221 * 221 is 48841 bits: 1526 words hold 48832, and the last 9 need one more.
    for (const Case& c : {Case{1, 1}, Case{32, 1}, Case{33, 2}, Case{221 * 221, 1527}})
        EXPECT_EQ(c.words, BitVector(c.bits).wordCount()) << c.bits;
}

TEST(BitVector, ResizeKeepsExistingBitsAndFillsNewOnes)
{
    BitVector bits(40, false);
    bits.set(0);
    bits.set(35);
    bits.set(39, true);
    // Bits 40 to 63 lie in a word the vector already had, so growing must fill the rest of that
    // word too.
    bits.resize(70, true);
    EXPECT_TRUE(bits.test(0));
    EXPECT_FALSE(bits.test(1));
    EXPECT_FALSE(bits.test(34));
    EXPECT_TRUE(bits.test(35));
    EXPECT_TRUE(bits.test(39));
    for (uint32_t i = 40; i < 70; ++i)
        EXPECT_TRUE(bits.test(i)) << i;

    bits.resize(36, false);
    EXPECT_TRUE(bits.test(35));
    EXPECT_FALSE(bits.test(34));
    bits.clear(35);
    EXPECT_FALSE(bits.test(35));
    bits.resize(0);
    EXPECT_EQ(nullptr, bits.words());
}
} // namespace
