// Render-target switches on Mesa's OpenGL ES 2.0, and the temporary pool.
//   Switch: 100 cycles of two 64 x 64 render textures and the back buffer
//   through the device's SetRenderTargets (one cached framebuffer for the
//   size, attachments changed) against the same binds and attachments issued
//   with raw GL calls (the baseline), in one run.
//   TempBufferRoundTrip: GetTempBuffer then ReleaseTempBuffer of one
//   matching temporary, the pool holding nothing else (the baseline) or 64
//   free entries of another size that every request looks past.
#include "Runtime/ClassRegistry/RegisterAllClasses.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Texture/RenderBufferManager.h"
#include "Support/GLES20BenchDevice.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <string>

namespace
{
// A cycle makes three switches, two textures and the back buffer, so one iteration is 300
// switches.
const int kCycles = 100;
const int kFreeEntries = 64;

// Holds the two pairs of surfaces that both paths switch between, plus a framebuffer of the raw
// path's own. Building it also sets up the class registry and the pool that TempBufferRoundTrip
// uses.
struct SwitchScene
{
    GfxDeviceGLES20* device = nullptr;
    RenderSurfaceBase* color[2] = {nullptr, nullptr};
    RenderSurfaceBase* depth[2] = {nullptr, nullptr};
    GLuint rawFramebuffer = 0;
    bool ready = false;

    SwitchScene()
    {
        // The classes are registered first and the registry finalized after, both before the
        // device or the pool creates anything.
        RegisterAllClasses();
        Object::FinalizeClassRegistry();
        device = CreateBenchDeviceGLES20();
        if (device == nullptr)
            return;
        for (int i = 0; i < 2; ++i)
        {
            // Each color surface gets a texture name of its own. The depth surfaces get 0, and the
            // raw path attaches them as renderbuffers.
            color[i] = device->CreateRenderColorSurface(device->CreateTextureID(), 64, 64, kRTFormatARGB32, 0);
            depth[i] = device->CreateRenderDepthSurface(0, 64, 64, kDepthFormat24);
        }
        glGenFramebuffers(1, &rawFramebuffer);
        CreateRenderBufferManager();
        ready = color[0] != nullptr && depth[0] != nullptr;
    }

    void SwitchThroughDevice()
    {
        RenderSurfaceBase* backBuffer = nullptr;
        for (int cycle = 0; cycle < kCycles; ++cycle)
        {
            device->SetRenderTargets(1, &color[0], depth[0], 0, 0);
            device->SetRenderTargets(1, &color[1], depth[1], 0, 0);
            // A null entry in the color array, with no depth surface, selects the back buffer.
            device->SetRenderTargets(1, &backBuffer, nullptr, 0, 0);
        }
        glFinish();
    }

    // Keeps one framebuffer and changes its attachments, the same scheme as the device's, so the
    // two paths do comparable work. The status result isn't used, but asking for it is part of the
    // timed work.
    void AttachRaw(int i)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, rawFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLuint(color[i]->textureID), 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth[i]->renderbuffer);
        glCheckFramebufferStatus(GL_FRAMEBUFFER);
    }

    void SwitchWithRawGL()
    {
        for (int cycle = 0; cycle < kCycles; ++cycle)
        {
            AttachRaw(0);
            AttachRaw(1);
            // The value read isn't used; the query itself is part of what is timed.
            GLint bound = 0;
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
            // The attachments must be removed while the framebuffer is still bound, because the
            // calls act on the current binding and the default framebuffer doesn't accept them.
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        glFinish();
    }
};

SwitchScene& Scene()
{
    static SwitchScene scene;
    return scene;
}

void SwitchRaw(benchmark::State& state)
{
    SwitchScene& scene = Scene();
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL ES 2.0 context");
        return;
    }
    for (auto _ : state)
        scene.SwitchWithRawGL();
    // Three switches a cycle, so the rate reported is switches per second.
    state.SetItemsProcessed(state.iterations() * kCycles * 3);
}

void SwitchDevice(benchmark::State& state)
{
    SwitchScene& scene = Scene();
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL ES 2.0 context");
        return;
    }
    for (auto _ : state)
        scene.SwitchThroughDevice();
    state.SetItemsProcessed(state.iterations() * kCycles * 3);
}

// The template argument is the number of free entries that can't serve the timed request.
template<int OtherFreeEntries>
void TempBufferRoundTrip(benchmark::State& state)
{
    SwitchScene& scene = Scene();
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL ES 2.0 context");
        return;
    }
    RenderBufferManager& pool = GetRenderBufferManager();
    // Entries left by an earlier run would change the search length, so the pool is emptied first.
    pool.Cleanup();
    for (int i = 0; i < OtherFreeEntries; ++i)
    {
        // Widths run from 32 to 95, each different, so an entry just released doesn't fit the next
        // request and the pool grows by one each time. The height of 32 keeps even the entry 64
        // wide from matching the 64 x 64 request below.
        RenderTexture* other = pool.GetTempBuffer(32 + i, 32, kDepthFormat24, kRTFormatARGB32, false, false, 0);
        pool.ReleaseTempBuffer(other);
    }
    for (auto _ : state)
    {
        // The first pass may have to create the texture. After that, the one released at the end
        // of each pass is there for the next.
        RenderTexture* rt = pool.GetTempBuffer(64, 64, kDepthFormat24, kRTFormatARGB32, false, false, 0);
        pool.ReleaseTempBuffer(rt);
        benchmark::DoNotOptimize(rt);
    }
    // Releases the free entries so that they don't stay behind for later benchmarks.
    pool.Cleanup();
}

// Registered during static initialization, before main. The scene isn't built until a benchmark
// first asks for it.
const bool g_Registered = [] {
    benchmark::RegisterBenchmark("Switch/baseline", &SwitchRaw)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Switch/GfxDeviceGLES20", &SwitchDevice)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("TempBufferRoundTrip/baseline", &TempBufferRoundTrip<0>);
    benchmark::RegisterBenchmark("TempBufferRoundTrip/64FreeEntries", &TempBufferRoundTrip<kFreeEntries>);
    return true;
}();
} // namespace
