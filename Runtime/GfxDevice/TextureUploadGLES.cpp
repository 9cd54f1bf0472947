/*
 * Turns pixel data of the texture formats into OpenGL ES 2D texture levels, and reads the colour
 * buffer back into images. A static table indexed by format feeds ResolveUploadFormat, whose
 * answer steers both upload paths: pass the bytes straight to GL, convert them with a blit, or,
 * for whole chains, decode block-compressed data on the CPU first. The bound texture and the
 * pixel-store alignment are GL context state, so each upload path sets both before its transfer
 * calls. Temporary memory belongs to scoped objects, and a null allocation leaves out the level or
 * rectangle concerned.
 */
#include "Runtime/GfxDevice/TextureUploadGLES.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/PVRTCDecompressor.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// Negative, so that the greater-than-zero tests on internalFormat and pixelFormat fail for it just
// as they do for the zeros of an empty row.
const int kNoMapping = -1;

#define ORREX_UNMAPPED(fallback) {kNoMapping, kNoMapping, kNoMapping, fallback}
// Compressed levels go through glCompressedTexImage2D, which takes no pixel format or type, so
// those two stay unmapped.
#define ORREX_COMPRESSED(internal) {internal, kNoMapping, kNoMapping, 0}
#define ORREX_NONE {0, 0, 0, 0}

// The row number is the TextureFormat value, so rows must stay in that order. A fallback has to
// name a row with a GL mapping, because ResolveUploadFormat follows it just once: Alpha16 goes to
// Alpha8, which is mapped.
const TextureFormatGLES kFormats[kTexFormatCount] = {
    ORREX_NONE,                                           // 0
    {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0},            // Alpha8
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0},     // ARGB4444
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 0},                // RGB24
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 0},              // RGBA32
    ORREX_UNMAPPED(kTexFormatRGBA32),                     // ARGB32
    {0, 0, 0, kTexFormatRGBA32},                          // ARGBFloat
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0},         // RGB565
    ORREX_UNMAPPED(kTexFormatRGB24),                      // RGB24Variant
    ORREX_UNMAPPED(kTexFormatAlpha8),                     // Alpha16
    ORREX_COMPRESSED(GL_COMPRESSED_RGB_S3TC_DXT1_EXT),    // DXT1
    ORREX_COMPRESSED(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT),   // DXT3
    ORREX_COMPRESSED(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT),   // DXT5
    ORREX_NONE, ORREX_NONE, ORREX_NONE, ORREX_NONE,       // 13 to 16
    ORREX_NONE, ORREX_NONE, ORREX_NONE, ORREX_NONE,       // 17 to 20
    ORREX_NONE, ORREX_NONE, ORREX_NONE, ORREX_NONE, ORREX_NONE, // 21 to 25
    ORREX_NONE, ORREX_NONE, ORREX_NONE, ORREX_NONE,       // 26 to 29
    ORREX_COMPRESSED(GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG), // PVRTC_RGB2
    ORREX_COMPRESSED(GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG), // PVRTC_RGBA2
    ORREX_COMPRESSED(GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG), // PVRTC_RGB4
    ORREX_COMPRESSED(GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG), // PVRTC_RGBA4
    ORREX_COMPRESSED(GL_ETC1_RGB8_OES),                   // ETC_RGB4
    ORREX_UNMAPPED(0),                                    // ATC_RGB4
    ORREX_UNMAPPED(0),                                    // ATC_RGBA8
    {GL_RGBA, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0},          // BGRA32
    ORREX_NONE, ORREX_NONE, ORREX_NONE,                   // 38 to 40
};

#undef ORREX_UNMAPPED
#undef ORREX_COMPRESSED
#undef ORREX_NONE

// Formats outside the four families print nothing. The range tests rely on the values of a family
// being consecutive.
void PrintDecompressWarning(TextureFormat format)
{
    const char* family = nullptr;
    if (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4)
        family = "PVRTC";
    else if (format >= kTexFormatDXT1 && format <= kTexFormatDXT5)
        family = "DXT";
    else if (format == kTexFormatETC_RGB4)
        family = "ETC";
    else if (format == kTexFormatATC_RGB4 || format == kTexFormatATC_RGBA8)
        family = "ATC";
    if (family != nullptr)
        ConsolePrintf("WARNING: %s texture format is not supported, decompressing texture\n", family);
}

// Reverses the byte order of each of the first count 4-byte pixels.
void SwapDXTChannels(uint8_t* pixels, size_t count)
{
    ConsolePrintf("swapping DXT channels\n");
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t* p = pixels + i * 4;
        std::swap(p[0], p[3]);
        std::swap(p[1], p[2]);
    }
}

