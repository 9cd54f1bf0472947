// libFuzzer target: the PVRTC and DXT decoders on levels of any size and
// bytes. The first byte picks the format, the next two the size; the rest
// are the level's bytes (padded with zeros to the level's byte size).

#include "FuzzTexture.h"

#include "Runtime/Image/DXTDecompressor.h"
#include "Runtime/Image/ImageTexelAccess.h"
#include "Runtime/Image/PVRTCDecompressor.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
const TextureFormat kFormats[] = {kTexFormatPVRTC_RGB2, kTexFormatPVRTC_RGBA2, kTexFormatPVRTC_RGB4,
                                  kTexFormatPVRTC_RGBA4, kTexFormatDXT1, kTexFormatDXT3, kTexFormatDXT5};
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return InitializeTextureFuzzing();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const TextureFormat format = kFormats[data[0] % 7];
    const bool pvrtc = format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
    // PVRTC: powers of two up to 512 most of the time, any side up to 127 otherwise.
    const bool powers = (data[0] & 0x80) == 0;
    const int width = pvrtc && powers ? 1 << (data[1] % 10) : 1 + data[1] % 127;
    const int height = pvrtc && powers ? 1 << (data[2] % 10) : 1 + data[2] % 127;
    std::vector<uint8_t> level(ImageByteSize(width, height, format), 0);
    std::memcpy(level.data(), data + 3, std::min(level.size(), size - 3));

    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    if (pvrtc)
    {
        DecompressNativeFormat(format, width, height, level.data(), width, height, rgba.data());
        return 0;
    }
    std::vector<ColorRGBAf> colors(size_t(width) * height);
    ReadImageBlock(level.data(), width, height, format, 0, 0, width, height, colors.data());
    const int x = size > 3 ? data[3] % width : 0;
    const int y = size > 4 ? data[4] % height : 0;
    ReadImageBlock(level.data(), width, height, format, x, y, width - x, height - y, colors.data());
    ReadImageTexel(level.data(), width, height, format, data[0] & 1, x - 3, y + 5);
    SampleImageBilinear(level.data(), width, height, format, data[0] & 1, float(x) / 7.0f, float(y) / -3.0f);
    FuzzDevice().ClearCalls();
    return 0;
}
