/*
 * Turns stored pixels into colours and back, for one texel, one rectangle or one filtered sample
 * at a time. Reads take two paths: uncompressed formats are picked apart in place by
 * ReadStoredTexel, while DXT blocks are first decoded into a temporary RGBA buffer.
 * SampleImageBilinear sits on top of the texel and rectangle reads and blends four of their
 * results. Writes go through WriteStoredTexel, which accepts fewer formats than the reads do.
 * Nothing is kept between calls.
 */
#include "Runtime/Image/ImageTexelAccess.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Image/DXTDecompressor.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <climits>
#include <cmath>
#include <string>

namespace
{
const char* const kUnsupportedReadFormat =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT";
const char* const kUnsupportedWriteFormat = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";
// Rectangle reads decode DXT blocks on the stack up to this many bytes.
const int kStackScratchBytes = 1999;
const int kWrapRepeat = 0;

bool IsDXT(TextureFormat format)
{
    return format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
}

bool IsReadableUncompressed(TextureFormat format)
{
    return format == kTexFormatAlpha8 || format == kTexFormatRGB24 || format == kTexFormatRGBA32 ||
           format == kTexFormatARGB32 || format == kTexFormatBGRA32;
}

// The default case takes whatever is left as BGRA32, so callers must have passed the format
// through IsReadableUncompressed first. Alpha8 reads as white with the stored alpha, RGB24 as
// opaque.
ColorRGBA32 ReadStoredTexel(const uint8_t* p, TextureFormat format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return ColorRGBA32(255, 255, 255, p[0]);
    case kTexFormatRGB24:
        return ColorRGBA32(p[0], p[1], p[2], 255);
    case kTexFormatRGBA32:
        return ColorRGBA32(p[0], p[1], p[2], p[3]);
    case kTexFormatARGB32:
        return ColorRGBA32(p[1], p[2], p[3], p[0]);
    default: // BGRA32
        return ColorRGBA32(p[2], p[1], p[0], p[3]);
    }
}

// False for the formats the writes refuse.
bool WriteStoredTexel(uint8_t* p, TextureFormat format, const ColorRGBAf& color)
{
    // Converted to bytes once, before the format is looked at. RGB24 then drops the alpha, and
    // Alpha8 keeps nothing else.
    const ColorRGBA32 c(color);
    switch (format)
    {
    case kTexFormatARGB32:
        p[0] = c.a;
        p[1] = c.r;
        p[2] = c.g;
        p[3] = c.b;
        return true;
    case kTexFormatRGBA32:
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
        return true;
    case kTexFormatRGB24:
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        return true;
    case kTexFormatAlpha8:
        p[0] = c.a;
        return true;
    default:
        return false;
    }
}

ColorRGBAf ToFloat(const ColorRGBA32& c)
{
    ColorRGBAf f;
    f.SetFromBytes(c);
    return f;
}

ColorRGBAf Lerp(const ColorRGBAf& a, const ColorRGBAf& b, float t)
{
    return a * (1.0f - t) + b * t;
}

// A float texel position that stays inside int range.
int FloorToInt(double value)
{
    // Written as a negated comparison so that NaN, which fails every ordered comparison, is caught
    // too and never reaches the cast. Stopping at half the int range lets callers add 1 to the
    // result without overflow.
    if (!(value > double(INT_MIN / 2)))
        return INT_MIN / 2;
    if (value > double(INT_MAX / 2))
        return INT_MAX / 2;
    // A plain cast would round -0.25 to 0; floor gives -1, which keeps the fraction the sampler
    // derives from it between 0 and 1.
    return int(std::floor(value));
}
} // namespace

int WrapTexelCoordinate(int coordinate, int size, int wrapMode)
{
    if (wrapMode == kWrapRepeat)
    {
        if (size <= 0)
            return 0;
        int64_t c = coordinate;
        // Division truncates towards zero, so adding 1 - c / size whole sizes makes a negative
        // coordinate positive: -5 with size 4 gains 2 * 4 and becomes 3. The 64-bit type keeps
        // this from overflowing near INT_MIN.
        if (c < 0)
            c += int64_t(size) * (1 - c / size);
        return int(c % size);
    }
    // An empty side also answers 0, although no texel exists there; ReadImageTexel rules such
    // sizes out before it wraps.
    if (size <= 0 || coordinate < 0)
        return 0;
    if (coordinate > size - 1)
        return size - 1;
    return coordinate;
}

