/*
 * Fills a Texture2D from an image file. The fields are checked first, then the loaders decode the
 * file straight into the texture, and the pixels are converted if the fields asked for a format
 * other than the loader's. The mip chain is rebuilt last. Failures are split between a request
 * that cannot be met and a file that cannot be used, so the caller can treat them differently.
 */
#include "TextureImageInput.h"

#include "Runtime/Image/Image.h"
#include "Runtime/Texture/ImageDecoding.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Core/Utilities/FileContents.h"
#include "Runtime/Core/Utilities/PathNames.h"

namespace
{
const char* const kFieldsTheImageGives[] = {"m_Width", "m_Height", "m_CompleteImageSize", "m_ImageCount",
                                            "image data"};

TextureImageResult Fail(std::string* error, const std::string& reason,
                        TextureImageResult result = TextureImageResult::kRefused)
{
    *error = reason;
    return result;
}

bool IsConvertibleFormat(TextureFormat format)
{
    // The picture's size is not known yet, so the format is asked about at 1 x 1. The layout test
    // then narrows the accepted formats to those with integer channels.
    return ImageFormatAccepted(1, 1, format) && BlitterLayoutOf(format).kind == kBlitterLayoutInteger;
}
} // namespace

TextureImageResult ApplyTextureImage(Object& object, const std::string& imagePath, const DataJSON* fields,
                                     std::string* error)
{
    // Cube maps and volumes store more than one image: they take theirs as
    // "image data".
    Texture2D* texture = object.GetClassID() == ClassID::Texture2D ? static_cast<Texture2D*>(&object) : nullptr;
    if (texture == nullptr)
        return Fail(error, "\"image\" is only for Texture2D objects");
    for (const char* field : kFieldsTheImageGives)
        if (fields != nullptr && fields->contains(field))
            return Fail(error, std::string("field \"") + field + "\" is given by the image and must be left out");

    const bool formatGiven = fields != nullptr && fields->contains("m_TextureFormat");
    // Read before decoding, because the loaders set the texture's format to their own.
    const TextureFormat requested = texture->GetTextureFormat();
    if (formatGiven && !IsConvertibleFormat(requested))
        return Fail(error, "an image cannot be stored in m_TextureFormat " + std::to_string(requested) +
                               " (only uncompressed 8-bit formats)");

    std::string bytes;
    if (!ReadStringFromFile(&bytes, imagePath))
        return Fail(error, "cannot read the image \"" + imagePath + "\"", TextureImageResult::kBrokenFile);
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    uint8_t* temporary = nullptr;
    std::string refusal;
    // PNG is tried only when the JPEG loader fails. A loader that leaves text in refusal has given
    // a reason of its own; with none, the file is reported as neither kind.
    if (!LoadJpegIntoTexture(*texture, data, bytes.size(), false, &temporary, &refusal) &&
        !LoadPngIntoTexture(*texture, data, bytes.size(), false, &temporary, &refusal))
    {
        if (!refusal.empty())
            return Fail(error, "Image '" + GetLastPathComponent(imagePath) + "' " + refusal, TextureImageResult::kBrokenFile);
        return Fail(error, "the image \"" + imagePath + "\" is neither a JPEG nor a PNG file the engine reads",
                    TextureImageResult::kBrokenFile);
    }

    if (formatGiven && requested != texture->GetTextureFormat())
    {
        // The decoded pixels are copied out first, since InitStorage sets up the texture's storage
        // anew in the requested format.
        ImageView decoded;
        texture->GetImageView(0, 0, &decoded);
        Image copy(decoded.GetWidth(), decoded.GetHeight(), decoded.GetFormat());
        copy.Blit(decoded, kImageBlitCopy);
        // Taken before InitStorage, so that the new storage has a mip chain if the old one had.
        const int flags = texture->HasMipChain() ? Texture2D::kInitStorageMipChain : 0;
        ImageView converted;
        if (!texture->InitStorage(copy.GetWidth(), copy.GetHeight(), requested, flags, 1) ||
            !texture->GetImageView(0, 0, &converted))
            return Fail(error, "the image \"" + imagePath + "\" does not fit a texture");
        converted.Blit(copy, kImageBlitCopy);
    }
    // The decode and the blit fill the full-size image; the smaller levels are made from it
    // afterwards.
    texture->RebuildMipMap();
    return TextureImageResult::kApplied;
}
