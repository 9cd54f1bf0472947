#include "Classes/BackBufferCapture.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace
{
bool WriteRGBRowsBottomUp(const std::string& path, const uint8_t* rgb, int width, int height)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // Volatile: libpng reports errors by longjmp.
    volatile bool ok = info != nullptr;
    if (ok && setjmp(png_jmpbuf(png)) != 0)
        ok = false;
    else if (ok)
    {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int row = height - 1; row >= 0; --row)
            png_write_row(png, const_cast<png_bytep>(rgb + size_t(row) * size_t(width) * 3));
        png_write_end(png, info);
    }
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    return std::fclose(file) == 0 && ok;
}
} // namespace

bool SaveBackBufferAsPNG(const std::string& path, int width, int height)
{
    if (width <= 0 || height <= 0)
    {
        ErrorString("Cannot save a back buffer of no pixels");
        return false;
    }
    const size_t pixels = size_t(width) * size_t(height);
    dynamic_array<uint8_t> rgba;
    rgba.resize_uninitialized(pixels * 4);
    if (!GetGfxDevice().CaptureScreenshot(0, 0, width, height, rgba.data()))
    {
        ErrorString("Failed to read the back buffer for '" + path + "'");
        return false;
    }
    dynamic_array<uint8_t> rgb;
    rgb.resize_uninitialized(pixels * 3);
    for (size_t i = 0; i < pixels; ++i)
    {
        rgb[i * 3 + 0] = rgba[i * 4 + 0];
        rgb[i * 3 + 1] = rgba[i * 4 + 1];
        rgb[i * 3 + 2] = rgba[i * 4 + 2];
    }
    if (!WriteRGBRowsBottomUp(path, rgb.data(), width, height))
    {
        ErrorString("Failed to write the back buffer to '" + path + "'");
        return false;
    }
    return true;
}
