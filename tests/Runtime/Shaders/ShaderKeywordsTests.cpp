/*
 * Checks that keyword names map to stable indices, that enabling an index sets the bit of that
 * number in a 64-bit set, and that cleanup resets both. The index and the set are global state, so
 * the test cleans up before its first lookup and after its last.
 */
#include "Runtime/Shaders/ShaderKeywords.h"

#include <gtest/gtest.h>

TEST(ShaderKeywords, BuiltInKeywordsComeFirstAndTheIndexStopsAtSixtyFour)
{
    CleanupShaderKeywords();
    EXPECT_EQ(0, GetShaderKeyword("SPOT"));
    EXPECT_EQ(7, GetShaderKeyword("SHADOWS_SCREEN"));
    EXPECT_EQ(18, GetShaderKeyword("HDR_LIGHT_PREPASS_ON"));
    EXPECT_EQ(19, GetShaderKeyword("FIRST_NEW"));
    EXPECT_EQ(19, GetShaderKeyword("FIRST_NEW"));
    // Names compare exactly.
    EXPECT_EQ(20, GetShaderKeyword("spot"));
    for (int i = 21; i < kMaxShaderKeywords; ++i)
        EXPECT_EQ(i, GetShaderKeyword("K" + std::to_string(i)));
    // Indices 0 to 63 are taken by now, so a new name gets 64, one past the last bit, and gets it
    // again when repeated.
    EXPECT_EQ(kMaxShaderKeywords, GetShaderKeyword("ONE_TOO_MANY"));
    EXPECT_EQ(kMaxShaderKeywords, GetShaderKeyword("ONE_TOO_MANY"));
    EXPECT_EQ(63, GetShaderKeyword("K63"));

    SetShaderKeywordSet(0);
    EnableShaderKeyword(GetShaderKeyword("K63"));
    EnableShaderKeyword(GetShaderKeyword("SPOT"));
    EXPECT_EQ(((ShaderKeywordSet)1 << 63) | 1u, GetShaderKeywordSet());
    // The sixty-fifth keyword has no bit to switch.
    EnableShaderKeyword(GetShaderKeyword("ONE_TOO_MANY"));
    // A negative index must be ignored too, not used as a shift count.
    EnableShaderKeyword(-1);
    EXPECT_EQ(((ShaderKeywordSet)1 << 63) | 1u, GetShaderKeywordSet());
    DisableShaderKeyword(GetShaderKeyword("ONE_TOO_MANY"));
    DisableShaderKeyword(0);
    EXPECT_EQ((ShaderKeywordSet)1 << 63, GetShaderKeywordSet());

    // Cleanup frees the index: new names count from 19 again.
    CleanupShaderKeywords();
    EXPECT_EQ(0u, GetShaderKeywordSet());
    EXPECT_EQ(19, GetShaderKeyword("K40"));
    CleanupShaderKeywords();
}
