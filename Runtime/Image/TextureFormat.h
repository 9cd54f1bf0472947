#pragma once
// Texture formats: their numbers (stored in files as m_TextureFormat), sizes
// and block rules, and the byte-size and mip-chain arithmetic of stored
// images. Stand-alone: callers that only size or name formats include this.
// Images are stored bottom row first; a mip chain is the levels one after
// another from the largest down.

#include <cstddef>
#include <cstdint>

typedef int TextureFormat;

enum
{
    kTexFormatNone = 0,
    kTexFormatAlpha8 = 1,   // one byte of alpha
    kTexFormatARGB4444 = 2, // 16-bit word: alpha 12-15, red 8-11, green 4-7, blue 0-3
    kTexFormatRGB24 = 3,    // bytes red, green, blue
    kTexFormatRGBA32 = 4,   // bytes red, green, blue, alpha
    kTexFormatARGB32 = 5,   // bytes alpha, red, green, blue
    kTexFormatARGBFloat = 6, // four floats: alpha, red, green, blue
    kTexFormatRGB565 = 7,   // 16-bit word: red 11-15, green 5-10, blue 0-4
    kTexFormatRGB24Variant = 8, // the byte layout of RGB24
    kTexFormatAlpha16 = 9,  // one 16-bit channel
    kTexFormatDXT1 = 10,    // 4 x 4 blocks of 8 bytes
    kTexFormatDXT3 = 11,    // 4 x 4 blocks of 16 bytes
    kTexFormatDXT5 = 12,    // 4 x 4 blocks of 16 bytes
    // 13 to 20: block formats no device maps (sizes in the block table).
    kTexFormatBlock13 = 13,
    kTexFormatBlock20 = 20,
    // 21 to 29 are not defined.
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,  // ETC1, 4 x 4 blocks of 8 bytes
    kTexFormatATC_RGB4 = 35,  // 4 x 4 blocks of 8 bytes
    kTexFormatATC_RGBA8 = 36, // 4 x 4 blocks of 16 bytes
    kTexFormatBGRA32 = 37,    // bytes blue, green, red, alpha
    // 38 to 40: compressed formats whose byte size is always 0.
    kTexFormatUnsized38 = 38,
    kTexFormatUnsized40 = 40,
    kTexFormatCount = 41,
};

// Bytes per pixel of an uncompressed format; 0 for the others.
int BytesPerPixelOf(TextureFormat format);
// width * BytesPerPixelOf(format).
int RowPitchForFormat(int width, TextureFormat format);
// 10 to 20, 30 to 36 and 38 to 40.
bool IsBlockCompressedFormat(TextureFormat format);
// 1 to 20 and 30 to 40.
bool FormatIsKnown(TextureFormat format);
// width > 0, height > 0 and a format of 1 to 8 or 37: the images that get
// pixel storage.
bool ImageFormatAccepted(int width, int height, TextureFormat format);
// Rounds the sides up to whole blocks of formats 13 to 20; others unchanged.
void AlignToFormatBlock(TextureFormat format, int* width, int* height);

// Bytes of one image level. [Limit: width, height >= 0] Every caller passes depth 1.
size_t ImageByteSize(int width, int height, TextureFormat format, int depth = 1);
// 1 + the largest floor(log2) of the three sides (a side of 0 counts as 1).
int MipLevelCount(int width, int height, int depth = 1);
// Offset of a level inside a stored chain; 0 when width or height is 0.
size_t MipLevelOffset(int width, int height, TextureFormat format, int level);
// The whole chain: MipLevelOffset of the level after the last.
size_t MipChainByteSize(int width, int height, TextureFormat format);
// Level size: max(side >> level, 1).
int MipLevelSide(int side, int level);

// False when a side, taken as unsigned, is 0xFFFFFFFD or more, when
// width * height overflows 32 bits or when width * height * 16 does not fit
// a signed 32-bit integer. Decoders ask before they allocate.
bool PixelCountFits(int width, int height);
