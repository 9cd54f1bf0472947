/*
 * Pins the string hash's treatment of non-ASCII bytes and compares it with a reference loop, then
 * checks the cutoffs of a guarded reciprocal.
 */
#include "Runtime/Math/SafeReciprocal.h"
#include "Runtime/Core/Utilities/BindingStringHash.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST(BindingStringHash, BytesCountAsSigned)
{
    struct Case
    {
        const char* text;
        uint32_t hash;
    };
    // As a signed byte, \xE9 is -23, so "a\xE9" gives 0x610 - 0x17 = 0x5F9. Alone it wraps to
    // 0xFFFFFFE9, and folding the top four bits gives 0x0FFFFF19.
    const Case cases[] = {
        {"", 0u},
        {"abc", 0x6783u},
        {"\xE9", 0x0FFFFF19u},
        {"a\xE9", 0x5F9u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hash, BindingStringHash(c.text)) << "text = " << c.text;
    // On ASCII text it is the plain ELF hash, long enough here that the top
    // four bits fold back in.
    uint32_t h = 0;
    for (const char* p = "m_LocalPosition"; *p != '\0'; ++p)
    {
        h = (h << 4) + uint32_t(*p);
        h = (h ^ ((h & 0xF0000000u) >> 24)) & 0x0FFFFFFFu;
    }
    EXPECT_EQ(h, BindingStringHash("m_LocalPosition"));
}

TEST(SafeReciprocal, GuardsSmallNegativeAndNaN)
{
    struct Case
    {
        float x, expected;
    };
    // The cutoff is inclusive: 0.0001 already gives 0, while 0.0002 gives 5000. Negative values
    // and NaN give 0 too.
    const Case cases[] = {{0.0002f, 5000.0f}, {0.0001f, 0.0f}, {0.0f, 0.0f}, {-2.0f, 0.0f}, {4.0f, 0.25f}, {NAN, 0.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.expected, SafeReciprocal(c.x)) << "x = " << c.x;
}
} // namespace
