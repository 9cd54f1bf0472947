/*
 * Turns an image into PNG bytes in memory, or into a PNG file. The source is first copied into an
 * Image whose layout libpng can read directly, then its rows pass through libpng, whose write
 * callback appends to the caller's array. A libpng error jumps back into WriteRows, which frees
 * the libpng structs and returns false. The file variant touches the disk only after the whole
 * encode has succeeded.
 */
#include "Runtime/Image/PngEncoder.h"

#include "Runtime/Image/Image.h"
#include "Runtime/Core/Utilities/CrashSafeFileWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace
{
const size_t kReservedOutputBytes = 4096;

void AppendToOutput(png_structp png, png_bytep data, png_size_t length)
{
    dynamic_array<uint8_t>* bytes = static_cast<dynamic_array<uint8_t>*>(png_get_io_ptr(png));
    const size_t at = bytes->size();
    bytes->resize_uninitialized(at + length, true);
    if (bytes->size() == at + length)
        std::memcpy(bytes->data() + at, data, length);
}

void FlushNothing(png_structp)
{
}

void JumpBackOnError(png_structp png, png_const_charp)
{
    // libpng does not allow its error handler to return, so it has to leave by this jump; the 1 is
    // what setjmp then gives in WriteRows.
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp)
{
}

// Only plain values live in this frame, so libpng's longjmp skips no destructor.
bool WriteRows(const Image& rows, int colorType, dynamic_array<uint8_t>* bytes)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpBackOnError, IgnoreWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 on the first pass and nonzero when JumpBackOnError lands here, so one branch
    // cleans up after a missing info struct and after a later libpng error.
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, bytes, AppendToOutput, FlushNothing);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, png_uint_32(rows.GetWidth()), png_uint_32(rows.GetHeight()), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Images are stored bottom row first, so the loop counts down: a height of 3 writes rows 2, 1,
    // 0.
    for (int y = rows.GetHeight() - 1; y >= 0; --y)
        png_write_row(png, rows.GetRowPtr(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

bool EncodeImageToPng(const ImageView& image, dynamic_array<uint8_t>& bytes)
{
    bytes.clear();
    if (!image.HasData())
        return false;
    // One flag picks both the pixel layout and the PNG colour type. They must agree, because
    // libpng reads 3 or 4 bytes per pixel from each row according to the colour type.
    const bool rgb = image.GetFormat() == kTexFormatRGB24 || image.GetFormat() == kTexFormatRGB565;
    Image rows(image.GetWidth(), image.GetHeight(), rgb ? kTexFormatRGB24 : kTexFormatRGBA32);
    // A source the blitter refuses leaves black, not old heap bytes.
    std::memset(rows.GetImageData(), 0, size_t(rows.GetRowBytes()) * size_t(rows.GetHeight()));
    rows.Blit(image, kImageBlitCopy);
    bytes.reserve(kReservedOutputBytes);
    // After a failure here bytes may already hold the start of a file, so callers go by the result
    // and not by the size.
    if (!WriteRows(rows, rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, &bytes))
        return false;
    return !bytes.empty();
}

bool EncodeImageToPngFile(const ImageView& image, const std::string& path, std::string* error)
{
    dynamic_array<uint8_t> bytes(kMemNewDelete);
    if (!EncodeImageToPng(image, bytes))
    {
        if (error != nullptr)
            *error = "the image could not be encoded";
        return false;
    }
    return WriteFileCrashSafe(path, bytes.data(), bytes.size(), error);
}
