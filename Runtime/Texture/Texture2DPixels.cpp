// The pixel operations scripts call on a Texture2D.

#include "Runtime/Texture/Texture2D.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Texture/BackBufferWindowRect.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageTexelAccess.h"
#include "Runtime/Image/PVRTCDecompressor.h"
#include "Runtime/Image/PngEncoder.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>

namespace
{
const char* const kUnsupportedWriteFormat = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";
const char* const kUnsupportedReadPixelsFormat = "Unsupported image format - the texture needs to be ARGB32 or RGB24";
const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Takes the byte colours that ReadImageTexel returns to the float colours GetPixel hands to
// scripts.
ColorRGBAf ToFloat(const ColorRGBA32& c)
{
    ColorRGBAf f;
    f.SetFromBytes(c);
    return f;
}

// The side a compressed level is decoded at: raised to the format's decode
// edge and rounded up to a multiple of it.
int DecodeSide(int side, int edge)
{
    // With edge 4, a side of 1 becomes 4, 6 becomes (6 + 3) / 4 * 4 = 8, and 8 stays 8. With edge
    // 1 a positive side comes back unchanged.
    side = std::max(side, edge);
    return (side + edge - 1) / edge * edge;
}

// Gives the smallest width and height a compressed level is decoded at. Formats not listed keep 1
// x 1, so DecodeSide leaves their sides alone.
void DecodeEdges(TextureFormat format, int* edgeWidth, int* edgeHeight)
{
    *edgeWidth = *edgeHeight = 1;
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatETC_RGB4:
    case kTexFormatATC_RGB4:
    case kTexFormatATC_RGBA8:
    case kTexFormatBlock20:
        *edgeWidth = *edgeHeight = 4;
        break;
    // PVRTC blends neighbouring blocks, so the smallest decodable unit is 2 x 2 blocks: 8 x 8
    // texels at 4 bits per pixel, 16 x 8 at 2 bits, where a block is twice as wide.
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        *edgeWidth = *edgeHeight = 8;
        break;
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        *edgeWidth = 16;
        *edgeHeight = 8;
        break;
    default:
        break;
    }
}
} // namespace

// The pointer decides, not the flag: a texture marked non-readable still passes while its CPU copy
// exists. m_IsReadable only selects which message is logged.
bool Texture2D::CheckPixelsReadable() const
{
    if (m_TexData != nullptr)
        return true;
    if (m_IsReadable)
        ErrorStringWithInstanceID(FormatString("Texture '%s' has no data", GetName()), GetInstanceID());
    else
        ErrorStringWithInstanceID(
            FormatString("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can "
                         "make the texture readable in the Texture Import Settings.",
                         GetName()),
            GetInstanceID());
    return false;
}

ColorRGBAf Texture2D::GetPixel(int image, int x, int y) const
{
    if (!CheckPixelsReadable())
        return kWhite;
    if (!IsValidImage(image))
    {
        ErrorString(FormatString("GetPixel called on an undefined image (valid values are 0 - %d", m_ImageCount - 1));
        return kWhite;
    }
    // Uses LevelData rather than GetImageView, which refuses compressed formats; the reader gets
    // the raw bytes with their format instead. x and y are not checked here but passed on with the
    // wrap mode.
    return ToFloat(ReadImageTexel(LevelData(image, 0), m_Width, m_Height, m_TextureFormat, GetWrapMode(), x, y));
}

ColorRGBAf Texture2D::GetPixelBilinear(int image, float u, float v) const
{
    if (!CheckPixelsReadable())
        return kWhite;
    if (!IsValidImage(image))
    {
        ErrorString(FormatString("GetPixelBilinear called on an undefined image (valid values are 0 - %d",
                                 m_ImageCount - 1));
        return kWhite;
    }
    return SampleImageBilinear(LevelData(image, 0), m_Width, m_Height, m_TextureFormat, GetWrapMode(), u, v);
}

// Changes level 0 of the CPU copy only. Smaller levels and the device copies keep their old
// content until Apply is called.
void Texture2D::SetPixel(int image, int x, int y, const ColorRGBAf& color)
{
    if (!CheckPixelsReadable())
        return;
    if (!IsValidImage(image))
    {
        ErrorString(FormatString("SetPixel called on an undefined image (valid values are 0 - %d", m_ImageCount - 1));
        return;
    }
    ImageView view;
    // The CPU copy and the image index are already checked, so a refused view normally means a
    // compressed format, which gets its own message.
    if (GetImageView(image, 0, &view))
        WriteImageTexel(view, x, y, GetWrapMode(), color);
    else if (IsBlockCompressedFormat(m_TextureFormat))
        ErrorString(kUnsupportedWriteFormat);
    else
        ErrorString("Unable to retrieve image reference");
}