ColorRGBA32 ReadImageTexel(const uint8_t* data, int width, int height, TextureFormat format, int wrapMode, int x, int y)
{
    if (!IsDXT(format) && !IsReadableUncompressed(format))
    {
        ErrorString(kUnsupportedReadFormat);
        return ColorRGBA32(255, 255, 255, 255);
    }
    // Tested after the format, so an unsupported format is logged even without pixels, while
    // missing pixels give white silently.
    if (data == nullptr || width <= 0 || height <= 0)
        return ColorRGBA32(255, 255, 255, 255);
    if (x < 0 || y < 0 || x >= width || y >= height)
    {
        x = WrapTexelCoordinate(x, width, wrapMode);
        y = WrapTexelCoordinate(y, height, wrapMode);
    }
    if (IsDXT(format))
    {
        // Blocks are numbered row by row. Texel (5, 6) lies in the second block of the second
        // block row.
        const size_t block = size_t(x / 4) + size_t(y / 4) * size_t(DXTBlocksPerRow(width));
        uint8_t texels[64];
        DecodeDXTBlock(format, data + block * size_t(DXTBlockBytes(format)), texels);
        // The decoded block is four rows of four RGBA texels. For (5, 6) the position inside it is
        // column 1, row 2, which is byte (2 * 4 + 1) * 4 = 36.
        const uint8_t* p = texels + ((y % 4) * 4 + (x % 4)) * 4;
        return ColorRGBA32(p[0], p[1], p[2], p[3]);
    }
    const int bytesPerPixel = BytesPerPixelOf(format);
    return ReadStoredTexel(data + size_t(y) * size_t(RowPitchForFormat(width, format)) + size_t(x) * bytesPerPixel,
                           format);
}

