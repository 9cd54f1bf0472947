/*
 * Builds pictures in memory as rows of bytes and writes them out through libpng. Both public
 * writers check their arguments first, fill one vector from the top row down and hand it to the
 * shared PNG writer, so a rejected kind or size touches no file. Grey pixels come from a formula
 * or seeded noise over u and v in 0..1; RGBA pixels are one of two fixed colours, chosen by
 * column. Failure is reported only as false.
 */
#include "HeightmapPictures.h"

#include "Runtime/Math/Rand.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// rows holds height rows of equal length, packed without padding in the byte order PNG wants.
// height must not be 0, since it divides the buffer size; both callers check that.
bool WritePng(const std::string& path, int width, int height, int bitDepth, int colorType,
              const std::vector<uint8_t>& rows)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, so one branch cleans up after a
    // failed allocation and after any later write error. No object with a destructor is created
    // below it, because the jump would skip the destructor.
    if (info == nullptr || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // A 16-bit grey picture of side 513 has 513 * 513 * 2 bytes, so its stride is 1026.
    const size_t stride = rows.size() / height;
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rows.data() + stride * y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what stdio still buffers, so a full disk may show only here; that is why the
    // result counts.
    return std::fclose(file) == 0;
}

// Value noise over a lattice of 8 cells a side, smoothly interpolated.
float ValueNoise(uint32_t seed, float u, float v)
{
    // 8 cells a side need 9 lattice points a side, 81 in all. The generator is seeded anew in each
    // call, so all samples of one picture see the same lattice.
    float lattice[81];
    Rand random(seed);
    for (float& value : lattice)
        value = (random.Get() & 0xFFFF) / 65535.0f;
    const float x = u * 8.0f, y = v * 8.0f;
    // The clamp keeps ix + 1 and iy + 1 within 0..8. At u = 1, x is 8 and ix stays 7, so fx is 1
    // and the sample lands exactly on the last lattice point.
    const int ix = std::min(std::max((int)x, 0), 7), iy = std::min(std::max((int)y, 0), 7);
    const float fx = x - ix, fy = y - iy;
    // The smoothstep weight has zero slope at 0 and 1, so neighbouring cells meet without a
    // crease; fx = 0.25 gives 0.15625.
    const float sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
    auto l = [&lattice](int a, int b) { return lattice[a * 9 + b]; };
    const float bottom = l(ix, iy) + sx * (l(ix + 1, iy) - l(ix, iy));
    const float top = l(ix, iy + 1) + sx * (l(ix + 1, iy + 1) - l(ix, iy + 1));
    return bottom + sy * (top - bottom);
}
} // namespace

float GreyHeightmapValue(const std::string& kind, float u, float v, uint32_t seed)
{
    const float pi = 3.14159265358979f;
    if (kind == "flat")
        return 0.5f;
    if (kind == "ramp")
        return u;
    if (kind == "noise")
        return ValueNoise(seed, u, v);
    if (kind == "ridges")
        return 0.5f + 0.375f * std::sin(6.0f * pi * v);
    // Every kind not matched above ends here, "hills" as well as an unknown name, so a caller that
    // must refuse unknown kinds has to check first, as WriteGreyHeightmapPng does.
    return 0.25f + 0.125f * std::sin(2.0f * pi * u) * std::sin(2.0f * pi * v);
}

bool WriteGreyHeightmapPng(const std::string& path, const std::string& kind, int side, int bits, uint32_t seed)
{
    const bool known = kind == "flat" || kind == "ramp" || kind == "noise" || kind == "hills" || kind == "ridges";
    // A side of at least 2 also keeps the divisions by side - 1 below from dividing by zero.
    if (!known || side < 2 || side > 4097 || (bits != 8 && bits != 16))
        return false;
    const int bytesPerPixel = bits / 8;
    const float top = bits == 8 ? 255.0f : 65535.0f;
    std::vector<uint8_t> rows((size_t)side * side * bytesPerPixel);
    for (int row = 0; row < side; ++row)
    {
        // PNG rows run from the top; sample rows count from the bottom.
        const float v = float(side - 1 - row) / (side - 1);
        for (int column = 0; column < side; ++column)
        {
            const float u = float(column) / (side - 1);
            // Clamping before the scaling keeps the rounded value within the sample's range, so
            // the narrowing below loses nothing.
            const float value = std::min(std::max(GreyHeightmapValue(kind, u, v, seed), 0.0f), 1.0f);
            // "flat" at 8 bits gives 127.5, which lround takes away from zero to 128; at 16 bits
            // 32767.5 becomes 32768, stored as the bytes 0x80 0x00.
            const uint32_t stored = (uint32_t)std::lround(value * top);
            uint8_t* pixel = &rows[((size_t)row * side + column) * bytesPerPixel];
            if (bits == 8)
            {
                pixel[0] = (uint8_t)stored;
            }
            else
            {
                pixel[0] = (uint8_t)(stored >> 8); // PNG samples are big-endian
                pixel[1] = (uint8_t)(stored & 0xFF);
            }
        }
    }
    return WritePng(path, side, side, bits, PNG_COLOR_TYPE_GRAY, rows);
}

namespace
{
// "RRGGBBAA" in hex digits.
bool ParseHexColour(const std::string& text, uint8_t colour[4])
{
    // The length check keeps each substr below in range, and the digit check refuses signs, blanks
    // and "0x", which strtoul would accept. "FF800040" gives 255, 128, 0, 64.
    if (text.size() != 8 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    for (int i = 0; i < 4; ++i)
        colour[i] = (uint8_t)std::strtoul(text.substr((size_t)i * 2, 2).c_str(), nullptr, 16);
    return true;
}

// The left and right colours of a kind; false for an unknown one.
bool RgbaKindColours(const std::string& kind, uint8_t left[4], uint8_t right[4])
{
    const uint8_t grey[4] = {128, 128, 128, 255}, red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255};
    if (kind == "solid" || kind == "split")
    {
        std::memcpy(left, kind == "solid" ? grey : red, 4);
        std::memcpy(right, kind == "solid" ? grey : green, 4);
        return true;
    }
    const size_t slash = kind.find('/');
    // Without a slash the one colour fills both halves. Only the first slash splits, so a second
    // one stays in the right part and fails the digit check.
    if (slash == std::string::npos)
        return ParseHexColour(kind, left) && ParseHexColour(kind, right);
    return ParseHexColour(kind.substr(0, slash), left) && ParseHexColour(kind.substr(slash + 1), right);
}
} // namespace

bool WriteRgbaPicturePng(const std::string& path, const std::string& kind, int width, int height)
{
    uint8_t left[4], right[4];
    // The colours are filled in only when RgbaKindColours returns true, so it has to be tested
    // before they are used.
    if (!RgbaKindColours(kind, left, right) || width < 1 || height < 1 || width > 4096 || height > 4096)
        return false;
    std::vector<uint8_t> rows((size_t)width * height * 4);
    // The halves split at width / 2 rounded down: a width of 5 gives 2 left and 3 right columns,
    // and a width of 1 only the right colour.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::memcpy(&rows[((size_t)y * width + x) * 4], x < width / 2 ? left : right, 4);
    return WritePng(path, width, height, 8, PNG_COLOR_TYPE_RGBA, rows);
}
