/*
 * Checks that clamping one rectangle to another leaves their intersection, and that a default
 * rectangle is all zero.
 */
#include "Runtime/Math/Rect.h"

#include <gtest/gtest.h>

namespace
{
TEST(Rect, ClampToIntersection)
{
    struct Case
    {
        const char* name;
        Rectf rect, other, expected;
    };
    // In the first case y runs from max(0, -5) = 0 to min(10, 5) = 5. Disjoint input gives size
    // zero, never negative.
    const Case cases[] = {
        {"overlap", Rectf(0, 0, 10, 10), Rectf(5, -5, 10, 10), Rectf(5, 0, 5, 5)},
        {"inside", Rectf(2, 3, 4, 5), Rectf(0, 0, 100, 100), Rectf(2, 3, 4, 5)},
        {"around", Rectf(-10, -10, 100, 100), Rectf(1, 2, 3, 4), Rectf(1, 2, 3, 4)},
        {"disjoint", Rectf(0, 0, 2, 2), Rectf(5, 6, 1, 1), Rectf(5, 6, 0, 0)},
    };
    for (const Case& c : cases)
    {
        Rectf r = c.rect;
        r.Clamp(c.other);
        EXPECT_EQ(c.expected, r) << c.name;
    }
    EXPECT_EQ(Rectf(0, 0, 0, 0), Rectf());
}
}
