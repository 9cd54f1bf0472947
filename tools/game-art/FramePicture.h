#pragma once
// A frame's SVG picture, read and drawn by librsvg: measured at its own
// width and height, checked to paint only in colours of the palette, and
// drawn into straight (not premultiplied) RGBA pixels. Edges are smoothed;
// a flat area keeps its exact colour inside.

#include "SheetRecipe.h"

#include <cstdint>
#include <string>
#include <vector>

struct FramePixels
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // row 0 is the top row

    uint8_t* At(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// False, with one line naming the file, when a fill, stroke or stop colour
// is neither none, a url() nor "#rrggbb" of a palette colour.
bool CheckFrameColours(const FrameRecipe& frame, const Palette& palette, std::string* error);

// The picture's width and height in whole pixels, 1 to largest. False, with
// one line, when librsvg cannot read it or its size is not such.
bool MeasureFramePicture(const FrameRecipe& frame, int largest, int* width, int* height, std::string* error);

// The picture drawn at frame.width x frame.height; false, with one line,
// when librsvg fails.
bool DrawFrame(const FrameRecipe& frame, FramePixels* pixels, std::string* error);

// The version of librsvg that draws the pictures, part of a sheet's cache key.
std::string FramePictureLibrary();
