#pragma once
// PNG and JPEG files made in memory for the decoding tests, through libpng's
// and libjpeg's writers: a generator of our own for every kind of file the
// loaders must take.

#include <cstdint>
#include <vector>

struct PngFileSpec
{
    int width = 0;
    int height = 0;
    int colorType = 0; // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    double gamma = 0.0; // a gAMA chunk when above 0
    // Palette images: red, green, blue per entry; tRNS: one alpha per entry
    // (palette) or the grey or RGB sample that is transparent.
    std::vector<uint8_t> palette;
    std::vector<uint8_t> transparency;
    std::vector<uint16_t> transparentColor;
};

// samples: every sample of every pixel, top row first, at the bit depth.
std::vector<uint8_t> WritePngFile(const PngFileSpec& spec, const std::vector<uint16_t>& samples);

// components 1 (grey), 3 (RGB) or 4 (CMYK); samples top row first.
std::vector<uint8_t> WriteJpegFile(int width, int height, int components, const std::vector<uint8_t>& samples,
                                   int quality = 95);

// A PNG whose header declares width x height RGBA at 8 bits but whose image
// data is one tiny zlib stream: 69 bytes whatever the size it claims.
std::vector<uint8_t> WriteHollowPngFile(uint32_t width, uint32_t height);

// A JPEG file of width x height whose frame header is rewritten to declare
// declaredWidth x declaredHeight; the coded data stays that of the small one.
std::vector<uint8_t> WriteJpegFileDeclaring(int width, int height, uint16_t declaredWidth, uint16_t declaredHeight);