// Checks the CPU copy first, so a texture without pixels is reported as such and not as a bad
// level. Without m_MipMap only level 0 passes.
bool Texture2D::CheckPixelLevel(int mip) const
{
    if (!CheckPixelsReadable())
        return false;
    if (IsValidMip(mip))
        return true;
    ErrorString("Invalid mip level");
    return false;
}

bool Texture2D::GetPixels(int x, int y, int width, int height, int mip, ColorRGBAf* colors) const
{
    // An empty rectangle succeeds before any check, even without a CPU copy or with an invalid
    // level, and leaves colors untouched.
    if (width == 0 || height == 0)
        return true;
    if (!CheckPixelLevel(mip))
        return false;
    return ReadImageBlock(LevelData(0, mip), MipLevelSide(m_Width, mip), MipLevelSide(m_Height, mip), m_TextureFormat,
                          x, y, width, height, colors);
}

bool Texture2D::SetPixels(int x, int y, int width, int height, const ColorRGBAf* colors, int arraySize, int mip)
{
    if (width == 0 || height == 0)
        return true;
    if (!CheckPixelLevel(mip))
        return false;
    // LevelData is shared with the reading methods and returns const; the cast is legitimate
    // because this method is non-const and the texture owns the storage. The array size goes along
    // so that the block writer can compare it with the rectangle.
    return WriteImageBlock(const_cast<uint8_t*>(LevelData(0, mip)), MipLevelSide(m_Width, mip),
                           MipLevelSide(m_Height, mip), m_TextureFormat, x, y, width, height, arraySize, colors);
}

void Texture2D::GetPixels32(int mip, ColorRGBA32* colors) const
{
    if (!CheckPixelLevel(mip))
        return;
    const int w = MipLevelSide(m_Width, mip);
    const int h = MipLevelSide(m_Height, mip);
    // Wraps the caller's array as a tightly packed RGBA32 image, so the blits below write straight
    // into it. The array must hold w * h colours.
    const ImageView target(w, h, w * 4, kTexFormatRGBA32, colors);
    if (!IsBlockCompressedFormat(m_TextureFormat))
    {
        ImageView level;
        if (GetImageView(0, mip, &level))
            target.Blit(level, kImageBlitCopy);
        return;
    }
    // Compressed levels are decoded in whole blocks, which can be larger than the level: a 2 x 2
    // DXT1 level decodes to 4 x 4.
    int edgeWidth, edgeHeight;
    DecodeEdges(m_TextureFormat, &edgeWidth, &edgeHeight);
    const int decodeWidth = DecodeSide(w, edgeWidth);
    const int decodeHeight = DecodeSide(h, edgeHeight);
    // When the level already fills whole blocks, as 8 x 8 DXT5 does, it is decoded directly into
    // the caller's array without a temporary image.
    if (decodeWidth == w && decodeHeight == h)
    {
        DecodeCompressedLevel(0, mip, reinterpret_cast<uint8_t*>(colors), w, h);
        return;
    }
    // Decoding at the larger size into the caller's array would overrun it, so a temporary image
    // takes the result and only its w x h corner at (0, 0) is copied. If the allocation or the
    // decoder fails, the array stays as it was.
    Image decoded(decodeWidth, decodeHeight, kTexFormatRGBA32);
    if (decoded.HasData() && DecodeCompressedLevel(0, mip, decoded.GetImageData(), decodeWidth, decodeHeight))
        target.Blit(decoded.SubView(0, 0, w, h), kImageBlitCopy);
}

void Texture2D::SetPixels32(const ColorRGBA32* colors, int arraySize, int mip)
{
    if (!CheckPixelsReadable())
        return;
    ImageView level;
    // Also ends the call for a compressed format or a level that does not exist, with no message
    // from this method.
    if (!GetImageView(0, mip, &level))
        return;
    // Compared in 64 bits so the product cannot overflow. Level 1 of a 16 x 8 texture is 8 x 4 and
    // needs at least 32 colours; extra ones are ignored.
    if (int64_t(arraySize) < int64_t(level.GetWidth()) * level.GetHeight())
    {
        ErrorString("Array size must be at least width*height");
        return;
    }
    // The cast only serves the view's constructor: the blit reads from this view and converts to
    // the texture's own format.
    const ImageView source(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, kTexFormatRGBA32,
                           const_cast<ColorRGBA32*>(colors));
    level.Blit(source, kImageBlitCopy);
}

