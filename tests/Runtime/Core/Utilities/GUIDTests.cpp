/*
 * Checks the text form of a GUID against fixed words and the version and variant bits of generated
 * ones.
 */
#include "Runtime/Core/Utilities/GUID.h"

#include <gtest/gtest.h>

#include <set>

TEST(GUIDTest, TextWritesEachWordFromItsLowestNibble)
{
    // Each word gives eight digits, lowest nibble first: 0x12345678 prints as 87654321.
    struct Case
    {
        const char* name;
        GUID guid;
        const char* expected;
    } cases[] = {
        {"lowest nibble of word 0", {{0x1, 0, 0, 0}}, "10000000000000000000000000000000"},
        {"last word all ones", {{0, 0, 0, 0xFFFFFFFFu}}, "000000000000000000000000ffffffff"},
        {"nibble order", {{0x12345678u, 0x9ABCDEF0u, 0, 0x0000000Au}}, "876543210fedcba900000000a0000000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GUIDToString(c.guid), c.expected);
    }
}

TEST(GUIDTest, GeneratedGUIDsAreRandomVersion4UUIDs)
{
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i)
    {
        GUID guid = GenerateGUID();
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(guid.data);
        // A version 4 UUID has 4 in the high half of byte 6 and binary 10 atop byte 8.
        EXPECT_EQ(bytes[6] >> 4, 4);
        EXPECT_EQ(bytes[8] >> 6, 2);
        std::string text = GUIDToString(guid);
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos);
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 64u);
}