// One buffer for the whole chain, sized by the first level that needs it.
class UploadScratch
{
public:
    ~UploadScratch()
    {
        if (m_Data != nullptr)
            ORREX_FREE(kMemTexture, m_Data);
    }
    // With zeroed set the bytes are cleared, so that a level nothing can
    // decode uploads transparent black.
    uint8_t* Take(size_t bytes, bool zeroed)
    {
        // The first successful request fixes the size and the block is not regrown. That suits a
        // mip chain, whose levels do not get larger: a 16x8 level asks for 512 bytes as RGBA32 and
        // the 8x4 level after it reuses them. A larger later request gets null, and after a failed
        // allocation the next level tries again with its own size.
        if (m_Data == nullptr)
        {
            m_Data = static_cast<uint8_t*>(ORREX_MALLOC(kMemTexture, bytes));
            m_Size = m_Data != nullptr ? bytes : 0;
        }
        if (m_Data == nullptr || bytes > m_Size)
            return nullptr;
        if (zeroed)
            std::memset(m_Data, 0, bytes);
        // The same block is handed out again, so the pixels of one level are overwritten by the
        // next; glTexImage2D has copied them by then.
        return m_Data;
    }

private:
    uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
};
// Reads the rectangle as RGBA into a temporary block, then blits it into the
// destination, whose rows need not be the rectangle's width apart.
void ReadThroughRGBA(const ImageView& destination, int left, int bottom, int width, int height)
{
    TemporaryPixels rgba(size_t(width) * size_t(height) * 4);
    if (rgba.Get() == nullptr)
        return;
    // OpenGL ES accepts GL_RGBA with GL_UNSIGNED_BYTE whatever pair the implementation prefers, so
    // this path serves destinations that glReadPixels cannot write directly. The blit then
    // converts the format and spaces the rows.
    glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.Get());
    destination.Blit(ImageView(width, height, width * 4, kTexFormatRGBA32, rgba.Get()), kImageBlitCopy);
}
} // namespace

// The block is null when the allocation fails, so callers test Get before they use it.
TemporaryPixels::TemporaryPixels(size_t bytes, bool zeroed)
    : m_Data(static_cast<uint8_t*>(ORREX_MALLOC(kMemTexture, bytes)))
{
    if (zeroed && m_Data != nullptr)
        std::memset(m_Data, 0, bytes);
}

TemporaryPixels::~TemporaryPixels()
{
    if (m_Data != nullptr)
        ORREX_FREE(kMemTexture, m_Data);
}

const TextureFormatGLES& GetTextureFormatGLES(TextureFormat format)
{
    // Formats arrive unchecked, and a value out of range would index outside the table. Row 0 has
    // neither mapping nor fallback, so such a format resolves to RGBA32.
    if (format < 0 || format >= kTexFormatCount)
        return kFormats[0];
    return kFormats[format];
}

TextureFormat ResolveUploadFormat(TextureFormat format, bool* compressed, bool* decompress)
{
    *compressed = IsBlockCompressedFormat(format);
    *decompress = false;
    const TextureFormatGLES& row = GetTextureFormatGLES(format);
    // The capability array has a length of its own, so the range is tested here too, and ahead of
    // the lookup.
    const bool supported = format >= 0 && format < kGraphicsCapsTextureFormatCount &&
                           gGraphicsCaps.supportsTextureFormat[format];
    if (row.internalFormat > 0 && supported)
        return format;
    // Block-compressed data that cannot go up as it is becomes an uncompressed upload, so the two
    // flags are never both true on return. DXT5 without support returns RGBA32 with decompress
    // true; RGB565 without support also returns RGBA32, but with both flags false, and the caller
    // converts it by blit.
    if (*compressed)
    {
        *compressed = false;
        *decompress = true;
    }
    const TextureFormat result = row.fallback > 0 ? row.fallback : kTexFormatRGBA32;
    if (*decompress)
        PrintDecompressWarning(format);
    return result;
}

