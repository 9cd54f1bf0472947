// PNG files into textures through libpng.

#include "Runtime/Texture/ImageDecoding.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Texture/DecodeDestination.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
const size_t kSignatureBytes = 8;
const double kScreenGamma = 2.0;

struct ReadCursor
{
    const uint8_t* next;
    size_t left;
};

void ReadFromCursor(png_structp png, png_bytep data, png_size_t length)
{
    ReadCursor* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
    const size_t count = std::min(size_t(length), cursor->left);
    std::memcpy(data, cursor->next, count);
    cursor->next += count;
    cursor->left -= count;
    // Asked for more than the file holds: a damaged file.
    if (count < length)
        png_error(png, "unexpected end of file");
}

void JumpBackOnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp)
{
}

// RGBA bytes to ARGB: each pixel's little-endian word turned left by a byte.
void MoveAlphaToFront(uint8_t* row, int width)
{
    for (int x = 0; x < width; ++x)
    {
        uint32_t pixel;
        std::memcpy(&pixel, row + size_t(x) * 4, 4);
        pixel = pixel << 8 | pixel >> 24;
        std::memcpy(row + size_t(x) * 4, &pixel, 4);
    }
}

struct PngReadState
{
    png_structp png;
    png_infop info;
    ReadCursor cursor;

    void Destroy() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

// Bytes of the image data chunks, as far as the file holds them.
uint64_t ImageDataBytes(const uint8_t* bytes, size_t byteCount)
{
    uint64_t total = 0;
    size_t at = kSignatureBytes;
    while (byteCount - at >= 8)
    {
        const uint8_t* chunk = bytes + at;
        const uint64_t length = uint64_t(chunk[0]) << 24 | uint64_t(chunk[1]) << 16 | uint64_t(chunk[2]) << 8 | chunk[3];
        if (std::memcmp(chunk + 4, "IDAT", 4) == 0)
            total += std::min<uint64_t>(length, byteCount - at - 8);
        const uint64_t next = uint64_t(at) + 12 + length;
        if (next > byteCount)
            break;
        at = size_t(next);
    }
    return total;
}

// Deflate gives at most 1032 bytes for one (a 258-byte match in two bits),
// so no real file's scan lines (a filter byte and the row's samples each)
// exceed 1032 times its image data plus 1 KB of stream framing. Row bytes
// are rounded down so that interlaced files, whose passes round their own
// rows, are never held to more than they store.
bool ImageDataCanHoldRows(const uint8_t* bytes, size_t byteCount, uint64_t width, uint64_t height,
                          uint64_t bitsPerPixel)
{
    const uint64_t scanLines = height * (1 + width * bitsPerPixel / 8);
    return scanLines <= 1032 * ImageDataBytes(bytes, byteCount) + 1024;
}

// The rows of the picture through the row table, last row of the file first
// in memory; a jump back from libpng lands here, after the table exists.
bool ReadRows(PngReadState& state, png_bytep* rows)
{
    if (setjmp(png_jmpbuf(state.png)) != 0)
        return false;
    png_read_image(state.png, rows);
    png_read_end(state.png, nullptr);
    return true;
}
} // namespace

// Only plain values live between the setjmps and libpng's calls, so its
// longjmp skips no destructor; what is allocated after the first setjmp is
// read through ReadRows, which sets its own.
bool LoadPngIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t byteCount, bool compress,
                        uint8_t** temporary, std::string* refusal)
{
    if (bytes == nullptr || byteCount <= 7 || png_sig_cmp(bytes, 0, kSignatureBytes) != 0)
        return false;
    PngReadState state = {};
    state.cursor.next = bytes;
    state.cursor.left = byteCount;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpBackOnError, IgnoreWarning);
    if (state.png == nullptr)
        return false;
    state.info = png_create_info_struct(state.png);
    if (state.info == nullptr || setjmp(png_jmpbuf(state.png)) != 0)
    {
        state.Destroy();
        return false;
    }
    png_set_read_fn(state.png, &state.cursor, ReadFromCursor);
    png_read_info(state.png, state.info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(state.png, state.info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    if (!ImageDataCanHoldRows(bytes, byteCount, width, height, uint64_t(png_get_channels(state.png, state.info)) * bitDepth))
    {
        if (refusal != nullptr)
            *refusal = DeclaredSizeRefusal(width, height, byteCount);
        state.Destroy();
        return false;
    }

    png_set_strip_16(state.png);
    png_set_packing(state.png);
    const bool grey = (colorType & PNG_COLOR_MASK_COLOR) == 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE || (grey && bitDepth < 8) ||
        png_get_valid(state.png, state.info, PNG_INFO_tRNS))
        png_set_expand(state.png);
    if (grey)
        png_set_gray_to_rgb(state.png);
    // Rows arrive as red, green, blue, alpha; ARGB32 textures get the alpha
    // moved to the front afterwards, in one pass that costs less than
    // libpng's own swap (ImageDecodeBench).
    png_set_filler(state.png, 0xFF, PNG_FILLER_AFTER);
    double fileGamma = 0.0;
    if (png_get_gAMA(state.png, state.info, &fileGamma))
        png_set_gamma(state.png, kScreenGamma, fileGamma);
    png_set_interlace_handling(state.png);
    png_read_update_info(state.png, state.info);

    const int w = int(std::min<png_uint_32>(width, INT32_MAX));
    const int h = int(std::min<png_uint_32>(height, INT32_MAX));
    size_t destinationRowBytes = 0;
    uint8_t* const destination = PrepareDecodeDestination(texture, w, h, compress ? kTexFormatDXT5 : kTexFormatARGB32,
                                                          compress, temporary, &destinationRowBytes);
    // The row table must be addressable with pointers of this size.
    if (destination == nullptr || size_t(h) > SIZE_MAX / sizeof(png_bytep) ||
        png_get_rowbytes(state.png, state.info) > destinationRowBytes)
    {
        state.Destroy();
        return false;
    }
    png_bytep* rows = static_cast<png_bytep*>(ORREX_MALLOC(kMemTexture, size_t(h) * sizeof(png_bytep)));
    if (rows == nullptr)
    {
        state.Destroy();
        return false;
    }
    for (int i = 0; i < h; ++i)
        rows[i] = destination + size_t(h - 1 - i) * destinationRowBytes;
    const bool read = ReadRows(state, rows);
    ORREX_FREE(kMemTexture, rows);
    state.Destroy();
    if (read && !compress)
        for (int y = 0; y < h; ++y)
            MoveAlphaToFront(destination + size_t(y) * destinationRowBytes, w);
    return read;
}
