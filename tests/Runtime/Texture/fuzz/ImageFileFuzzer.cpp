// libFuzzer target: arbitrary bytes through the JPEG loader, then the PNG
// loader, into a texture (the placeholder when neither takes them, or for the
// script's load nothing), which then rebuilds its mip chain and uploads to
// the recording device. Inputs that declare pictures above a megapixel are
// skipped.

#include "FuzzTexture.h"

#include "Runtime/Texture/ImageDecoding.h"

#include <cstdint>
#include <vector>

namespace
{
const uint64_t kMaxPixels = 1 << 20;

uint32_t BigEndian(const uint8_t* p, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

// The picture size a PNG header or a JPEG frame marker declares (0 when
// none is found). Larger pictures are decoded correctly but slowly, which
// only costs the fuzzer its time.
uint64_t DeclaredPixels(const uint8_t* data, size_t size)
{
    if (size >= 24 && data[0] == 0x89 && data[1] == 'P')
        return uint64_t(BigEndian(data + 16, 4)) * BigEndian(data + 20, 4);
    uint64_t largest = 0;
    for (size_t i = 0; i + 9 < size; ++i)
    {
        const uint8_t marker = data[i + 1];
        if (data[i] == 0xFF && marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
        {
            const uint64_t pixels = uint64_t(BigEndian(data + i + 5, 2)) * BigEndian(data + i + 7, 2);
            largest = pixels > largest ? pixels : largest;
        }
    }
    return largest;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return InitializeTextureFuzzing();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (DeclaredPixels(data, size) > kMaxPixels)
        return 0;
    // A copy of exactly the input's size, so that any read past it is caught.
    std::vector<uint8_t> bytes(data, data + size);
    Texture2D* texture = NewFuzzTexture();
    // The first byte chooses whether the texture starts with a mip chain.
    if (size != 0 && (bytes[0] & 1) != 0)
        texture->InitStorage(4, 4, kTexFormatARGB32, Texture2D::kInitStorageMipChain, 1);
    // The second whether it drops its pixels, the third whether the script's load takes the bytes.
    const bool unreadable = size != 0 && (bytes[0] & 2) != 0;
    if (size != 0 && (bytes[0] & 4) != 0)
        LoadImageBytesIntoTexture(*texture, bytes.data(), bytes.size(), false, unreadable);
    else
        DecodeImageBytesIntoTexture(*texture, bytes.data(), bytes.size(), false, unreadable);
    DeleteFuzzTexture(texture);
    return 0;
}
