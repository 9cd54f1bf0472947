/*
 * Checks string conversion between managed UTF-16 and native UTF-8 in both directions, the GUI
 * text view over a managed string, and the array helpers. Managed-to-native results are compared
 * with the runtime's own converter; native-to-managed ones are checked by length and by converting
 * them back. The tests are plain ones without a fixture and allocate in the current domain, so the
 * runtime must already be running when they start. Null, empty and malformed input is expected to
 * give empty text.
 */
#include "Runtime/Mono/ManagedStrings.h"

#include "Runtime/GUI/TextUtil.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"

#include <gtest/gtest.h>

namespace
{
// The length is passed in UTF-16 units, so a surrogate pair counts as two and no terminator is
// needed.
MonoString* Utf16(const std::u16string& text)
{
    return mono_string_new_utf16(mono_domain_get(), reinterpret_cast<const mono_unichar2*>(text.data()), int(text.size()));
}

// The runtime's own conversion, the reference for both paths.
std::string RuntimeUtf8(MonoString* string)
{
    // Mono allocates this buffer and the caller owns it, so the text is copied before mono_free
    // releases it.
    char* utf8 = mono_string_to_utf8(string);
    std::string result = utf8;
    mono_free(utf8);
    return result;
}

// Unit i is 'a' + i % 26, so Ascii(28) ends in "ab". Changing letters reveal a block copied to the
// wrong place, which a run of one letter would hide.
std::u16string Ascii(size_t length)
{
    std::u16string text;
    for (size_t i = 0; i < length; ++i)
        text += char16_t('a' + i % 26);
    return text;
}

TEST(ManagedStrings, StackAndRuntimeConversionsGiveTheSameUtf8)
{
    struct Case
    {
        const char* name;
        std::u16string text;
    };
    // The rows lie on both sides of two limits, 256 units of length and a unit value of 127. For
    // the 12-unit rows, the first step covers units 0 to 7 and the overlapping last one 4 to 11,
    // so unit 9 is seen only by the last step and unit 3 only by the first.
    const Case cases[] = {
        {"empty", u""},
        {"256 ASCII units: stack path", Ascii(256)},
        {"257 ASCII units: runtime path", Ascii(257)},
        {"unit 127 stays on the stack path", std::u16string(10, char16_t(127))},
        {"unit 128 takes the runtime path", u"ab\u0080cd"},
        {"short non-ASCII", u"caf\u00e9 \u65e5\u672c"},
        {"surrogate pair", u"x\U0001F600y"},
        {"256 units with one non-ASCII", Ascii(255) + u"\u00e9"},
        // Eight units a step, the last step overlapping: lengths around the
        // step and a non-ASCII unit only the overlapping step reads.
        {"7 ASCII units", Ascii(7)},
        {"8 ASCII units", Ascii(8)},
        {"9 ASCII units", Ascii(9)},
        {"15 ASCII units", Ascii(15)},
        {"non-ASCII unit 9 of 12", Ascii(9) + u"\u00e9ab"},
        {"non-ASCII unit 3 of 12", Ascii(3) + u"\u00e9" + Ascii(8)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoString* managed = Utf16(c.text);
        std::string viaHelper;
        ManagedStringToStdString(managed, viaHelper);
        EXPECT_EQ(viaHelper, RuntimeUtf8(managed));
        EXPECT_EQ(ManagedStringToUtf8(managed), viaHelper);
    }
    // ASCII takes one byte a unit, so the longest stack-path string must give exactly 256 bytes,
    // with none lost at the limit.
    EXPECT_EQ(ManagedStringToUtf8(Utf16(Ascii(256))).size(), 256u);
}

TEST(ManagedStrings, NullAndUnconvertibleStringsGiveEmptyText)
{
    // Starts non-empty so that a conversion which left the output untouched would fail.
    std::string output = "left over";
    ManagedStringToStdString(nullptr, output);
    EXPECT_EQ(output, "");
    EXPECT_EQ(ManagedStringToUtf8(nullptr), "");
    // A lone surrogate has no UTF-8 form.
    EXPECT_EQ(ManagedStringToUtf8(Utf16(u"a\xd800" + Ascii(300))), "");
}

// GUI text borrows the managed string's own units; a copy owns its own.
TEST(ManagedStrings, GUITextViewsTheStringsOwnUnits)
{
    MonoString* managed = Utf16(u"h\u00e9llo \u2603");
    // The view points into the managed string, so it is usable only as long as that string is.
    const UTF16String view(managed);
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(mono_string_chars(managed)), view.text);
    // Seven UTF-16 units, though the same text takes 10 bytes in UTF-8.
    EXPECT_EQ(7, view.length);
    EXPECT_FALSE(view.owns);
    // Copying a view allocates: the pointers differ, yet the two compare equal, so equality goes
    // by content.
    const UTF16String copy(view);
    EXPECT_TRUE(copy.owns);
    EXPECT_NE(view.text, copy.text);
    EXPECT_TRUE(copy == view);

    // The cast gives both list elements one type. An empty managed string must look just like a
    // null one, with null text and not a pointer to its zero units.
    for (MonoString* none : {static_cast<MonoString*>(nullptr), Utf16(u"")})
    {
        const UTF16String empty(none);
        EXPECT_EQ(nullptr, empty.text);
        EXPECT_EQ(0, empty.length);
        EXPECT_FALSE(empty.owns);
    }
}

TEST(ManagedStrings, NewStringsAreNeverNull)
{
    struct Case
    {
        const char* name;
        const char* utf8;
        int expectedLength;
        const char* expectedText;
    };
    // Lengths are in UTF-16 units: the 9 bytes of the third row make 6. One malformed sequence
    // empties the whole string, so "ab" followed by a cut-off sequence gives length 0, not 2.
    const Case cases[] = {
        {"ASCII", "hello", 5, "hello"},
        {"every ASCII byte from 1 to 127", nullptr, 127, nullptr},
        {"two-byte and three-byte sequences", "caf\xc3\xa9 \xe6\x97\xa5", 6, "caf\xc3\xa9 \xe6\x97\xa5"},
        {"ASCII, then a two-byte sequence", "ab\xc3\xa9", 3, "ab\xc3\xa9"},
        {"empty", "", 0, ""},
        {"truncated sequence", "ab\xc3", 0, ""},
        {"ASCII, then a stray continuation byte", "abc\x80", 0, ""},
        {"stray continuation byte", "\x80xyz", 0, ""},
        {"overlong encoding", "\xc0\xaf", 0, ""},
        {"null text", nullptr, 0, ""},
    };
    std::string everyAscii;
    // Starts at 1 because a zero byte would end the C string.
    for (int c = 1; c < 128; ++c)
        everyAscii += char(c);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The expected length 127 marks the row whose text is built above; its null pointers are
        // never read.
        const bool allAscii = c.expectedLength == 127;
        MonoString* string = NewManagedString(allAscii ? everyAscii.c_str() : c.utf8);
        ASSERT_NE(string, nullptr);
        EXPECT_EQ(mono_string_length(string), c.expectedLength);
        EXPECT_EQ(ManagedStringToUtf8(string), allAscii ? everyAscii : std::string(c.expectedText));
    }
    EXPECT_EQ(ManagedStringToUtf8(ManagedStringFromStdString("caf\xc3\xa9")), "caf\xc3\xa9");
    EXPECT_EQ(ManagedStringToUtf8(ManagedStringFromCString("plain")), "plain");
}

