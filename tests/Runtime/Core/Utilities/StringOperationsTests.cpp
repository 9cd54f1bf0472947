/*
 * Checks the string helpers: case conversion, comparison, formatting, number parsing, replacing
 * and splitting. The tables concentrate on the edges, such as empty input, text cut at a limit,
 * and parsing that stops early.
 */
#include "Runtime/Core/Utilities/StringOperations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(StringOperationsTest, CaseFunctionsTouchOnlyAsciiLetters)
{
    // The characters @ [ ` { sit directly beside the letter ranges in ASCII, so an off-by-one
    // range test would change them. The byte above 127 must stay as well.
    EXPECT_EQ(ToLower(std::string("AbZ@[`{\xC4")), std::string("abz@[`{\xC4"));
    EXPECT_EQ(ToUpper(std::string("abz@[`{\xE4")), std::string("ABZ@[`{\xE4"));
    EXPECT_EQ(StrICmp("Hello", "hELLO"), 0);
    EXPECT_LT(StrICmp("abc", "ABD"), 0);
    EXPECT_GT(StrICmp("abcd", "ABC"), 0);
    // The result is the difference of the lowercased letters, 1. Comparing the raw characters
    // would give a negative number, as B comes before a in ASCII.
    EXPECT_EQ(StrICmp("B", "a"), 'b' - 'a');
    EXPECT_TRUE(StartsWith("Assets/x", "Assets"));
    EXPECT_FALSE(StartsWith(std::string("Ass"), std::string("Assets")));
    EXPECT_TRUE(StartsWith(std::string("abc"), std::string()));
}

TEST(StringOperationsTest, FormatStringIsCutAtItsLimit)
{
    EXPECT_EQ(FormatString("%d-%s", 42, "x"), "42-x");
    std::string big(20000, 'q');
    std::string formatted = FormatString("%s", big.c_str());
    // Longer output is cut, not refused: the first 10239 of the 20000 characters remain.
    EXPECT_EQ(formatted.size(), 10239u);
    EXPECT_EQ(formatted, big.substr(0, 10239));
    EXPECT_EQ(std::string(FormatMemoryReportString("%s", big.c_str()).c_str()), big.substr(0, 10239));
}

TEST(StringOperationsTest, IntegerConversions)
{
    // Written as a subtraction because 2147483648 does not fit in an int.
    EXPECT_EQ(IntToString(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(StringToInt("  -17abc"), -17);
    // Text without digits gives 0, which the caller cannot tell from a real zero.
    EXPECT_EQ(StringToInt("x"), 0);
}

TEST(StringOperationsTest, ParseSimpleFloat)
{
    // Exponents are not read, so 1e5 stops after the 1. A lone sign counts as consumed, so a count
    // above zero does not prove that a number was found.
    struct Case
    {
        const char* text;
        float value;
        int consumed;
    } cases[] = {
        {"-2.5x", -2.5f, 4},
        {"+3", 3.0f, 2},
        {"12.", 12.0f, 3},
        {".25", 0.25f, 3},
        {"1e5", 1.0f, 1},
        {"abc", 0.0f, 0},
        {"-", 0.0f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // No row expects -1, so a match shows that the function set the count.
        int consumed = -1;
        EXPECT_FLOAT_EQ(ParseSimpleFloat(c.text, &consumed), c.value);
        EXPECT_EQ(consumed, c.consumed);
    }
    EXPECT_FLOAT_EQ(ParseSimpleFloat("7.5"), 7.5f);
}

TEST(StringOperationsTest, ReplaceAllNeverRescansInsertedText)
{
    // The search resumes behind the inserted text: aaaa has two matches and becomes aa, not a.
    // Rescanning would never finish for a -> aa. Starting at 2 skips the dot at index 1, and an
    // empty search string changes nothing.
    struct Case
    {
        const char* text;
        const char* find;
        const char* replacement;
        size_t start;
        const char* expected;
    } cases[] = {
        {"aaaa", "aa", "a", 0, "aa"},
        {"abab", "a", "aa", 0, "aabaab"},
        {"xyx", "", "z", 0, "xyx"},
        {"a.b.c", ".", "/", 2, "a.b/c"},
        {"none", "q", "r", 0, "none"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        ReplaceAll(text, c.find, c.replacement, c.start);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(StringOperationsTest, SplitStringOmitsEmptyPieces)
{
    // Separators at the start, at the end or in a row give no empty pieces, so text made only of
    // them gives an empty result.
    struct Case
    {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {",,a,,b,", {"a", "b"}},
        {"", {}},
        {",,,", {}},
        {"single", {"single"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        vector_labeled<std::string> pieces = SplitString(std::string(c.text), ',');
        EXPECT_EQ(std::vector<std::string>(pieces.begin(), pieces.end()), c.pieces);
    }
    // Only the given length is looked at.
    vector_labeled<std::string> pieces = SplitString("ab,cd,ef", 4, ',');
    EXPECT_EQ(std::vector<std::string>(pieces.begin(), pieces.end()), (std::vector<std::string>{"ab", "c"}));
    EXPECT_EQ(ConcatStrings("ab", "cd"), "abcd");
}
