/*
 * Checks how PackVersionNumber lays a version string out in 32 bits so that the hex digits read
 * like the version: two for the major number, one each for the next two, one for the release
 * letter, three for the number after it.
 */
#include "Runtime/Core/Utilities/VersionNumber.h"

#include <gtest/gtest.h>

TEST(VersionNumberTest, PackVersionNumber)
{
    // A missing letter packs as f does, as 8, while an unknown one packs as 0.
    struct Case
    {
        const char* text;
        uint32_t expected;
    } cases[] = {
        {"3.5.7f6", 0x03578006u},
        {"", 0},
        {"3.5.7a1", 0x03574001u},
        {"3.5.7A1", 0x03574001u},
        {"3.5.7b2", 0x03576002u},
        {"3.5.7B2", 0x03576002u},
        {"3.5.7d3", 0x03572003u},
        {"3.5.7D3", 0x03572003u},
        {"3.5.7F4", 0x03578004u},
        {"3.5.7r5", 0x03578005u},
        {"3.5.7R5", 0x03578005u},
        {"3.5.7x9", 0x03570009u},
        {"3.5.7f123", 0x03578123u},
        {"3.5.7f1234", 0x03578123u},
        {"3.5.7", 0x03578000u},
        {"3.5", 0x03508000u},
        {"3", 0x03008000u},
        {"12.1.0f1", 0x12108001u},
        // A '9' never starts a second major digit; here it is read as the
        // release letter instead.
        {"19.1", 0x01000000u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PackVersionNumber(c.text), c.expected);
    }
    EXPECT_EQ(PackVersionNumber("3.5.7f6"), 56066054u);
}
