/*
 * Makes a UIImage from PNG data by reading only its header. FromPNGFile loads the file and leaves
 * the checks to FromPNGBytes, which takes the size from the header and keeps the encoded bytes as
 * they are; no pixels are decoded.
 */
#include "Platform/uikit/UIImage.h"

#include "Runtime/Core/Utilities/FileContents.h"

namespace
{
const uint8_t kPNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// The largest side the simulated services hand out. [Units: pixels]
const uint32_t kMaxImageSide = 16384;

uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    // Each byte is widened before its shift, so a high first byte does not run into an int's sign
    // bit. 00 00 02 80 gives 2 * 256 + 128 = 640.
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}
} // namespace

std::shared_ptr<UIImage> UIImage::FromPNGBytes(std::vector<uint8_t> bytes, std::string* error)
{
    // The signature, then the IHDR chunk: length, type, width, height.
    if (bytes.size() < 24 || !std::equal(kPNGSignature, kPNGSignature + 8, bytes.begin()) ||
        std::string(bytes.begin() + 12, bytes.begin() + 16) != "IHDR")
    {
        *error = "not a PNG image";
        return nullptr;
    }
    // 8 bytes of signature, 4 of length and 4 of type put the width at 16 and the height at 20;
    // the 24 bytes required above cover both.
    const uint32_t width = ReadBigEndian32(&bytes[16]);
    const uint32_t height = ReadBigEndian32(&bytes[20]);
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide)
    {
        *error = "the PNG image's size is out of range";
        return nullptr;
    }
    std::shared_ptr<UIImage> image = std::make_shared<UIImage>();
    image->width = int(width);
    image->height = int(height);
    image->png = std::move(bytes);
    return image;
}

std::shared_ptr<UIImage> UIImage::FromPNGFile(const std::string& path, std::string* error)
{
    std::string text;
    std::string reason;
    if (!ReadStringFromFile(&text, path, &reason))
    {
        *error = path + " could not be read: " + reason;
        return nullptr;
    }
    std::shared_ptr<UIImage> image = FromPNGBytes(std::vector<uint8_t>(text.begin(), text.end()), error);
    if (image == nullptr)
        *error = path + ": " + *error;
    return image;
}
