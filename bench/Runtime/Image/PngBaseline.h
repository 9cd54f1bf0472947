#pragma once
// The baseline the image benchmarks hold the engine to: libpng's simplified
// API reading a PNG file in memory into RGBA bytes.

#include <png.h>

#include <cstdint>
#include <vector>

inline void DecodePngWithLibpng(const std::vector<uint8_t>& png, std::vector<uint8_t>& rgba)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, png.data(), png.size());
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr);
}
