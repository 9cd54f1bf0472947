#pragma once
// A sheet's frames packed into a power-of-two atlas, and the same atlas at
// half size for the lowest quality tier. Frames sit on shelves from the
// bottom-left corner, tallest first, kAtlasPadding clear texels around each
// (also from the atlas edges), at even texels so that halving keeps every
// frame apart. Rectangles are in texels from the atlas's bottom-left corner,
// as texture coordinates run.

#include "SheetRecipe.h"

#include <cstdint>
#include <string>
#include <vector>

const int kAtlasPadding = 2;
const int kLargestAtlas = 4096;

struct AtlasRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct AtlasPicture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // row 0 is the bottom row
};

struct SheetAtlas
{
    AtlasPicture full;
    AtlasPicture half;
    std::vector<AtlasRect> rects;     // per frame, in the sheet's order
    std::vector<AtlasRect> halfRects; // the same frames in the half-size atlas
};

// False, with one line in *error, when the frames do not fit the largest atlas
// or a picture cannot be drawn.
bool BuildSheetAtlas(const SheetRecipe& sheet, SheetAtlas* atlas, std::string* error);

// <out>/<sheet>.png, <sheet>.half.png and <sheet>.frames.json (the frame
// table the content expander reads). False, with one line, when a file
// cannot be written.
bool WriteSheetAtlas(const SheetRecipe& sheet, const SheetAtlas& atlas, const std::string& outDir, std::string* error);
