/*
 * Checks that ShaderErrors keeps its entries sorted and without duplicates, and that it tells
 * warnings from errors.
 */
#include "Runtime/GfxDevice/ShaderErrors.h"

#include <gtest/gtest.h>

TEST(ShaderErrors, EntriesAreAnOrderedSetByLineThenText)
{
    ShaderErrors errors;
    errors.AddShaderError("b", 3, false);
    errors.AddShaderError("a", 3, true);
    errors.AddShaderError("z", -1, false);
    errors.AddShaderError("c", 1, false);
    // Same line and text: not added again, whatever its kind.
    errors.AddShaderError("a", 3, false);
    errors.AddShaderError("c", 1, false);
    errors.AddShaderError("in file", "Other.cginc", 2, false);

    const char* expected[] = {"z", "c", "in file", "a", "b"};
    ASSERT_EQ(5u, errors.GetEntries().size());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], errors.GetEntries()[i].message);
    // The first "a" was a warning and stays one, as the later error with the same line and text is
    // dropped.
    EXPECT_TRUE(errors.GetEntries()[3].warning);
    EXPECT_EQ("Other.cginc", errors.GetEntries()[2].file);
    EXPECT_EQ("", errors.GetEntries()[0].file);
}

TEST(ShaderErrors, OnlyErrorsCountAsErrors)
{
    ShaderErrors errors;
    EXPECT_FALSE(errors.HasErrors());
    errors.AddShaderError("careful", 4, true);
    EXPECT_FALSE(errors.HasErrors());
    EXPECT_TRUE(errors.HasErrorsOrWarnings());
    errors.AddShaderError("broken", 5, false);
    EXPECT_TRUE(errors.HasErrors());
    errors.Clear();
    EXPECT_FALSE(errors.HasErrorsOrWarnings());
}
