#include "PlatformDependent/NativeKit/NativeKitImages.h"

#include "Runtime/Image/Image.h"
#include "Runtime/Image/PngEncoder.h"

#include <png.h>

#include <cstring>

namespace
{
const int kMaxSide = 8192;
// 64 MiB of RGBA: a picture above this is refused before any allocation.
const long long kMaxPixels = 16 * 1024 * 1024;

bool SizeAccepted(long long width, long long height)
{
    return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

// Reads the whole picture as RGBA32, bottom row first as images keep it.
bool ReadPng(const std::string& path, Image* image, std::string* error)
{
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
    {
        *error = std::string("not a readable PNG file (") + png.message + ")";
        png_image_free(&png);
        return false;
    }
    if (!SizeAccepted(png.width, png.height))
    {
        *error = "a PNG picture too large or empty";
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    image->Reallocate(int(png.width), int(png.height), kTexFormatRGBA32, true);
    // A negative stride puts the picture's bottom row first in the block.
    if (!png_image_finish_read(&png, nullptr, image->GetImageData(), -image->GetRowBytes(), nullptr))
    {
        *error = std::string("a damaged PNG file (") + png.message + ")";
        png_image_free(&png);
        return false;
    }
    return true;
}
} // namespace

bool ReadPngSize(const std::string& path, int* width, int* height, std::string* error)
{
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
    {
        *error = std::string("not a readable PNG file (") + png.message + ")";
        png_image_free(&png);
        return false;
    }
    *width = int(png.width);
    *height = int(png.height);
    png_image_free(&png);
    return true;
}

bool WriteScaledPng(const std::string& source, const std::string& destination, int width, int height,
                    std::string* error)
{
    if (!SizeAccepted(width, height))
    {
        *error = "the size must be 1 to 8192 pixels a side and 16777216 pixels at most";
        return false;
    }
    Image picture;
    if (!ReadPng(source, &picture, error))
        return false;
    Image scaled;
    scaled.Reformat(picture, width, height, kTexFormatRGBA32, kImageBlitScaleFiltered);
    return EncodeImageToPngFile(scaled, destination, error);
}