void Texture2D::ReadPixels(int image, int sourceX, int sourceY, int width, int height, int destinationX,
                           int destinationY, bool flipRows, bool recalculateMipMaps)
{
    if (image < 0 || image >= m_ImageCount)
    {
        ErrorString(FormatString("ReadPixels called on undefined image %d (valid values are 0 - %d", image,
                                 m_ImageCount - 1));
        return;
    }
    if (m_TextureFormat != kTexFormatARGB32 && m_TextureFormat != kTexFormatRGB24)
    {
        ErrorString(kUnsupportedReadPixelsFormat);
        return;
    }
    ImageView level;
    // This is also where a missing CPU copy is caught, as CheckPixelsReadable is not called here.
    if (!GetImageView(image, 0, &level))
    {
        ErrorString("Unable to retrieve image reference");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if (device.GetActiveRenderTexture() == nullptr)
    {
        // The back buffer's origin is the window's.
        if (const Rectf* window = GetBackBufferWindowRect())
        {
            sourceX += int(window->x);
            sourceY += int(window->y);
        }
    }
    if (sourceX < 0)
    {
        width += sourceX;
        sourceX = 0;
    }
    if (sourceY < 0)
    {
        height += sourceY;
        sourceY = 0;
    }
    // A destination left of or below the image loses the same part.
    if (destinationX < 0)
    {
        // destinationX is negative, so adding it shrinks the width and subtracting it moves the
        // source right: destination -3, source 5 and width 10 become 0, 8 and 7.
        width += destinationX;
        sourceX -= destinationX;
        destinationX = 0;
    }
    if (destinationY < 0)
    {
        height += destinationY;
        sourceY -= destinationY;
        destinationY = 0;
    }
    // Cuts off what would pass the right or top edge: at destinationX 60 in a 64 wide image, a
    // width of 10 becomes 4. A rectangle wholly outside ends up zero or negative and is dropped
    // before the device is asked.
    width = std::min(width, PixelWidth() - destinationX);
    height = std::min(height, PixelHeight() - destinationY);
    if (width <= 0 || height <= 0)
        return;
    device.ReadbackImage(level, sourceX, sourceY, width, height, destinationX, destinationY);
    // Flips only the rectangle just read; the rest of the image keeps its row order.
    if (flipRows)
        level.SubView(destinationX, destinationY, width, height).FlipRows();
    if (recalculateMipMaps && m_MipMap)
        RebuildMipMap();
}

bool Texture2D::EncodeToPNG(dynamic_array<uint8_t>& png) const
{
    if (m_TextureFormat != kTexFormatARGB32 && m_TextureFormat != kTexFormatRGB24)
    {
        ErrorString(kUnsupportedReadPixelsFormat);
        return false;
    }
    ImageView level;
    // Both accepted formats are uncompressed, so a refusal here means that the CPU copy or the
    // image itself is missing.
    if (!GetImageView(0, 0, &level))
    {
        ErrorString("Unable to retrieve image reference");
        return false;
    }
    if (!EncodeImageToPng(level, png))
    {
        ErrorString("Failed to encode to PNG");
        return false;
    }
    return true;
}

void Texture2D::Compress(bool /*highQuality*/)
{
    if (!m_IsReadable)
        ErrorStringWithInstanceID(FormatString("Texture '%s' is not readable, Compress will not work. You can make "
                                               "the texture readable in the Texture Import Settings.",
                                               GetName()),
                                  GetInstanceID());
}

bool Texture2D::Resize(int width, int height, TextureFormat format, bool mipmap)
{
    if (!m_IsReadable)
    {
        ErrorString("Texture is not readable.");
        return false;
    }
    if (IsBlockCompressedFormat(format))
    {
        ErrorString("Can't resize to a compressed texture format");
        return false;
    }
    // Tests above concern the new format, not the current one. The size is checked by InitStorage,
    // which keeps the old storage when it refuses. The result has a single image, and the device
    // copies are not asked to be kept.
    return InitStorage(width, height, format, mipmap ? kInitStorageMipChain : 0, 1);
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    if (makeNoLongerReadable)
    {
        // Cleared before the commit below, because the upload drops the CPU copy of a texture that
        // is non-readable by then.
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    // Mip levels cannot be rebuilt from compressed pixels here, so such a texture is committed
    // with the levels it has, whatever updateMipmaps says.
    if (!IsBlockCompressedFormat(m_TextureFormat) && updateMipmaps)
        CommitWithMipRebuild();
    else
        CommitPixels();
}
