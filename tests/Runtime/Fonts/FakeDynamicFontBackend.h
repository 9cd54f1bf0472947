#pragma once
// A dynamic-font backend for the atlas tests, linked in place of the null
// one: it has every character and renders each as a fixed bitmap whose
// texel (x, y) holds 1 + x + 16 y (wrapping at 256) and whose rows may be
// padded to a wider pitch.

#include <cstdint>
#include <map>

struct FakeGlyph
{
    int width;
    int height;
    int pitch;
};

// Characters without an entry render as 4 x 4.
std::map<uint16_t, FakeGlyph>& FakeGlyphs();
int& FakeLoadCount();
inline uint8_t FakeTexel(int x, int y)
{
    return uint8_t(1 + x + 16 * y);
}
