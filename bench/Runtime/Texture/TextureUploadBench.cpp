// Uploading a 1024 x 1024 chain (11 levels) on Mesa's OpenGL ES 2.0 through
// the device's UploadTexture2D against raw glTexImage2D calls of the same
// RGBA32 levels (the baseline), in one run; each upload ends with glFinish.
//   RGBA32: the format the GPU takes as it is.
//   ARGB32: the same pixels stored alpha first, converted by the blitter
//   level by level before they go to the GPU.
#include "Runtime/Image/Image.h"
#include "Support/GLES20BenchDevice.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
const int kSide = 1024;

struct UploadScene
{
    GfxDeviceGLES20* device = nullptr;
    std::vector<uint8_t> rgba;
    std::vector<uint8_t> argb;
    int levels = MipLevelCount(kSide, kSide, 1);
    TextureID texture = 0;
    bool ready = false;

    UploadScene()
    {
        device = CreateBenchDeviceGLES20();
        if (device == nullptr)
            return;
        rgba.resize(MipChainByteSize(kSide, kSide, kTexFormatRGBA32));
        for (size_t i = 0; i < rgba.size(); ++i)
            rgba[i] = uint8_t(i * 7 + (i >> 12));
        argb.resize(rgba.size());
        const ImageView from(int(rgba.size() / 4), 1, int(rgba.size()), kTexFormatRGBA32, rgba.data());
        ImageView(int(argb.size() / 4), 1, int(argb.size()), kTexFormatARGB32, argb.data()).Blit(from, kImageBlitCopy);
        texture = device->CreateTextureID();
        ready = true;
    }

    void UploadRaw()
    {
        glBindTexture(GL_TEXTURE_2D, GLuint(texture));
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const uint8_t* level = rgba.data();
        for (int i = 0, side = kSide; i < levels; ++i, side = side > 1 ? side / 2 : 1)
        {
            glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, level);
            level += size_t(side) * side * 4;
        }
        glFinish();
        // The device's binding cache must not believe in a bind it did not make.
        device->InvalidateState();
    }

    void UploadThroughDevice(const std::vector<uint8_t>& pixels, TextureFormat format)
    {
        device->UploadTexture2D(texture, kTexDim2D, pixels.data(), int(pixels.size()), kSide, kSide, format, levels,
                                1, 0, 0, 0);
        glFinish();
    }
};

UploadScene& Scene()
{
    static UploadScene scene;
    return scene;
}

void RawUpload(benchmark::State& state)
{
    UploadScene& scene = Scene();
    if (!scene.ready)
        state.SkipWithError("no OpenGL ES 2.0 context");
    for (auto _ : state)
        scene.UploadRaw();
}

template<TextureFormat format>
void DeviceUpload(benchmark::State& state)
{
    UploadScene& scene = Scene();
    if (!scene.ready)
        state.SkipWithError("no OpenGL ES 2.0 context");
    const std::vector<uint8_t>& pixels = format == kTexFormatARGB32 ? scene.argb : scene.rgba;
    for (auto _ : state)
        scene.UploadThroughDevice(pixels, format);
}

struct Scenario
{
    const char* name;
    void (*baseline)(benchmark::State&);
    void (*engine)(benchmark::State&);
};

const Scenario kScenarios[] = {
    {"Upload1024RGBA32", &RawUpload, &DeviceUpload<kTexFormatRGBA32>},
    {"Upload1024ARGB32", &RawUpload, &DeviceUpload<kTexFormatARGB32>},
};

const bool g_Registered = [] {
    for (const Scenario& scenario : kScenarios)
    {
        benchmark::RegisterBenchmark((std::string(scenario.name) + "/baseline").c_str(), scenario.baseline)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(scenario.name) + "/UploadTexture2D").c_str(), scenario.engine)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();
} // namespace
