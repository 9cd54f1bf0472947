/*
 * Runs a table of well-formed and malformed byte sequences through the UTF-8 check and both
 * directions of the string bridge, which must agree: valid text passes unchanged, and a malformed
 * sequence turns the whole string into an empty one.
 */
#include "Platform/uikit/NSString.h"
#include "Runtime/Core/Utilities/UTF8.h"

#include <gtest/gtest.h>

namespace
{
TEST(NSStringTest, OnlyValidUTF8SurvivesTheBridge)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"ascii", "hello", true},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"largest code point", "\xF4\x8F\xBF\xBF", true},
        {"lone continuation", "a\x80", false},
        {"cut short", "\xE2\x82", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.valid, IsValidUTF8(c.bytes.data(), c.bytes.size()));
        // No good prefix is kept: "a" followed by a stray continuation byte gives nothing, not
        // "a".
        EXPECT_EQ(c.valid ? c.bytes : std::string(), NSStringFromUTF8(c.bytes.c_str()));
        EXPECT_EQ(c.valid ? c.bytes : std::string(), StringFromNSString(c.bytes.c_str()));
    }
    EXPECT_EQ("", NSStringFromUTF8(static_cast<const char*>(nullptr)));
    EXPECT_EQ("", StringFromNSString(nullptr));
    // The std::string overload goes by length, so a zero byte inside the text survives.
    EXPECT_EQ(std::string("a\0b", 3), NSStringFromUTF8(std::string("a\0b", 3)));
}
} // namespace
