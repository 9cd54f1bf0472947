/*
 * Makes PNG and JPEG files in memory. PNG samples are packed into rows at the wanted bit depth and
 * passed to libpng, whose output callback appends to the returned vector, while JPEG scanlines go
 * through libjpeg into a buffer that is copied out. Two further writers make files that contradict
 * themselves: one assembles PNG chunks by hand around a tiny zlib stream, the other patches the
 * size in a finished JPEG. No error reaches the caller: the checks made here end in an abort.
 */
#include "ImageFileWriters.h"

#include <png.h>
#include <jpeglib.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

namespace
{
// libpng calls this for each piece of output, with the vector given to png_set_write_fn as its I/O
// pointer.
void Append(png_structp png, png_bytep data, png_size_t length)
{
    std::vector<uint8_t>* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Passed in place of null, because libpng's default flush would treat the I/O pointer as a FILE.
void NoFlush(png_structp)
{
}

// A palette pixel is a single index, so it counts as one channel although it stands for a colour.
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
            // PNG stores 16-bit samples high byte first.
            row.push_back(uint8_t(samples[i] >> 8));
            row.push_back(uint8_t(samples[i]));
        }
        return row;
    }
    // Rounds up to whole bytes: 3 samples of 2 bits are 6 bits, (6 + 7) / 8 = 1 byte. The zero
    // fill matters because samples are ORed in.
    row.assign(size_t((count * bitDepth + 7) / 8), 0);
    for (int i = 0; i < count; ++i)
    {
        const int bit = i * bitDepth;
        // At depth 4, sample 0 shifts by 4 into the high half and sample 1 by 0 into the low half.
        // A sample too large for the depth would spill into its neighbour's bits.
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
    // libpng reports errors by jumping back here, so this must come before the calls that write.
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
    // One value is a grey level and three are RGB; libpng takes the members that suit the colour
    // type.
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
    // The standard handler exits the process on a fatal error, so the calls below need no checks.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    // The defaults depend on in_color_space and include a quality, so they come after the one and
    // before the other.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(info.next_scanline) * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Buffer and size are final only after jpeg_finish_compress; the buffer is malloc memory that
    // the caller must free.
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

namespace
{
void AppendBigEndian(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

void AppendChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    // The length counts the data alone, while the checksum covers type and data, hence typeAt is
    // taken after the length.
    AppendBigEndian(out, uint32_t(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    AppendBigEndian(out, uint32_t(crc32(0, out.data() + typeAt, uInt(out.size() - typeAt))));
}
} // namespace

std::vector<uint8_t> WriteHollowPngFile(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    AppendBigEndian(header, width);
    AppendBigEndian(header, height);
    for (uint8_t field : {8, PNG_COLOR_TYPE_RGBA, 0, 0, 0})
        header.push_back(field);
    AppendChunk(file, "IHDR", header);
    const uint8_t zeros[4] = {};
    std::vector<uint8_t> stream(compressBound(sizeof(zeros)));
    // Goes in as the capacity and comes back as the bytes used, to which the stream is then cut.
    uLongf streamBytes = uLongf(stream.size());
    if (compress(stream.data(), &streamBytes, zeros, sizeof(zeros)) != Z_OK)
        std::abort();
    stream.resize(streamBytes);
    AppendChunk(file, "IDAT", stream);
    AppendChunk(file, "IEND", {});
    return file;
}

std::vector<uint8_t> WriteJpegFileDeclaring(int width, int height, uint16_t declaredWidth, uint16_t declaredHeight)
{
    std::vector<uint8_t> file =
        WriteJpegFile(width, height, 3, std::vector<uint8_t>(size_t(width) * size_t(height) * 3, 120));
    // Segments after the start marker: marker (2), length (2), contents. The
    // baseline frame header holds precision (1), height (2) and width (2).
    size_t at = 2;
    while (at + 9 <= file.size() && file[at] == 0xFF)
    {
        if (file[at + 1] == 0xC0)
        {
            file[at + 5] = uint8_t(declaredHeight >> 8);
            file[at + 6] = uint8_t(declaredHeight);
            file[at + 7] = uint8_t(declaredWidth >> 8);
            file[at + 8] = uint8_t(declaredWidth);
            return file;
        }
        // The length includes its own two bytes but not the marker: a length of 16 at offset 2
        // leads to offset 20.
        at += 2 + (size_t(file[at + 2]) << 8 | file[at + 3]);
    }
    std::abort();
}
