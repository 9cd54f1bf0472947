/*
 * Turns the bytes of an encoded image into texture contents, trying JPEG first and PNG second. If
 * neither loads, the texture gets a small red question mark on white, and unless the result is in
 * a DXT format it is then committed.
 */
#include "Runtime/Graphics/ImageDecoding.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"

namespace
{
const int kPlaceholderSide = 8;
// The picture top row first; "R" red, "." white.
const char* const kPlaceholderRows[kPlaceholderSide] = {
    "..RRRR..", ".RR..RR.", ".RR..RR.", "....RR..", "...RR...", "........", "...RR...", "...RR...",
};

// Takes the pointer by reference and nulls it, so a second call does nothing and the next loader
// starts from null.
void FreeTemporary(uint8_t*& temporary)
{
    if (temporary != nullptr)
        ORREX_FREE(kMemTexture, temporary);
    temporary = nullptr;
}

void StorePlaceholder(Texture2D& texture)
{
    if (!texture.InitStorage(kPlaceholderSide, kPlaceholderSide, kTexFormatRGB24, 0, 1))
        return;
    ImageView level;
    if (!texture.GetImageView(0, 0, &level))
        return;
    for (int y = 0; y < kPlaceholderSide; ++y)
    {
        // Stored bottom row first.
        const char* texels = kPlaceholderRows[kPlaceholderSide - 1 - y];
        uint8_t* row = level.GetRowPtr(y);
        for (int x = 0; x < kPlaceholderSide; ++x)
        {
            const bool red = texels[x] == 'R';
            // Red is 255 in both cases; green and blue alone separate red (255, 0, 0) from white
            // (255, 255, 255).
            row[x * 3 + 0] = 255;
            row[x * 3 + 1] = red ? 0 : 255;
            row[x * 3 + 2] = red ? 0 : 255;
        }
    }
}
} // namespace

// True does not mean that the bytes were decoded, as the placeholder also ends in true. False
// means a DXT result, for which neither the flags nor the commit are applied here.
bool DecodeImageBytesIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t byteCount, bool compressRequested,
                                 bool markNonReadable)
{
    const bool compress = compressRequested && gGraphicsCaps.hasCompressionOnLoad;
    uint8_t* temporary = nullptr;
    bool loaded = LoadJpegIntoTexture(texture, bytes, byteCount, compress, &temporary);
    if (!loaded)
    {
        FreeTemporary(temporary);
        loaded = LoadPngIntoTexture(texture, bytes, byteCount, compress, &temporary);
    }
    if (!loaded)
    {
        FreeTemporary(temporary);
        StorePlaceholder(texture);
    }

    const TextureFormat format = texture.GetTextureFormat();
    FreeTemporary(temporary);
    if (format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5)
        return false;
    if (markNonReadable)
    {
        texture.SetIsReadable(false);
        texture.SetIsUnreloadable(true);
    }
    texture.CommitWithMipRebuild();
    return true;
}