TEST(ManagedStrings, FromBytesStopsAtTheFirstNul)
{
    const char bytes[] = {'a', 'b', 'c', 'd'};
    // The array has no terminator, so the count alone ends the read and 'd' must not appear.
    EXPECT_EQ(ManagedStringToUtf8(NewManagedStringFromBytes(bytes, 3)), "abc");
    const char withNul[] = {'a', '\0', 'c'};
    EXPECT_EQ(ManagedStringToUtf8(NewManagedStringFromBytes(withNul, 3)), "a");
    EXPECT_EQ(mono_string_length(NewManagedStringFromBytes(nullptr, 0)), 0);
}

TEST(ManagedStrings, StringArraysKeepOrderAndLength)
{
    vector_labeled<std::string> strings;
    strings.push_back("one");
    // An empty element in the middle must keep its place, not be dropped or end the array.
    strings.push_back("");
    strings.push_back("\xe2\x82\xac");
    MonoArray* array = NewManagedStringArray(strings);
    ASSERT_EQ(GetMonoArrayLength(array), 3u);
    for (size_t i = 0; i < strings.size(); ++i)
        EXPECT_EQ(ManagedStringToUtf8(mono_array_get(array, MonoString*, i)), strings[i]);
    EXPECT_EQ(GetMonoArrayLength(NewManagedStringArray(vector_labeled<std::string>())), 0u);
}

TEST(ManagedArrays, LengthsRanksAndBooleans)
{
    EXPECT_EQ(GetMonoArrayLengthSafe(nullptr), 0u);
    // For arrays of higher rank the length is the total over all dimensions: 3 * 4 = 12 here, 2 *
    // 3 * 4 = 24 for the cube.
    MonoArray* grid = NewManagedArray2D(mono_get_int32_class(), 3, 4);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(mono_class_get_rank(mono_object_get_class(reinterpret_cast<MonoObject*>(grid))), 2);
    EXPECT_EQ(GetMonoArrayLength(grid), 12u);
    MonoArray* cube = NewManagedArray3D(mono_get_single_class(), 2, 3, 4);
    EXPECT_EQ(mono_class_get_rank(mono_object_get_class(reinterpret_cast<MonoObject*>(cube))), 3);
    EXPECT_EQ(GetMonoArrayLength(cube), 24u);

    // 2 rather than 1, to show that a non-zero byte other than 1 also counts as true.
    MonoBoolean yes = 2, no = 0;
    int one = 1;
    EXPECT_TRUE(UnboxBoolean(mono_value_box(mono_domain_get(), mono_get_boolean_class(), &yes)));
    EXPECT_FALSE(UnboxBoolean(mono_value_box(mono_domain_get(), mono_get_boolean_class(), &no)));
    // A boxed int of 1 gives false: the box must hold a boolean, and numbers are not converted.
    EXPECT_FALSE(UnboxBoolean(mono_value_box(mono_domain_get(), mono_get_int32_class(), &one)));
    EXPECT_FALSE(UnboxBoolean(nullptr));
}
} // namespace
