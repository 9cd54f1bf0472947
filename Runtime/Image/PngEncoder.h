#pragma once
// PNG files of images, through libpng: RGB24 and RGB565 images become 8-bit
// RGB files, every other format 8-bit RGBA; the top row of the picture is
// written first. Any thread.

#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>
#include <string>

class ImageView;

// Replaces bytes with the file. False when the image has no pixels or libpng
// fails.
bool EncodeImageToPng(const ImageView& image, dynamic_array<uint8_t>& bytes);
// Encodes into memory, then writes the file at path with the crash-safe
// write (CrashSafeFileWriter.h): the old file stays whole until the new one
// is. False when either fails; a failed write gives its reason.
bool EncodeImageToPngFile(const ImageView& image, const std::string& path, std::string* error = nullptr);
