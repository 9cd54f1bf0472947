// Draw calls per second of 1,000 small meshes on Mesa's OpenGL ES 1.1:
// through the engine's 1.1 device (state cache, world-view matrix per draw,
// the vertex buffer's client arrays) against the same draws of the same
// buffers issued with raw 1.1 calls (the baseline), in one run. The scene
// is DrawCallBench's; 1.1 needs a context of its own, so a process of its own.
#include "Platform/gles/GLESContext.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/VBOGLES.h"

#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const int kMeshCount = 1000;

// The layout handed to SetVertexData. The raw draws don't use its offsets but take stride and
// colorOffset from the engine's channel helpers.
struct MeshVertex
{
    float position[3];
    uint8_t color[4];
};

// Both paths draw these same meshes and matrices. The constructor also makes the context and the
// device, and an early return from it leaves ready false, in which case the draw methods must not
// be called.
struct DrawScene
{
    GfxDeviceGLES* device = nullptr;
    std::vector<GLESVBO*> meshes;
    std::vector<Matrix4x4f> worlds;
    // A member and not a local of the constructor, because DrawWithRawGL hands GL this very array
    // on each draw.
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    int colorOffset = 0;
    int stride = 0;
    Matrix4x4f view;
    Matrix4x4f projection;
    ChannelAssigns channels;
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceRasterState* raster = nullptr;
    bool ready = false;

    DrawScene()
    {
        GLESContextSettings settings = DefaultGLESContextSettings();
        settings.forceAPI1 = true;
        // Any other API is refused, since the calls in DrawWithRawGL are those of the
        // fixed-function 1.1 pipeline.
        if (CreateGLESContext(settings) != kGLESAPI1)
        {
            std::fprintf(stderr, "no OpenGL ES 1.1 context: %s\n", GetGLESContextError());
            return;
        }
        device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceForAPI(kGLESAPI1));
        if (device == nullptr)
            return;
        SetGfxDevice(device);
        view.SetIdentity();
        projection.SetOrtho(0.0f, 480.0f, 0.0f, 320.0f, -1.0f, 1.0f);

