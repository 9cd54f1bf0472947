// libFuzzer target: a Texture2D read from arbitrary bytes by its read
// transfer, uploaded to the recording device, then every stored level read
// with GetPixels32 and level 0 with the texel operations.

#include "FuzzTexture.h"

#include "Runtime/Serialize/TransferObjectBytes.h"

#include <algorithm>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return InitializeTextureFuzzing();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    bytes.assign(data, data + size);
    Texture2D* texture = NewFuzzTexture();
    bool outOfBounds = false;
    ReadObjectFromBytes(*texture, 0, bytes, &outOfBounds);
    texture->SetIsReadable(true);
    texture->UploadToDevice(false);
    const int64_t pixels = int64_t(std::max(texture->PixelWidth(), 1)) * std::max(texture->PixelHeight(), 1);
    // Reading a picture costs its size; larger ones take too long to fuzz.
    if (texture->GetRawImageData() != nullptr && pixels <= (1 << 16))
    {
        std::vector<ColorRGBA32> colors(static_cast<size_t>(pixels));
        for (int mip = 0; mip < texture->StoredMipCount(); ++mip)
            texture->GetPixels32(mip, colors.data());
        texture->GetPixel(0, -1, texture->PixelHeight());
        texture->GetPixelBilinear(0, 0.3f, 1.7f);
        ColorRGBAf block[4];
        texture->GetPixels(0, 0, 2, 2, 0, block);
    }
    DeleteFuzzTexture(texture);
    return 0;
}