void UploadTexture2DGLES(GfxDevice& device, TextureID texture, TextureDimension dimension, const uint8_t* data,
                         int width, int height, TextureFormat format, int mipCount, int mipSkip,
                         const TextureUploadGLESOptions& options)
{
    if (dimension != kTexDim2D)
    {
        ErrorString(FormatString("Incorrect texture dimension! (dimension = %d)", int(dimension)));
        return;
    }
    bool compressed = false;
    bool decompress = false;
    const TextureFormat uploadFormat = ResolveUploadFormat(format, &compressed, &decompress);
    device.SetTexture(0, texture, kTexDim2D);
    // Rows are handed over without padding, whereas GL assumes 4-byte alignment by default: a
    // 3-pixel RGB24 row has 9 bytes, and GL would otherwise step 12 to reach the next.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    const int lastLevel = mipCount - 1;
    // The last level is kept even for a large skip: with mipCount 2, a mipSkip of 3 becomes 1.
    // Negative skips count as 0, and with mipCount 0 the loop below does not run.
    const int skip = std::max(std::min(mipSkip, lastLevel), 0);
    if (gGraphicsCaps.hasMipMaxLevel)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, lastLevel);
    // The quotient of the logarithms is the base 2 logarithm, so a maximum size of 3000 gives
    // level 11. Without gles11 there is no such limit, which INT32_MAX expresses.
    const int highestLevel =
        options.gles11 ? int(std::floor(std::log(float(gGraphicsCaps.maxTextureSize)) / std::log(2.0f))) : INT32_MAX;

    const TextureFormatGLES& gl = GetTextureFormatGLES(uploadFormat);
    GLint internalFormat = gl.internalFormat;
    // GL_EXT_texture_format_BGRA8888, unlike the Apple extension, takes BGRA
    // as the internal format too; GL_RGBA would be refused and the texture
    // left empty.
    if (uploadFormat == kTexFormatBGRA32 && !IsGLExtensionSupported("GL_APPLE_texture_format_BGRA8888") &&
        IsGLExtensionSupported("GL_EXT_texture_format_BGRA8888"))
        internalFormat = GL_BGRA_EXT;
    const int uploadBytesPerPixel = BytesPerPixelOf(uploadFormat);
    UploadScratch scratch;
    const uint8_t* source = data;
    int w = width;
    int h = height;
    for (int level = 0; level <= lastLevel; ++level)
    {
        const int glLevel = level - skip;
        // Levels lie back to back in data, so the size in the source format, not the upload
        // format, leads to the next one.
        const size_t sourceBytes = ImageByteSize(w, h, format);
        const int levelWidth = w;
        const int levelHeight = h;
        // The next level's size and address are settled before any continue, since a level that is
        // left out must still be stepped over. Halving rounds down and stops at 1: 5x2 goes to
        // 2x1, then to 1x1.
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
        const uint8_t* pixels = source;
        if (source != nullptr)
            source += sourceBytes;
        if (level < skip || levelWidth > gGraphicsCaps.maxTextureSize || levelHeight > gGraphicsCaps.maxTextureSize)
            continue;
        if (pixels == nullptr)
            continue;

        if (decompress)
        {
            // DXT and ETC blocks cover 4x4 pixels, so the decoder gets room for a whole block even
            // when the level is smaller: a 2x1 level takes 4 * 4 * 4 = 64 bytes.
            const int scratchWidth = std::max(levelWidth, 4);
            const int scratchHeight = std::max(levelHeight, 4);
            uint8_t* decoded = scratch.Take(size_t(scratchWidth) * size_t(scratchHeight) * 4, true);
            if (decoded == nullptr)
                continue;
            DecompressNativeFormat(format, levelWidth, levelHeight, pixels, scratchWidth, scratchHeight, decoded);
            if (format == kTexFormatDXT3 || format == kTexFormatDXT5)
                SwapDXTChannels(decoded, size_t(levelWidth) * size_t(levelHeight));
            pixels = decoded;
        }
        else if (format != uploadFormat)
        {
            // Converted rows are packed tightly to match the unpack alignment of 1; 5 pixels of
            // RGB24 take 15 bytes.
            const int rowBytes = levelWidth * uploadBytesPerPixel;
            uint8_t* converted = scratch.Take(size_t(rowBytes) * size_t(levelHeight), false);
            if (converted == nullptr)
                continue;
            const ImageView from(levelWidth, levelHeight, RowPitchForFormat(levelWidth, format), format,
                                 const_cast<uint8_t*>(pixels));
            const ImageView to(levelWidth, levelHeight, rowBytes, uploadFormat, converted);
            to.Blit(from, kImageBlitCopy);
            pixels = converted;
        }

        // The limit concerns GL levels, so it is compared with the level number after the skip has
        // been subtracted.
        if (glLevel > highestLevel)
            continue;
        if (gl.internalFormat <= 0)
        {
            ErrorString(options.gles11 ? FormatString("Format not supported: %d!", uploadFormat)
                                       : FormatString("Format not supported: %u!", unsigned(uploadFormat)));
            return;
        }
        // compressed stays true only when the format was returned unchanged, so the byte count
        // taken from uploadFormat is also that of the source data.
        if (compressed)
            glCompressedTexImage2D(GL_TEXTURE_2D, glLevel, GLenum(gl.internalFormat), levelWidth, levelHeight, 0,
                                   GLsizei(ImageByteSize(levelWidth, levelHeight, uploadFormat)), pixels);
        else
            glTexImage2D(GL_TEXTURE_2D, glLevel, internalFormat, levelWidth, levelHeight, 0, GLenum(gl.pixelFormat),
                         GLenum(gl.pixelType), pixels);
    }
}