        // A 2 x 2 pixel quad per mesh, on a grid over the drawable.
        for (int i = 0; i < kMeshCount; ++i)
        {
            MeshVertex vertices[4] = {{{0, 0, 0}, {255, 0, 0, 255}},
                                      {{0, 2, 0}, {0, 255, 0, 255}},
                                      {{2, 2, 0}, {0, 0, 255, 255}},
                                      {{2, 0, 0}, {255, 255, 255, 255}}};
            VertexBufferData data;
            std::memset(&data, 0, sizeof(data));
            data.channelData[kShaderChannelVertex] = &vertices[0].position;
            data.channelData[kShaderChannelColor] = &vertices[0].color;
            data.vertexSize = sizeof(MeshVertex);
            data.vertexCount = 4;
            // Kept as the concrete type so that the raw path can ask for the GL buffer name.
            GLESVBO* vbo = static_cast<GLESVBO*>(device->CreateVBO());
            vbo->SetVertexData(data);
            vbo->SetIndexData({indices, 2, 6});
            meshes.push_back(vbo);
            Matrix4x4f world;
            // Forty meshes to a row, 12 pixels apart: mesh 83 is in column 3, row 2, at (36, 24).
            world.SetTranslate(Vector3f((float)(i % 40) * 12.0f, (float)(i / 40) * 12.0f, 0.0f));
            worlds.push_back(world);
        }
        // Must name the same channels as the vertex data filled in above. The offset and stride
        // worked out from it tell the raw path where the color lies in the meshes' buffers.
        const uint32_t present = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
        int offsets[kShaderChannelCount];
        InterleavedChannelOffsets(present, offsets);
        colorOffset = offsets[kShaderChannelColor];
        stride = GetChannelMaskStride(present);
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);

        // The raw path repeats these states by hand: blending off, depth test on with
        // less-or-equal, depth writes on, culling off. Keep the two in step.
        GfxBlendState blendDesc;
        blend = device->CreateBlendState(blendDesc);
        GfxDepthState depthDesc;
        depthDesc.depthFunc = kFuncLEqual;
        depthDesc.depthWrite = 1;
        depth = device->CreateDepthState(depthDesc);
        GfxRasterState rasterDesc;
        raster = device->CreateRasterState(rasterDesc);
        // Set last, so it is true only when the context, the device and the meshes have all been
        // made.
        ready = true;
    }

    // Shared by both paths, so the clear weighs equally on them.
    void BeginFrame()
    {
        const float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        device->Clear(kGfxClearColor | kGfxClearDepth, clear, 1.0f, 0);
    }

    void DrawWithDevice()
    {
        // Raw calls may have changed GL state since the device last set it, so the cache is
        // dropped before the device relies on it.
        device->InvalidateState();
        device->SetViewport(0, 0, 480, 320);
        device->SetProjectionMatrix(projection);
        device->SetViewMatrix(view);
        BeginFrame();
        device->SetBlendState(blend, 0.0f);
        device->SetDepthState(depth);
        device->SetRasterState(raster);
        for (int i = 0; i < kMeshCount; ++i)
        {
            device->SetWorldMatrix(worlds[i]);
            meshes[i]->DrawIndexed(channels, 0, 6, kVBOTopologyTriangles, 2, 0, 4, 0);
        }
        // Without this wait the time would cover issuing the commands but not their completion.
        glFinish();
    }

    void DrawWithRawGL()
    {
        // The raw path leaves the device's cached state behind it.
        device->InvalidateState();
        // Comes ahead of the raw state calls, so whatever the device's clear sets is overridden by
        // them.
        BeginFrame();
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection.GetPtr());
        // The matrix mode stays on modelview from here on, so each glLoadMatrixf in the loop
        // replaces that matrix and leaves the projection alone.
        glMatrixMode(GL_MODELVIEW);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        for (int i = 0; i < kMeshCount; ++i)
        {
            Matrix4x4f worldView;
            // The 1.1 pipeline applies the projection itself, so a draw needs just view times
            // world.
            MultiplyMatrices4x4(&view, &worlds[i], &worldView);
            glLoadMatrixf(worldView.GetPtr());
            // The pointer calls below record the buffer bound at that moment, so this must come
            // before them. Their pointer arguments are then byte offsets into it, null being the
            // position at offset 0.
            glBindBuffer(GL_ARRAY_BUFFER, meshes[i]->GetArrayBuffer());
            glVertexPointer(3, GL_FLOAT, stride, nullptr);
            glColorPointer(4, GL_UNSIGNED_BYTE, stride, (const void*)(uintptr_t)colorOffset);
            // The indices come from client memory. GL reads the pointer that way only while no
            // element array buffer is bound, and this method binds none itself.
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices);
        }
        // Leaves neither client array enabled nor a vertex buffer bound for whatever draws next.
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glFinish();
    }
};

// Built on first use, before the caller's timing loop, so context and mesh creation stay out of
// the measured time.
DrawScene& Scene()
{
    static DrawScene scene;
    return scene;
}

void RawGL(benchmark::State& state)
{
    DrawScene& scene = Scene();
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL ES 1.1 device");
        return;
    }
    for (auto _ : state)
        scene.DrawWithRawGL();
    // Counts each mesh as one item, which makes the rate reported draw calls per second.
    state.SetItemsProcessed(state.iterations() * kMeshCount);
}

void ThroughDevice(benchmark::State& state)
{
    DrawScene& scene = Scene();
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL ES 1.1 device");
        return;
    }
    for (auto _ : state)
        scene.DrawWithDevice();
    state.SetItemsProcessed(state.iterations() * kMeshCount);
}

// Registers both benchmarks during static initialization, the baseline first. They share the one
// scene, so whichever runs first creates it.
const bool g_Registered = [] {
    benchmark::RegisterBenchmark("SmallMeshes1000/baseline", &RawGL)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SmallMeshes1000/GfxDeviceGLES", &ThroughDevice)->Unit(benchmark::kMillisecond);
    return true;
}();
} // namespace
