#pragma once
// A frame's recipe drawn into RGBA pixels. A pixel belongs to a shape when
// its centre does (no anti-aliasing), so flat colours stay exact; each shape
// replaces the pixels it covers, alpha included. The picture starts clear.

#include "SheetRecipe.h"

#include <cstdint>
#include <vector>

struct FramePixels
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // row 0 is the top row

    uint8_t* At(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// index is the frame's place in its sheet, which a number shape stamps.
FramePixels DrawFrame(const FrameRecipe& frame, int index);
