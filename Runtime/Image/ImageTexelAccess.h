#pragma once
// Colour access to stored image levels for the pixel operations of textures:
// single texels, rectangles and bilinear samples, read and written with the
// texture's wrap mode (0 repeat, 1 clamp). data points at the level's row 0
// (the bottom row); rows are RowPitchForFormat (width, format) apart.
// Failures log an error and answer white or false.

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Math/Color.h"

#include <cstdint>

class ImageView;

// The coordinate inside [0, size): repeat (0) wraps around, clamp (any other
// value) holds at the edges.
int WrapTexelCoordinate(int coordinate, int size, int wrapMode);

// Alpha8, RGB24, RGBA32, ARGB32, BGRA32 and DXT1/3/5; others are white.
ColorRGBA32 ReadImageTexel(const uint8_t* data, int width, int height, TextureFormat format, int wrapMode, int x, int y);
// At (u * width, v * height), no half-texel offset; the formats of the texel
// read; others are (1, 1, 1, 1).
ColorRGBAf SampleImageBilinear(const uint8_t* data, int width, int height, TextureFormat format, int wrapMode, float u,
                               float v);
// blockWidth x blockHeight colours, row by row from row y; the rectangle
// must lie inside the image.
bool ReadImageBlock(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                    int blockHeight, ColorRGBAf* colors);
// The colours in the same order into ARGB32, RGBA32, RGB24 or Alpha8.
bool WriteImageBlock(uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                     int blockHeight, int arraySize, const ColorRGBAf* colors);
void WriteImageTexel(const ImageView& view, int x, int y, int wrapMode, const ColorRGBAf& color);
