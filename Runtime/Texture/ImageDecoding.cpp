/*
 * Runs the JPEG loader and then the PNG loader over the bytes and finishes the texture that one of
 * them filled. The loaders get their output memory from PrepareDecodeDestination, either level 0
 * of the texture or a temporary buffer that DecodeInto frees. The two public functions differ only
 * in what DecodeInto does with bytes that neither loader takes: store a placeholder or fail.
 */
#include "Runtime/Texture/ImageDecoding.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Texture/DecodeDestination.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
const int kPlaceholderSide = 8;
// The picture top row first; "R" red, "." white.
const char* const kPlaceholderRows[kPlaceholderSide] = {
    "..RRRR..", ".RR..RR.", ".RR..RR.", "....RR..", "...RR...", "........", "...RR...", "...RR...",
};

// Takes the pointer by reference and clears it, so DecodeInto can call this after each failed
// loader and again at the end without freeing a block twice.
void FreeTemporary(uint8_t*& temporary)
{
    if (temporary != nullptr)
        ORREX_FREE(kMemTexture, temporary);
    temporary = nullptr;
}

// Makes new storage without a mip chain, whatever the texture had before. If that is refused, the
// texture gets no placeholder pixels and the caller is not told.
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
            row[x * 3 + 0] = 255;
            row[x * 3 + 1] = red ? 0 : 255;
            row[x * 3 + 2] = red ? 0 : 255;
        }
    }
}
} // namespace

std::string DeclaredSizeRefusal(uint64_t width, uint64_t height, size_t byteCount)
{
    return "declares " + std::to_string(width) + "x" + std::to_string(height) + " but holds " +
           std::to_string(byteCount) + " bytes";
}

uint8_t* PrepareDecodeDestination(Texture2D& texture, int width, int height, TextureFormat target, bool compress,
                                  uint8_t** temporary, size_t* rowBytes)
{
    // InitStorage runs only when width, height or format differs; a matching texture keeps its
    // storage and is overwritten in place. New storage keeps the mip setting of the old.
    if ((texture.PixelWidth() != width || texture.PixelHeight() != height || texture.GetTextureFormat() != target) &&
        !texture.InitStorage(width, height, target, texture.HasMipChain() ? Texture2D::kInitStorageMipChain : 0, 1))
        return nullptr;
    if (compress)
    {
        const size_t chain = texture.HasMipChain() ? MipChainByteSize(width, height, kTexFormatRGBA32)
                                                   : ImageByteSize(width, height, kTexFormatRGBA32);
        // Checked before allocating, so a refusal leaves *temporary and *rowBytes as they were. A
        // 32768 x 16384 picture needs 2^31 bytes for level 0 alone, one more than INT32_MAX, and
        // is refused.
        if (!PixelCountFits(width, height) || chain > size_t(INT32_MAX))
            return nullptr;
        *temporary = static_cast<uint8_t*>(ORREX_MALLOC(kMemTexture, chain));
        *rowBytes = size_t(width) * 4;
        return *temporary;
    }
    ImageView level;
    // The stored level must be the picture's, or the rows would not fit.
    if (!texture.GetImageView(0, 0, &level) || level.GetWidth() != width || level.GetHeight() != height ||
        level.GetFormat() != target)
        return nullptr;
    *rowBytes = size_t(level.GetRowBytes());
    // The view's first row is the bottom of the picture, so a loader that decodes from the top
    // starts at row height - 1 and steps back by rowBytes.
    return level.GetImageData();
}

namespace
{
// JPEG first, then PNG. Bytes neither takes become the placeholder, or with
// refuseOthers are logged and refused.
bool DecodeInto(Texture2D& texture, const uint8_t* bytes, size_t byteCount, bool compressRequested,
                bool markNonReadable, bool refuseOthers)
{
    const bool compress = compressRequested && gGraphicsCaps.hasCompressionOnLoad;
    uint8_t* temporary = nullptr;
    std::string refusal;
    bool loaded = LoadJpegIntoTexture(texture, bytes, byteCount, compress, &temporary, &refusal);
    if (!loaded)
    {
        // The JPEG loader may have allocated a buffer before it failed. It is freed first, because
        // the PNG loader may store its own pointer in the same variable.
        FreeTemporary(temporary);
        loaded = LoadPngIntoTexture(texture, bytes, byteCount, compress, &temporary, &refusal);
    }
    if (!loaded)
    {
        FreeTemporary(temporary);
        // A refusal is logged in both modes, even when a placeholder follows. The general message
        // below appears only without one, so a failed load logs at most one error from here.
        if (!refusal.empty())
            ErrorString("Image '" + std::string(texture.GetName()) + "' " + refusal);
        if (refuseOthers)
        {
            if (refusal.empty())
                ErrorString("LoadImage: the data is neither a JPEG nor a PNG image");
            return false;
        }
        // Control goes on to the commit below, so the placeholder is uploaded like a decoded
        // picture and the function returns true.
        StorePlaceholder(texture);
    }

    const TextureFormat format = texture.GetTextureFormat();
    FreeTemporary(temporary);
    if (format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5)
        return false;
    // The flags are set before the commit, which uploads, so they are already in place when the
    // upload runs.
    if (markNonReadable)
    {
        texture.SetIsReadable(false);
        texture.SetIsUnreloadable(true);
    }
    texture.CommitWithMipRebuild();
    return true;
}
} // namespace

bool DecodeImageBytesIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t byteCount, bool compressRequested,
                                 bool markNonReadable)
{
    return DecodeInto(texture, bytes, byteCount, compressRequested, markNonReadable, false);
}

bool LoadImageBytesIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t byteCount, bool compressRequested,
                               bool markNonReadable)
{
    return DecodeInto(texture, bytes, byteCount, compressRequested, markNonReadable, true);
}
