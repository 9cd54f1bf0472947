/*
 * Compares two version texts number by number from the left until a pair differs or both texts
 * end.
 */
#include "Platform/uikit/VersionCompare.h"

namespace
{
// Reads the next number of a version text; false at its end.
bool NextVersionNumber(const char*& p, long& value)
{
    if (*p < '0' || *p > '9')
        return false;
    value = 0;
    while (*p >= '0' && *p <= '9')
    {
        // Once the value has nine digits, further ones are skipped without being added, so a long
        // run cannot overflow a 32-bit long.
        if (value < 100000000)
            value = value * 10 + (*p - '0');
        ++p;
    }
    if (*p == '.')
        ++p;
    return true;
}
} // namespace

int CompareVersionNumbers(const char* a, const char* b)
{
    if (a == nullptr)
        a = "";
    if (b == nullptr)
        b = "";
    for (;;)
    {
        long x = 0, y = 0;
        bool hasX = NextVersionNumber(a, x);
        bool hasY = NextVersionNumber(b, y);
        if (!hasX && !hasY)
            return 0;
        if (!hasX)
            x = 0;
        if (!hasY)
            y = 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
}