// Unlike the single texel read this does not wrap: a rectangle that sticks out is refused. Every
// failure returns before the first colour is stored, so colors is then unchanged.
bool ReadImageBlock(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                    int blockHeight, ColorRGBAf* colors)
{
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // The last failing check names the problem.
    std::string outOfBounds;
    if (x < 0)
        outOfBounds = FormatString("Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        outOfBounds = FormatString("Texture rectangle is out of bounds (%d < 0)", y);
    // Summed in 64 bits, because x + blockWidth can exceed the int range and would then slip past
    // the comparison.
    if (int64_t(x) + blockWidth > width)
        outOfBounds = FormatString("Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth, width);
    if (int64_t(y) + blockHeight > height)
        outOfBounds = FormatString("Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight, height);
    if (!outOfBounds.empty())
    {
        ErrorString(outOfBounds);
        return false;
    }
    if (!IsDXT(format) && !IsReadableUncompressed(format))
    {
        ErrorString(kUnsupportedReadFormat);
        return false;
    }
    if (data == nullptr)
        return false;

    if (!IsDXT(format))
    {
        const size_t rowBytes = size_t(RowPitchForFormat(width, format));
        const int bytesPerPixel = BytesPerPixelOf(format);
        for (int row = 0; row < blockHeight; ++row)
        {
            const uint8_t* p = data + size_t(y + row) * rowBytes + size_t(x) * bytesPerPixel;
            for (int column = 0; column < blockWidth; ++column)
                *colors++ = ToFloat(ReadStoredTexel(p + column * bytesPerPixel, format));
        }
        return true;
    }

    // DXT can only be decoded in whole blocks, so the rectangle is widened to block borders. With
    // x = 6 and blockWidth = 5, left is 4, the end 11 rounds up to 12 and the scratch is 8 texels
    // wide.
    const int left = x / 4 * 4;
    const int bottom = y / 4 * 4;
    const int scratchWidth = (x + blockWidth + 3) / 4 * 4 - left;
    const int scratchHeight = (y + blockHeight + 3) / 4 * 4 - bottom;
    const size_t scratchBytes = size_t(scratchWidth) * size_t(scratchHeight) * 4;
    uint8_t stackScratch[kStackScratchBytes];
    uint8_t* scratch = stackScratch;
    // The 15 spare bytes limit the stack path to 1984 bytes, which is 31 decoded blocks of 64
    // bytes; larger rectangles use the heap.
    if (scratchBytes + 15 > size_t(kStackScratchBytes))
        scratch = static_cast<uint8_t*>(ORREX_MALLOC(kMemNewDelete, scratchBytes));
    DecodeDXTBlocks(format, data, width, x, y, blockWidth, blockHeight, scratch);
    for (int row = 0; row < blockHeight; ++row)
    {
        // Rows are scratchWidth apart, not blockWidth, and the wanted texels start x - left
        // columns and y - bottom rows in.
        const uint8_t* p = scratch + (size_t(y - bottom + row) * size_t(scratchWidth) + size_t(x - left)) * 4;
        for (int column = 0; column < blockWidth; ++column, p += 4)
            *colors++ = ToFloat(ColorRGBA32(p[0], p[1], p[2], p[3]));
    }
    if (scratch != stackScratch)
        ORREX_FREE(kMemNewDelete, scratch);
    return true;
}

ColorRGBAf SampleImageBilinear(const uint8_t* data, int width, int height, TextureFormat format, int wrapMode, float u,
                               float v)
{
    if (!IsDXT(format) && !IsReadableUncompressed(format))
    {
        ErrorString(kUnsupportedReadFormat);
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
    const double x = double(u) * width;
    const double y = double(v) * height;
    const int ix = FloorToInt(x);
    const int iy = FloorToInt(y);
    ColorRGBAf texels[4];
    // Inside the image one rectangle read fetches all four DXT texels together. At the edges they
    // must wrap, which only the single texel read does.
    if (IsDXT(format) && ix >= 0 && iy >= 0 && ix + 1 < width && iy + 1 < height)
    {
        ReadImageBlock(data, width, height, format, ix, iy, 2, 2, texels);
    }
    else
    {
        texels[0] = ToFloat(ReadImageTexel(data, width, height, format, wrapMode, ix, iy));
        texels[1] = ToFloat(ReadImageTexel(data, width, height, format, wrapMode, ix + 1, iy));
        texels[2] = ToFloat(ReadImageTexel(data, width, height, format, wrapMode, ix, iy + 1));
        texels[3] = ToFloat(ReadImageTexel(data, width, height, format, wrapMode, ix + 1, iy + 1));
    }
    const float fx = float(x - ix);
    const float fy = float(y - iy);
    // Blends along x in both rows, then between the rows. With u = 0.3 and width 8, x is 2.4, so
    // columns 2 and 3 are mixed 0.6 to 0.4.
    return Lerp(Lerp(texels[0], texels[1], fx), Lerp(texels[2], texels[3], fx), fy);
}

bool WriteImageBlock(uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                     int blockHeight, int arraySize, const ColorRGBAf* colors)
{
    if (IsBlockCompressedFormat(format))
    {
        ErrorString(kUnsupportedWriteFormat);
        return false;
    }
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // The product of two ints fits in 64 bits, so a huge rectangle cannot wrap to a small count.
    // arraySize counts colours, not bytes.
    const int64_t count = int64_t(blockWidth) * int64_t(blockHeight);
    if (count > INT_MAX || arraySize < count)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (x < 0 || y < 0 || int64_t(x) + blockWidth > width || int64_t(y) + blockHeight > height)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    // Because of this check the loop below can ignore the result of WriteStoredTexel. BGRA32 can
    // be read but is refused here.
    if (format != kTexFormatARGB32 && format != kTexFormatRGBA32 && format != kTexFormatRGB24 &&
        format != kTexFormatAlpha8)
    {
        ErrorString(kUnsupportedWriteFormat);
        return false;
    }
    if (data == nullptr)
        return false;
    const size_t rowBytes = size_t(RowPitchForFormat(width, format));
    const int bytesPerPixel = BytesPerPixelOf(format);
    for (int row = 0; row < blockHeight; ++row)
    {
        uint8_t* p = data + size_t(y + row) * rowBytes + size_t(x) * bytesPerPixel;
        for (int column = 0; column < blockWidth; ++column)
            WriteStoredTexel(p + column * bytesPerPixel, format, *colors++);
    }
    return true;
}

void WriteImageTexel(const ImageView& view, int x, int y, int wrapMode, const ColorRGBAf& color)
{
    if (!view.HasData())
        return;
    const int width = view.GetWidth();
    const int height = view.GetHeight();
    if (x < 0 || y < 0 || x >= width || y >= height)
    {
        x = WrapTexelCoordinate(x, width, wrapMode);
        y = WrapTexelCoordinate(y, height, wrapMode);
    }
    uint8_t* p = view.GetRowPtr(y) + size_t(x) * BytesPerPixelOf(view.GetFormat());
    // The format is not tested earlier, so this is where an unsupported one is reported; the texel
    // then keeps its old value.
    if (!WriteStoredTexel(p, view.GetFormat(), color))
        ErrorString(kUnsupportedWriteFormat);
}
