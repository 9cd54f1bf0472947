/*
 * Scales pictures and writes them as PNG files. WriteScaledPng decodes a source file and passes
 * the pixels to WriteScaledPicture, which copies them into an image, scales that with filtering
 * and encodes the result. A refused size gives false with a reason before any pixel work.
 */
#include "PlatformDependent/NativeKit/NativeKitImages.h"

#include "Platform/uikit/AlbumPicture.h"

#include "Runtime/Image/Image.h"
#include "Runtime/Image/PngEncoder.h"

#include <cstring>

namespace
{
const int kMaxSide = 8192;
const long long kMaxPixels = 16 * 1024 * 1024;

// Both limits matter: 4096 x 4096 is exactly 16777216 pixels and passes, while 8192 x 8192 passes
// the side check but not the pixel one.
bool SizeAccepted(long long width, long long height)
{
    return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}
} // namespace

bool WriteScaledPicture(const AlbumPicture& picture, const std::string& destination, int width, int height,
                        std::string* error)
{
    if (!SizeAccepted(width, height))
    {
        *error = "the size must be 1 to 8192 pixels a side and 16777216 pixels at most";
        return false;
    }
    // Images keep their rows bottom first.
    Image read(picture.width, picture.height, kTexFormatRGBA32);
    const size_t row = size_t(picture.width) * 4;
    // Flips the rows: with a height of 3, rows 0, 1 and 2 land in 2, 1 and 0. The target offset
    // uses the image's own row size, which need not equal the bytes copied.
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(read.GetImageData() + size_t(picture.height - 1 - y) * size_t(read.GetRowBytes()),
                    &picture.rgba[size_t(y) * row], row);
    Image scaled;
    scaled.Reformat(read, width, height, kTexFormatRGBA32, kImageBlitScaleFiltered);
    return EncodeImageToPngFile(scaled, destination, error);
}

bool WriteScaledPng(const std::string& source, const std::string& destination, int width, int height,
                    std::string* error)
{
    // Checked here as well, so that a refused size does not cost reading the source.
    if (!SizeAccepted(width, height))
    {
        *error = "the size must be 1 to 8192 pixels a side and 16777216 pixels at most";
        return false;
    }
    AlbumPicture picture;
    if (!ReadAlbumPicture(source, &picture, error))
        return false;
    return WriteScaledPicture(picture, destination, width, height, error);
}
