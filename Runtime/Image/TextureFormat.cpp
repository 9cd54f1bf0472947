/*
 * Answers size and layout questions about texture formats by arithmetic on the format number, with
 * no state kept between calls. A format is sized by its bytes per pixel, by 4 x 4 blocks, by the
 * PVRTC minimum sides or by the block tables below. ImageByteSize brings these together, and the
 * mip functions add it up level by level, so changing the size of one format moves the later
 * levels of its stored chains.
 */
#include "Runtime/Image/TextureFormat.h"

#include <algorithm>

namespace
{
// Formats 13 to 20, indexed by format - 13.
const uint8_t kBlockWidth[8] = {8, 8, 8, 4, 4, 4, 4, 8};
const uint8_t kBlockHeight[8] = {8, 4, 4, 4, 4, 4, 4, 8};
const uint8_t kBlockBitsPerPixel[8] = {4, 8, 8, 16, 16, 16, 32, 4};

// Must hold before the block tables are indexed; another format would read outside their eight
// entries.
bool IsTableBlockFormat(TextureFormat format)
{
    return format >= kTexFormatBlock13 && format <= kTexFormatBlock20;
}

// Counts how often a side can be halved before it reaches 1: 8 gives 3, 5 gives 2, and 1, 0 or a
// negative side gives 0.
int FloorLog2(int side)
{
    int log = 0;
    for (unsigned v = side > 1 ? unsigned(side) : 1u; v > 1; v >>= 1)
        ++log;
    return log;
}

// Rounds up to whole blocks of 4 pixels: 5 gives (5 + 3) / 4 = 2. A 2 x 2 mip level still takes
// one full block, while a side of 0 or less takes none.
size_t BlockCount(int side)
{
    return (size_t(std::max(side, 0)) + 3) / 4;
}
} // namespace

int BytesPerPixelOf(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return 1;
    case kTexFormatARGB4444:
    case kTexFormatRGB565:
    case kTexFormatAlpha16:
        return 2;
    case kTexFormatRGB24:
    case kTexFormatRGB24Variant:
        return 3;
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32:
        return 4;
    case kTexFormatARGBFloat:
        return 16;
    default:
        return 0;
    }
}

int RowPitchForFormat(int width, TextureFormat format)
{
    return width * BytesPerPixelOf(format);
}

bool IsBlockCompressedFormat(TextureFormat format)
{
    // Three ranges, because the undefined numbers 21 to 29 and the uncompressed BGRA32 at 37 lie
    // between the compressed formats.
    return (format >= kTexFormatDXT1 && format <= kTexFormatBlock20) ||
           (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatATC_RGBA8) ||
           (format >= kTexFormatUnsized38 && format <= kTexFormatUnsized40);
}

bool FormatIsKnown(TextureFormat format)
{
    return (format >= kTexFormatAlpha8 && format <= kTexFormatBlock20) ||
           (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatUnsized40);
}

bool ImageFormatAccepted(int width, int height, TextureFormat format)
{
    // Alpha16 has a pixel size but is refused here, like the block formats.
    return width > 0 && height > 0 &&
           ((format >= kTexFormatAlpha8 && format <= kTexFormatRGB24Variant) || format == kTexFormatBGRA32);
}

// Adding block - 1 before the division rounds up: a width of 9 in 8-wide blocks gives 16 / 8 * 8 =
// 16, while 8 stays 8.
void AlignToFormatBlock(TextureFormat format, int* width, int* height)
{
    if (!IsTableBlockFormat(format))
        return;
    const int blockWidth = kBlockWidth[format - kTexFormatBlock13];
    const int blockHeight = kBlockHeight[format - kTexFormatBlock13];
    *width = (*width + blockWidth - 1) / blockWidth * blockWidth;
    *height = (*height + blockHeight - 1) / blockHeight * blockHeight;
}

size_t ImageByteSize(int width, int height, TextureFormat format, int depth)
{
    // Negative sides count as 0; cast straight to size_t they would become huge.
    const size_t w = size_t(std::max(width, 0));
    const size_t h = size_t(std::max(height, 0));
    const size_t d = size_t(std::max(depth, 0));
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatATC_RGB4:
        return d * BlockCount(width) * BlockCount(height) * 8;
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA8:
        return d * BlockCount(width) * BlockCount(height) * 16;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        // 4 bits per pixel, with each side counted as at least 8: a 4 x 4 level takes 8 * 4 * 8 =
        // 256 bits, which is 32 bytes.
        return (std::max<size_t>(w, 8) * 4 * std::max<size_t>(h, 8) + 7) / 8;
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        // 2 bits per pixel and a width of at least 16, so the smallest level is again 32 bytes.
        return (std::max<size_t>(w, 16) * 2 * std::max<size_t>(h, 8) + 7) / 8;
    case kTexFormatETC_RGB4:
        // Whole 8-byte blocks, the layout the block copy and the device read.
        return BlockCount(width) * BlockCount(height) * 8;
    default:
        break;
    }
    if (format >= kTexFormatUnsized38 && format <= kTexFormatUnsized40)
        return 0;
    if (IsTableBlockFormat(format))
    {
        int alignedWidth = int(w);
        int alignedHeight = int(h);
        AlignToFormatBlock(format, &alignedWidth, &alignedHeight);
        // The product is in bits and the shift makes it bytes: 9 x 5 in format 13 aligns to 16 x
        // 8, and 16 * 8 * 4 >> 3 is 64.
        return (d * size_t(alignedWidth) * size_t(alignedHeight) * kBlockBitsPerPixel[format - kTexFormatBlock13]) >> 3;
    }
    return w * size_t(BytesPerPixelOf(format)) * h;
}

int MipLevelCount(int width, int height, int depth)
{
    return 1 + std::max(FloorLog2(width), std::max(FloorLog2(height), FloorLog2(depth)));
}

int MipLevelSide(int side, int level)
{
    // Shifting an int by 32 or more is undefined, hence the cap at 31.
    return std::max(side >> std::min(level, 31), 1);
}

size_t MipLevelOffset(int width, int height, TextureFormat format, int level)
{
    // MipLevelSide never goes below 1, so without this test an empty image would still be given
    // bytes.
    if (width == 0 || height == 0)
        return 0;
    size_t offset = 0;
    // Adds up the levels before the asked one: level 2 of a 4 x 4 RGB24 image starts at 48 + 12 =
    // 60.
    for (int i = 0; i < level; ++i)
        offset += ImageByteSize(MipLevelSide(width, i), MipLevelSide(height, i), format, 1);
    return offset;
}

size_t MipChainByteSize(int width, int height, TextureFormat format)
{
    return MipLevelOffset(width, height, format, MipLevelCount(width, height, 1));
}

bool PixelCountFits(int width, int height)
{
    const uint32_t w = uint32_t(width);
    const uint32_t h = uint32_t(height);
    if (w >= 0xFFFFFFFDu || h >= 0xFFFFFFFDu)
        return false;
    const uint64_t pixels = uint64_t(w) * uint64_t(h);
    // The first test keeps pixels * 16 from wrapping in 64 bits; the second sets the real limit of
    // 134217727 pixels, so 16384 x 8192 is refused by a single pixel.
    return pixels <= 0xFFFFFFFFull && pixels * 16 <= 0x7FFFFFFFull;
}
