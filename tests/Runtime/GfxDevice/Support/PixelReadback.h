#pragma once
// Reading back pixels of the current drawable, for either GL ES version.

#include <ostream>

struct Pixel
{
    int r, g, b, a;
    bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
std::ostream& operator<<(std::ostream& os, const Pixel& p);

// RGBA8 at (x, y), y from the bottom.
Pixel ReadPixel(int x, int y);

// The tests clear to dark blue and draw in green or red.
const Pixel kClearPixel = {0, 0, 64, 255};
const Pixel kGreen = {0, 255, 0, 255};
const Pixel kRed = {255, 0, 0, 255};
void ClearToTestColor();
