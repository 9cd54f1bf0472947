// Decoding a 1024 x 1024 picture into a texture through the engine's loaders
// against the library alone, in one run:
//   Png1024: LoadPngIntoTexture (ARGB32 rows, bottom row first) against
//   libpng's simplified API reading the same file into an RGBA buffer.
//   Jpeg1024: LoadJpegIntoTexture (RGB24) against a plain libjpeg scanline
//   loop over the same memory.
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Texture/ImageDecoding.h"
#include "Runtime/Image/PngEncoder.h"
#include "Runtime/Texture/Texture2D.h"
#include "bench/Runtime/Image/PngBaseline.h"
#include "Support/ImageFileWriters.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <string>
#include <vector>

namespace
{
const int kSide = 1024;

// The encoded files and the target texture which the benchmarks here share. The device is held by
// value and its address goes to SetGfxDevice, so the object has to outlive every use of that
// device; as the static in Shared() it stays until exit.
struct Pictures
{
    RecordingGfxDevice device;
    std::vector<uint8_t> png;
    std::vector<uint8_t> jpeg;
    Texture2D* texture = nullptr;

    Pictures()
    {
        SetGfxDevice(&device);
        // Smooth shading with a little texture, as a game's art is.
        Image picture(kSide, kSide, kTexFormatRGBA32);
        std::vector<uint8_t> rgb;
        rgb.reserve(size_t(kSide) * kSide * 3);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
            {
                // One RGBA pixel, four bytes in. Red and green are ramps (1023 / 4 = 255 at the
                // far edge), blue is a curved gradient (1023 * 1023 >> 12 = 255, so it fits a
                // byte), and alpha varies by pixel between 248 and 255.
                uint8_t* p = picture.GetRowPtr(y) + x * 4;
                p[0] = uint8_t(x / 4);
                p[1] = uint8_t(y / 4);
                p[2] = uint8_t((x * y) >> 12);
                p[3] = uint8_t(255 - ((x ^ y) & 7));
                // The JPEG is written from three channels, so alpha is dropped here.
                rgb.insert(rgb.end(), p, p + 3);
            }
        dynamic_array<uint8_t> encoded(kMemDefault);
        EncodeImageToPng(picture, encoded);
        png.assign(encoded.begin(), encoded.end());
        jpeg = WriteJpegFile(kSide, kSide, 3, rgb, 90);
        texture = ORREX_NEW(Texture2D, kMemTexture)(kMemTexture, kCreateObjectDefault);
    }
};

// Built on the first call. The benchmarks call it before their timing loops, so making and
// encoding the picture is not measured.
Pictures& Shared()
{
    static Pictures pictures;
    return pictures;
}

// The signature both loaders share, which lets one loop time either of them.
typedef bool (*Loader)(Texture2D&, const uint8_t*, size_t, bool, uint8_t**, std::string*);

// One file decoded again and again into the same texture, whose storage fits.
void DecodeIntoTexture(benchmark::State& state, Loader load, const std::vector<uint8_t>& file)
{
    Texture2D& texture = *Shared().texture;
    for (auto _ : state)
    {
        uint8_t* temporary = nullptr;
        load(texture, file.data(), file.size(), false, &temporary, nullptr);
        benchmark::DoNotOptimize(texture.GetRawImageData());
    }
}

void PngLibrary(benchmark::State& state)
{
    const Pictures& pictures = Shared();
    std::vector<uint8_t> rgba;
    for (auto _ : state)
    {
        DecodePngWithLibpng(pictures.png, rgba);
        benchmark::DoNotOptimize(rgba.data());
    }
}

void PngEngine(benchmark::State& state)
{
    DecodeIntoTexture(state, &LoadPngIntoTexture, Shared().png);
}

void JpegLibrary(benchmark::State& state)
{
    const Pictures& pictures = Shared();
    // Allocated once outside the loop, 1024 * 1024 * 3 = 3,145,728 bytes, so the baseline's time
    // holds no output allocation.
    std::vector<uint8_t> rgb(size_t(kSide) * kSide * 3);
    for (auto _ : state)
    {
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        // Has to be set before jpeg_create_decompress, which already reports its errors through
        // it. The standard handler ends the process on a fatal error, so the calls below need no
        // checks.
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, pictures.jpeg.data(), (unsigned long)pictures.jpeg.size());
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height)
        {
            // jpeg_read_scanlines advances output_scanline, which both ends the loop and picks the
            // row: scanline 2 starts at byte 2 * 1024 * 3 = 6144.
            JSAMPROW row = rgb.data() + size_t(info.output_scanline) * kSide * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        // Valid only once all scanlines have been read; libjpeg treats an earlier call as an
        // error.
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(rgb.data());
    }
}

void JpegEngine(benchmark::State& state)
{
    DecodeIntoTexture(state, &LoadJpegIntoTexture, Shared().jpeg);
}

struct Scenario
{
    const char* name;
    void (*baseline)(benchmark::State&);
    void (*engine)(benchmark::State&);
};

const Scenario kScenarios[] = {
    {"Png1024", &PngLibrary, &PngEngine},
    {"Jpeg1024", &JpegLibrary, &JpegEngine},
};

// The initializer registers the benchmarks during static initialization, before main runs them.
const bool g_Registered = [] {
    for (const Scenario& scenario : kScenarios)
    {
        benchmark::RegisterBenchmark((std::string(scenario.name) + "/baseline").c_str(), scenario.baseline)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(scenario.name) + "/engine").c_str(), scenario.engine)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();
} // namespace
