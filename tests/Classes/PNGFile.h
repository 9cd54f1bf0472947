#pragma once
// Reads a PNG file for the tests' pixel checks: its header and its rows,
// top row first.

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct PNGImage
{
    int width = 0;
    int height = 0;
    int colorType = -1;
    int bitDepth = 0;
    std::vector<std::vector<uint8_t>> rows;
};

inline bool ReadPNG(const std::string& path, PNGImage* image)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    image->width = int(png_get_image_width(png, info));
    image->height = int(png_get_image_height(png, info));
    image->colorType = png_get_color_type(png, info);
    image->bitDepth = png_get_bit_depth(png, info);
    image->rows.assign(size_t(image->height), std::vector<uint8_t>(png_get_rowbytes(png, info)));
    for (auto& row : image->rows)
        png_read_row(png, row.data(), nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

// Whether some 8 x 8 block of an 8-bit RGB or RGBA image is all of one
// colour (alpha aside): a drawn element of a flat colour is on screen.
inline bool HasFlatBlock(const PNGImage& image, int r, int g, int b)
{
    const int channels = image.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 3;
    for (int y = 0; y + 8 <= image.height; ++y)
        for (int x = 0; x + 8 <= image.width; ++x)
        {
            bool flat = true;
            for (int dy = 0; dy < 8 && flat; ++dy)
                for (int dx = 0; dx < 8 && flat; ++dx)
                {
                    const uint8_t* p = &image.rows[size_t(y + dy)][size_t(x + dx) * channels];
                    flat = p[0] == r && p[1] == g && p[2] == b;
                }
            if (flat)
                return true;
        }
    return false;
}
