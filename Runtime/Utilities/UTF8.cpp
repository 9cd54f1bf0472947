/*
 * Validates in one forward pass: the lead byte gives the sequence's length and top bits, each
 * continuation byte adds six bits, and the finished code point is checked against its range. Empty
 * input is valid.
 */
#include "Runtime/Utilities/UTF8.h"

bool IsValidUTF8(const char* bytes, size_t length)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* end = p + length;
    while (p < end)
    {
        const unsigned lead = *p++;
        if (lead < 0x80)
            continue;
        int continuation;
        unsigned codePoint;
        // C0 and C1 could only begin overlong forms, so two-byte sequences need no minimum check
        // below.
        if (lead >= 0xC2 && lead <= 0xDF)
        {
            continuation = 1;
            codePoint = lead & 0x1F;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            continuation = 2;
            codePoint = lead & 0x0F;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            continuation = 3;
            codePoint = lead & 0x07;
        }
        else
        {
            return false;
        }
        if (end - p < continuation)
            return false;
        for (int i = 0; i < continuation; ++i)
        {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            // E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
            codePoint = (codePoint << 6) | (p[i] & 0x3F);
        }
        p += continuation;
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((continuation == 2 && codePoint < 0x800) || (continuation == 3 && codePoint < 0x10000) ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
            return false;
    }
    return true;
}
