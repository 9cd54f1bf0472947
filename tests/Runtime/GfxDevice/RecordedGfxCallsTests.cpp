/*
 * Checks that recorded calls turn into the right text, first on RecordedGfxCalls alone and then
 * through RecordingGfxDevice. Add takes a name and values of mixed types, and Texts gives each
 * call as a name and one string of arguments. The text is made when it is read, so the tests look
 * at what could go wrong in between: a source array that changes, reads between additions, and a
 * Clear followed by new calls.
 */
#include "Runtime/GfxDevice/RecordedGfxCalls.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// The text of a value read later is what formatting it when it came in gave.
TEST(RecordedGfxCalls, ValuesReadAsTheirFormattedText)
{
    // The ends of the range show a value that is stored or read with the wrong sign or width: the
    // lowest int has to come back with its minus sign.
    const int32_t ints[] = {0, -1, 7, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    // 0x80000000 and the maximum have the top bit set, so they would come out negative if read as
    // signed.
    const uint32_t unsignedInts[] = {0u, 1u, 0x80000000u, std::numeric_limits<uint32_t>::max()};
    // The values cover the different forms of %g: 100000 stays plain while 1e6 becomes "1e+06",
    // and -0 keeps its sign. 1e-40 is below the smallest normal float, and infinity and NaN have
    // texts of their own.
    const float floats[] = {0.0f,
                            -0.0f,
                            0.1f,
                            1.0f / 3.0f,
                            -2.5f,
                            1e-7f,
                            123456789.0f,
                            1.5e38f,
                            1e-40f,
                            100000.0f,
                            1e6f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::nanf("")};
    RecordedGfxCalls calls;
    std::vector<std::string> expected;
    for (int32_t value : ints)
    {
        calls.Add("Int", value);
        expected.push_back(FormatString("%d", value));
    }
    for (uint32_t value : unsignedInts)
    {
        calls.Add("Unsigned", value);
        expected.push_back(FormatString("%u", value));
    }
    for (float value : floats)
    {
        calls.Add("Float", value);
        expected.push_back(FormatString("%g", value));
    }
    const std::vector<RecordedGfxCall>& texts = calls.Texts();
    // Stops the test here on a mismatch, as the loop below uses the same index for both lists.
    ASSERT_EQ(expected.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(expected[i], texts[i].arguments) << texts[i].name << " " << i;
}

TEST(RecordedGfxCalls, ACallJoinsItsValuesWithSpaces)
{
    // An array adds its elements to the same list as the single values. Clear therefore reads "7
    // 0.1 0.2 0.3 1 1 0": the mask, four colour values, the depth and the stencil.
    float color[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    Matrix4x4f matrix;
    matrix.SetIdentity();
    // Element 12 of the identity is changed so that the order of the sixteen values can be seen in
    // the text.
    matrix.m_Data[12] = -4.5f;
    RecordedGfxCalls calls;
    calls.Add("Clear", 7u, RecordedFloats<4>{color}, 1.0f, 0);
    calls.Add("SetWorldMatrix", RecordedFloats<16>{matrix.m_Data});
    calls.Add("Draw", std::string("a renderer"));
    // Text can come as a std::string, a char pointer or a literal, and may be mixed with numbers
    // in one call.
    const char* name = "cube";
    calls.Add("Draw", name, "and", 2);
    // A call without values still makes an entry, with an empty argument string.
    calls.Add("EndFrame");
    calls.Add("SetLight", 2, -1, RecordedFloats<4>{color});
    color[0] = 9.0f; // the values were taken when recorded

    const std::vector<RecordedGfxCall>& texts = calls.Texts();
    ASSERT_EQ(6u, texts.size());
    EXPECT_EQ("Clear", texts[0].name);
    EXPECT_EQ("7 0.1 0.2 0.3 1 1 0", texts[0].arguments);
    EXPECT_EQ("1 0 0 0 0 1 0 0 0 0 1 0 -4.5 0 0 1", texts[1].arguments);
    EXPECT_EQ("a renderer", texts[2].arguments);
    EXPECT_EQ("cube and 2", texts[3].arguments);
    EXPECT_EQ("EndFrame", texts[4].name);
    EXPECT_EQ("", texts[4].arguments);
    EXPECT_EQ("2 -1 0.1 0.2 0.3 1", texts[5].arguments);
}

// Reading formats only what came since the last read; clearing starts over.
TEST(RecordedGfxCalls, ReadsCatchUpAndClearStartsOver)
{
    RecordedGfxCalls calls;
    calls.Add("ImmediateVertex", 1.0f, 2.0f, 3.0f);
    calls.Add("Draw", std::string("first"));
    ASSERT_EQ(2u, calls.Texts().size());

    // These calls come after a read. The two already formatted must stay as they are, and "second"
    // must not be mixed up with "first".
    calls.Add("ImmediateColor", 1.0f, 0.5f, 0.0f, 1.0f);
    calls.Add("Draw", std::string("second"));
    calls.Add("ImmediateVertex", 4.0f, 5.0f, 6.0f);
    const std::vector<RecordedGfxCall>& texts = calls.Texts();
    ASSERT_EQ(5u, texts.size());
    EXPECT_EQ("1 2 3", texts[0].arguments);
    EXPECT_EQ("first", texts[1].arguments);
    EXPECT_EQ("1 0.5 0 1", texts[2].arguments);
    EXPECT_EQ("second", texts[3].arguments);
    EXPECT_EQ("4 5 6", texts[4].arguments);
    EXPECT_EQ(2, calls.Count("ImmediateVertex"));
    // Count compares whole names, so the common beginning of ImmediateVertex and ImmediateColor
    // matches neither.
    EXPECT_EQ(0, calls.Count("Immediate"));
    EXPECT_EQ("ImmediateVertex\nDraw\nImmediateColor\nDraw\nImmediateVertex\n", calls.Names());

    calls.Clear();
    EXPECT_EQ(0u, calls.Size());
    EXPECT_TRUE(calls.Texts().empty());
    EXPECT_EQ("", calls.Names());
    // A string recorded after the clear must read as itself and not as one from before it.
    calls.Add("Draw", std::string("after"));
    calls.Add("SetViewport", 0, 0, 480, 320);
    ASSERT_EQ(2u, calls.Texts().size());
    EXPECT_EQ("after", calls.Texts()[0].arguments);
    EXPECT_EQ("0 0 480 320", calls.Texts()[1].arguments);
}

// What the device's operations read as, value kinds and order included.
TEST(RecordedGfxCalls, TheDeviceRecordsItsOperationsAsText)
{
    RecordingGfxDevice device;
    const float ambient[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device.Clear(7u, ambient, 1.0f, 0);
    // Four arrays of four and one float make 17 values in the order of the parameters.
    device.SetMaterial(ambient, black, ambient, black, 0.125f);
    device.BeginFrame(true);
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateTexCoord(1, 0.5f, -0.5f, 0.0f);
    device.ImmediateEnd();
    // Enums are recorded as their integer values and a bool as 0 or 1, so renumbering one of these
    // enums changes the expected text.
    device.SetTextureParams(3, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, -1, false);
    // Null programs read as 0. Three arguments go in but two values are expected, so the third
    // one, the program values, is not part of the text.
    device.SetShaders(nullptr, nullptr, nullptr);

    const std::vector<RecordedGfxCall>& calls = device.GetCalls();
    const std::vector<RecordedGfxCall> expected = {
        {"Clear", "7 0.25 0.5 0.75 1 1 0"},
        {"SetMaterial", "0.25 0.5 0.75 1 0 0 0 0 0.25 0.5 0.75 1 0 0 0 0 0.125"},
        {"BeginFrame", "1"},
        {"ImmediateBegin", "2"},
        {"ImmediateTexCoord", "1 0.5 -0.5 0"},
        {"ImmediateEnd", ""},
        {"SetTextureParams", "3 2 1 1 -1 0"},
        {"SetShaders", "0 0"},
    };
    ASSERT_EQ(expected.size(), calls.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(expected[i].name, calls[i].name);
        EXPECT_EQ(expected[i].arguments, calls[i].arguments) << expected[i].name;
    }
    EXPECT_EQ(1, device.CountCalls("SetMaterial"));
}
} // namespace
