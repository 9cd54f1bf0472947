/*
 * Checks that tag names get consecutive IDs, matched without case, and that unknown IDs yield a
 * placeholder name. The registry is global, so the test clears it first and last.
 */
#include "Runtime/Shaders/ShaderTags.h"

#include <gtest/gtest.h>

TEST(ShaderTags, IDsCountUpInRegistrationOrderWithoutRegardToCase)
{
    ClearShaderTags();
    const char* names[] = {"Queue", "RenderType", "LIGHTMODE", "ForwardBase", "Opaque"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(i, GetShaderTagID(names[i])) << names[i];
    EXPECT_EQ(0, GetShaderTagID("queue"));
    EXPECT_EQ(2, GetShaderTagID("LightMode"));
    // The first registration's text is kept.
    EXPECT_EQ("Queue", GetShaderTagName(0));
    EXPECT_EQ("LIGHTMODE", GetShaderTagName(2));
    EXPECT_EQ("<unknown tag>", GetShaderTagName(5));
    EXPECT_EQ("<unknown tag>", GetShaderTagName(-1));
    // Neither the repeated names nor the failed lookups used up an ID, so the sixth name gets 5.
    EXPECT_EQ(5, GetShaderTagID("Transparent"));

    ClearShaderTags();
    EXPECT_EQ("<unknown tag>", GetShaderTagName(0));
    EXPECT_EQ(0, GetShaderTagID("Opaque"));
    ClearShaderTags();
}
