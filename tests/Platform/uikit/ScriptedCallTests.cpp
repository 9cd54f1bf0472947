/*
 * Checks how one line of text becomes a ScriptedCall: a name qualified with "::", then arguments
 * set apart by spaces or tabs, each of a kind told by how it is written. The first two tests call
 * the parser directly, one with accepted forms and one with near misses that must fail and give an
 * error text. The last goes through ScriptedInputFile, where a good call becomes an event of its
 * frame and a bad one is logged and dropped.
 */
#include "Platform/uikit/ScriptedCall.h"
#include "Platform/uikit/ScriptedInputFile.h"

#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
typedef ScriptedCallArgument Argument;

TEST(ScriptedCallTest, ReadsEveryArgumentForm)
{
    ScriptedCall call;
    std::string error;
    ASSERT_TRUE(ParseScriptedCall(" Handheld::INTERNAL_CALL_PlayFullScreenMovie \"a \\\"b\\\" \\\\ c\"  (0,0.5,-1,1e2)\t"
                                  "2 -3.5 null [\"x,y\",\"\"] [] @12 \"\"",
                                  &call, &error))
        << error;
    EXPECT_EQ("Handheld::INTERNAL_CALL_PlayFullScreenMovie", call.name);
    ASSERT_EQ(9u, call.arguments.size());
    EXPECT_EQ(Argument::kText, call.arguments[0].kind);
    EXPECT_EQ("a \"b\" \\ c", call.arguments[0].text);
    EXPECT_EQ(Argument::kStruct, call.arguments[1].kind);
    EXPECT_EQ((std::vector<double>{0, 0.5, -1, 100}), call.arguments[1].numbers);
    EXPECT_EQ(Argument::kNumber, call.arguments[2].kind);
    // Both 2 and -3.5 are held as doubles, so this flag is what tells a whole number from a
    // fraction.
    EXPECT_TRUE(call.arguments[2].integer);
    EXPECT_EQ(2.0, call.arguments[2].number);
    EXPECT_FALSE(call.arguments[3].integer);
    EXPECT_EQ(-3.5, call.arguments[3].number);
    EXPECT_EQ(Argument::kNull, call.arguments[4].kind);
    EXPECT_EQ(Argument::kTextList, call.arguments[5].kind);
    EXPECT_EQ((std::vector<std::string>{"x,y", ""}), call.arguments[5].texts);
    EXPECT_TRUE(call.arguments[6].texts.empty());
    EXPECT_EQ(Argument::kObject, call.arguments[7].kind);
    EXPECT_EQ(12.0, call.arguments[7].number);
    EXPECT_EQ("", call.arguments[8].text);

    // The call still holds the nine arguments from above, so this also checks that parsing
    // replaces old contents instead of adding to them.
    ASSERT_TRUE(ParseScriptedCall("iPhone::get_generation", &call, &error));
    EXPECT_TRUE(call.arguments.empty());
}

TEST(ScriptedCallTest, RefusesWhatIsNoArgumentForm)
{
    // Most are one step away from a valid form: a blank inside a struct or between list items,
    // text with a letter right after its closing quote, @0 where @12 is accepted, NULL where null
    // is accepted. 1e999 has the shape of a number but is beyond the range of a double.
    const char* bad[] = {
        "",
        "get_generation",
        "::get_generation",
        "A::b \"unclosed",
        "A::b \"bad \\n escape\"",
        "A::b \"x\"y",
        "A::b (0,,1)",
        "A::b (0, 1)",
        "A::b (0,1",
        "A::b [\"a\" ,\"b\"]",
        "A::b [a]",
        "A::b [\"a\"",
        "A::b @0",
        "A::b @x",
        "A::b @",
        "A::b nan",
        "A::b 1e999",
        "A::b NULL",
        "A::b true",
    };
    for (const char* text : bad)
    {
        SCOPED_TRACE(text);
        ScriptedCall call;
        std::string error;
        EXPECT_FALSE(ParseScriptedCall(text, &call, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(ScriptedCallTest, FileKeepsCallsInTheirFrameAndSkipsBadOnes)
{
    LogCapture log;
    ScriptedInputFile file;
    file.Parse("frame 3\n"
               "call GUIUtility::set_systemCopyBuffer \"two  spaces\"\n"
               "call GUIUtility::set_systemCopyBuffer \"open\n"
               "call iPhone::get_generation\n",
               "calls.txt");
    ASSERT_EQ(1u, log.Count());
    EXPECT_TRUE(log.Contains("calls.txt:3:"));
    const ScriptedInputEvents& events = file.GetFrameEvents(3);
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(ScriptedInputEvent::kCall, events[0].kind);
    EXPECT_EQ("two  spaces", events[0].call.arguments[0].text);
    EXPECT_EQ("calls.txt:2", events[0].call.where);
    EXPECT_EQ("iPhone::get_generation", events[1].call.name);
}
} // namespace
