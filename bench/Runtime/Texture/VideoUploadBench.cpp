// A 640 x 480 video frame going to Mesa's OpenGL ES 2.0 through
// BaseVideoTexture::UploadFrame (edge row and column copied, then the
// 641 x 481 buffer sent with UploadTextureSubData2D) against a raw
// glTexSubImage2D of the same 641 x 481 RGBA rows (the baseline), in one run;
// each upload ends with glFinish.
//   RGBA32: a buffer in the format the GPU takes as it is.
//   ARGB32: the base class's own buffer format, converted by the blitter
//   before it goes to the GPU.
#include "Runtime/ClassRegistry/RegisterAllClasses.h"
#include "Runtime/Texture/BaseVideoTexture.h"
#include "Support/GLES20BenchDevice.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
const int kVideoWidth = 640;
const int kVideoHeight = 480;

class FrameVideoTexture : public BaseVideoTexture
{
public:
    explicit FrameVideoTexture(TextureFormat format) : BaseVideoTexture(kMemTexture, kCreateObjectDefault), m_Format(format) {}
    void UpdateVideo() override { UploadFrame(); }
    TextureFormat BufferFormat() const override { return m_Format; }

private:
    TextureFormat m_Format;
};

struct VideoScene
{
    GfxDeviceGLES20* device = nullptr;
    FrameVideoTexture* textures[2] = {nullptr, nullptr}; // RGBA32, ARGB32
    std::vector<uint8_t> rows;
    int rowLength = 0, rowCount = 0;
    bool ready = false;

    VideoScene()
    {
        device = CreateBenchDeviceGLES20();
        if (device == nullptr)
            return;
        RegisterAllClasses();
        Object::FinalizeClassRegistry();
        const TextureFormat formats[2] = {kTexFormatRGBA32, kTexFormatARGB32};
        for (int i = 0; i < 2; ++i)
        {
            textures[i] = ORREX_NEW(FrameVideoTexture, kMemTexture)(formats[i]);
            Object::AssignRuntimeInstanceID(textures[i]);
            textures[i]->InitVideoMemory(kVideoWidth, kVideoHeight);
            uint32_t* buffer = textures[i]->GetImageBuffer();
            const size_t pixels = size_t(textures[i]->GetBufferRowLength()) * size_t(textures[i]->GetBufferRows());
            for (size_t p = 0; p < pixels; ++p)
                buffer[p] = uint32_t(p * 2654435761u);
        }
        rowLength = textures[0]->GetBufferRowLength();
        rowCount = textures[0]->GetBufferRows();
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(textures[0]->GetImageBuffer());
        rows.assign(bytes, bytes + size_t(rowLength) * size_t(rowCount) * 4);
        ready = true;
    }

    void UploadRaw()
    {
        glBindTexture(GL_TEXTURE_2D, GLuint(textures[0]->GetTextureID()));
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, rowLength, rowCount, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        glFinish();
        // The device's binding cache must not believe in a bind it did not make.
        device->InvalidateState();
    }
};

VideoScene& Scene()
{
    static VideoScene scene;
    return scene;
}

void RawUpload(benchmark::State& state)
{
    VideoScene& scene = Scene();
    if (!scene.ready)
        state.SkipWithError("no OpenGL ES 2.0 context");
    for (auto _ : state)
        scene.UploadRaw();
}

template<int index>
void UploadFrame(benchmark::State& state)
{
    VideoScene& scene = Scene();
    if (!scene.ready)
        state.SkipWithError("no OpenGL ES 2.0 context");
    for (auto _ : state)
    {
        scene.textures[index]->UploadFrame();
        glFinish();
    }
}

struct Scenario
{
    const char* name;
    void (*baseline)(benchmark::State&);
    void (*engine)(benchmark::State&);
};

const Scenario kScenarios[] = {
    {"Video640x480RGBA32", &RawUpload, &UploadFrame<0>},
    {"Video640x480ARGB32", &RawUpload, &UploadFrame<1>},
};

const bool g_Registered = [] {
    for (const Scenario& scenario : kScenarios)
    {
        benchmark::RegisterBenchmark((std::string(scenario.name) + "/baseline").c_str(), scenario.baseline)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string(scenario.name) + "/UploadFrame").c_str(), scenario.engine)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();
} // namespace
