// The PVRTC software decoder on a 1024 x 1024 4-bit level against
// PNG-decoding the same picture (what the decoder gives, PNG-encoded) with
// libpng's simplified API, in one run: the decoder must not cost more than
// loading the picture from a PNG file.
#include "Runtime/Image/Image.h"
#include "Runtime/Image/PVRTCDecompressor.h"
#include "Runtime/Image/PngEncoder.h"
#include "PngBaseline.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
const int kSide = 1024;

struct Level
{
    std::vector<uint8_t> pvrtc;
    std::vector<uint8_t> png;

    Level()
    {
        pvrtc.resize(ImageByteSize(kSide, kSide, kTexFormatPVRTC_RGBA4));
        uint32_t state = 7;
        for (size_t i = 0; i < pvrtc.size(); i += 4)
        {
            state = state * 1664525u + 1013904223u;
            // Colour words vary slowly, modulation words freely.
            const uint32_t word = (i / 4) % 2 == 0 ? state : (0x80008000u | ((uint32_t(i) >> 6) * 0x00210421u));
            for (int b = 0; b < 4; ++b)
                pvrtc[i + b] = uint8_t(word >> (8 * b));
        }
        Image decoded(kSide, kSide, kTexFormatRGBA32);
        DecompressNativeFormat(kTexFormatPVRTC_RGBA4, kSide, kSide, pvrtc.data(), kSide, kSide, decoded.GetImageData());
        dynamic_array<uint8_t> encoded(kMemDefault);
        EncodeImageToPng(decoded, encoded);
        png.assign(encoded.begin(), encoded.end());
    }
};

const Level& Shared()
{
    static Level level;
    return level;
}

void DecodePng(benchmark::State& state)
{
    const Level& level = Shared();
    std::vector<uint8_t> rgba;
    for (auto _ : state)
    {
        DecodePngWithLibpng(level.png, rgba);
        benchmark::DoNotOptimize(rgba.data());
    }
}

void DecodePVRTC(benchmark::State& state)
{
    const Level& level = Shared();
    std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4);
    for (auto _ : state)
    {
        DecompressNativeFormat(kTexFormatPVRTC_RGBA4, kSide, kSide, level.pvrtc.data(), kSide, kSide, rgba.data());
        benchmark::DoNotOptimize(rgba.data());
    }
}

BENCHMARK(DecodePng)->Name("PVRTC1024/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(DecodePVRTC)->Name("PVRTC1024/DecompressNativeFormat")->Unit(benchmark::kMillisecond);
} // namespace
