/*
 * Encodes raw samples into complete PNG and JPEG files held in memory, using libpng and libjpeg.
 * For PNG, each row is first packed to the requested bit depth, then libpng pushes the encoded
 * bytes through a callback that appends them to the returned vector. For JPEG, libjpeg fills a
 * heap buffer of its own, which is copied out and freed. A libpng error after setup aborts the
 * process rather than returning a partial file.
 */
#include "ImageFileWriters.h"

#include <png.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

namespace
{
void Append(png_structp png, png_bytep data, png_size_t length)
{
    std::vector<uint8_t>* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Passing a null flush callback would make libpng use its default one, which treats the io pointer
// as a FILE.
void NoFlush(png_structp)
{
}

int ChannelsOf(int colorType)
{
    switch (colorType)
    {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

// One row packed at the bit depth, most significant bits first.
std::vector<uint8_t> PackRow(const uint16_t* samples, int count, int bitDepth)
{
    std::vector<uint8_t> row;
    if (bitDepth == 16)
    {
        for (int i = 0; i < count; ++i)
        {
            row.push_back(uint8_t(samples[i] >> 8));
            row.push_back(uint8_t(samples[i]));
        }
        return row;
    }
    // Rounded up to whole bytes: 3 samples of 4 bits are 12 bits, so 2 bytes. The zero fill
    // matters because samples are OR-ed in.
    row.assign(size_t((count * bitDepth + 7) / 8), 0);
    for (int i = 0; i < count; ++i)
    {
        const int bit = i * bitDepth;
        // At depth 2, sample 1 starts at bit 2 and shifts by 8 - 2 - 2 = 4, so a value of 3
        // becomes 0x30. Samples must fit the depth, or they spill into their neighbour's bits.
        row[size_t(bit / 8)] |= uint8_t(samples[i] << (8 - bitDepth - bit % 8));
    }
    return row;
}
} // namespace

std::vector<uint8_t> WritePngFile(const PngFileSpec& spec, const std::vector<uint16_t>& samples)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const int perRow = spec.width * ChannelsOf(spec.colorType);
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < spec.height; ++y)
        rows.push_back(PackRow(samples.data() + size_t(y) * perRow, perRow, spec.bitDepth));
    std::vector<png_bytep> pointers;
    for (std::vector<uint8_t>& row : rows)
        pointers.push_back(row.data());
    // libpng reports errors by jumping back here.
    if (setjmp(png_jmpbuf(png)) != 0)
        std::abort();
    png_set_write_fn(png, &out, Append, NoFlush);
    png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(spec.palette.data()), int(spec.palette.size() / 3));
    if (!spec.transparency.empty())
        png_set_tRNS(png, info, spec.transparency.data(), int(spec.transparency.size()), nullptr);
    // One value is a grey key, three are an RGB key.
    if (!spec.transparentColor.empty())
    {
        png_color_16 color = {};
        color.gray = spec.transparentColor[0];
        if (spec.transparentColor.size() == 3)
        {
            color.red = spec.transparentColor[0];
            color.green = spec.transparentColor[1];
            color.blue = spec.transparentColor[2];
        }
        png_set_tRNS(png, info, nullptr, 0, &color);
    }
    if (spec.gamma > 0.0)
        png_set_gAMA(png, info, spec.gamma);
    png_write_info(png, info);
    // Also runs the Adam7 passes when interlacing is set.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> WriteJpegFile(int width, int height, int components, const std::vector<uint8_t>& samples,
                                   int quality)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates with malloc and grows it, so the caller must free it.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    // Reads in_color_space, so that is set first; it also resets the quality, so quality comes
    // after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(info.next_scanline) * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}
