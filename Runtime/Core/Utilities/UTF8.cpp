/*
 * Decodes UTF-8 one code point at a time, refusing ill-formed input. The check and the UTF-16
 * conversion walk their bytes through the same decoder, so both accept exactly the same texts, the
 * empty one included. The decoder moves the caller's pointer forward and returns -1 on failure, at
 * which both callers stop.
 */
#include "Runtime/Core/Utilities/UTF8.h"

namespace
{
// The code point the sequence at p starts, p moved past it; -1 for an
// ill-formed sequence (overlong forms, surrogates, code points past
// U+10FFFF, a cut or broken continuation).
long DecodeCodePoint(const unsigned char*& p, const unsigned char* end)
{
    const unsigned lead = *p++;
    if (lead < 0x80)
        return long(lead);
    int continuation;
    unsigned codePoint;
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so they fall through to the failure,
    // as do stray continuation bytes.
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
        return -1;
    }
    // Must precede the loop, which reads p[i] without looking at end.
    if (end - p < continuation)
        return -1;
    for (int i = 0; i < continuation; ++i)
    {
        if ((p[i] & 0xC0) != 0x80)
            return -1;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        codePoint = (codePoint << 6) | (p[i] & 0x3F);
    }
    p += continuation;
    if ((continuation == 2 && codePoint < 0x800) || (continuation == 3 && codePoint < 0x10000) ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
        return -1;
    return long(codePoint);
}
} // namespace

bool IsValidUTF8(const char* bytes, size_t length)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* end = p + length;
    while (p < end)
        if (DecodeCodePoint(p, end) < 0)
            return false;
    return true;
}

bool ConvertUTF8toUTF16(const std::string& text, std::vector<uint16_t>& out)
{
    // One unit per byte is the upper bound; the final resize trims the rest.
    out.resize(text.size());
    size_t count = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end)
    {
        const long codePoint = DecodeCodePoint(p, end);
        if (codePoint < 0)
        {
            out.clear();
            return false;
        }
        // U+1F600 leaves 0xF600 after the subtraction, giving the pair 0xD83D, 0xDE00.
        if (codePoint >= 0x10000)
        {
            // Four bytes in, two units out: the room suffices.
            out[count++] = uint16_t(0xD800 + ((codePoint - 0x10000) >> 10));
            out[count++] = uint16_t(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        }
        else
        {
            out[count++] = uint16_t(codePoint);
        }
    }
    out.resize(count);
    return true;
}