void UploadTextureSubData2DGLES(GfxDevice& device, TextureID texture, const uint8_t* data, int mipLevel, int x, int y,
                                             int width, int height, int format)
{
    bool compressed = false;
    bool decompress = false;
    // Resolved before the arguments are checked, so a compressed format the GPU lacks prints its
    // warning even though the call then does nothing.
    const TextureFormat uploadFormat = ResolveUploadFormat(format, &compressed, &decompress);
    // Rectangles of compressed levels cannot be replaced.
    if (compressed || decompress || data == nullptr || width <= 0 || height <= 0)
        return;
    device.SetTexture(0, texture, kTexDim2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const TextureFormatGLES& gl = GetTextureFormatGLES(uploadFormat);
    if (uploadFormat == format)
    {
        // mipLevel reaches GL unchanged, so it counts GL levels: after a chain upload with a skip
        // of 1, source level 1 is level 0 here.
        glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, GLenum(gl.pixelFormat), GLenum(gl.pixelType),
                        data);
        return;
    }
    const int rowBytes = RowPitchForFormat(width, uploadFormat);
    // Sized for the rectangle alone and freed on return, by which time GL has copied the pixels.
    TemporaryPixels converted(size_t(rowBytes) * size_t(height));
    if (converted.Get() == nullptr)
        return;
    const ImageView from(width, height, RowPitchForFormat(width, format), format, const_cast<uint8_t*>(data));
    ImageView(width, height, rowBytes, uploadFormat, converted.Get()).Blit(from, kImageBlitCopy);
    glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, GLenum(gl.pixelFormat), GLenum(gl.pixelType),
                    converted.Get());
}

bool ReadbackImageGLES(ImageView& image, int left, int bottom, int width, int height, int destX, int destY)
{
    const TextureFormat format = image.GetFormat();
    if (format != kTexFormatRGBA32 && format != kTexFormatAlpha8 && format != kTexFormatRGB24 &&
        format != kTexFormatARGB32)
        return false;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The rectangle is cut to the image, so that no row lands outside it.
    const ImageView destination = image.SubView(destX, destY, width, height);
    // A rectangle with nothing left after the cut counts as done, hence true; false is kept for
    // unsupported formats.
    if (!destination.HasData() || destination.GetWidth() <= 0 || destination.GetHeight() <= 0)
        return true;
    width = destination.GetWidth();
    height = destination.GetHeight();
    // OpenGL ES 2.0 writes rows back to back, apart from alignment. A 10-pixel-wide part of a
    // 64-pixel-wide RGBA32 image has rows 256 bytes apart instead of 40, so a direct read would
    // put its second row in the wrong place.
    const bool tightRows = destination.GetRowBytes() == RowPitchForFormat(width, format);

    bool direct = format == kTexFormatRGBA32;
    const TextureFormatGLES& gl = GetTextureFormatGLES(format);
    GLenum pixelFormat = GL_RGBA;
    GLenum pixelType = GL_UNSIGNED_BYTE;
    // Besides RGBA bytes, glReadPixels accepts one further pair that the implementation picks, so
    // Alpha8 or RGB24 can be read directly just when that pair equals the table row. ARGB32 has no
    // mapping and goes through RGBA.
    if (!direct && gl.pixelFormat > 0)
    {
        GLint readFormat = 0;
        GLint readType = 0;
        glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
        glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &readType);
        direct = readFormat == gl.pixelFormat && readType == gl.pixelType;
        pixelFormat = GLenum(gl.pixelFormat);
        pixelType = GLenum(gl.pixelType);
    }
    if (direct && tightRows)
        glReadPixels(left, bottom, width, height, pixelFormat, pixelType, destination.GetImageData());
    else
        ReadThroughRGBA(destination, left, bottom, width, height);
    return true;
}
