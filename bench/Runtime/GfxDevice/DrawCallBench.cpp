// Draw calls per second of 1,000 small meshes on Mesa's OpenGL ES 2.0:
// through the engine's device (state cache on, generated fixed-function
// program, built-in uniforms uploaded per draw) against the same draws of the
// same buffers issued with raw GL calls (the baseline), in one run.
//   SmallMeshes: render state set once per frame.
//   StateEveryDraw: blend, depth and raster state set before every draw; the
//   baseline issues the GL state calls each time, the device's cache skips
//   the ones that change nothing.
#include "External/shaderlang/ShaderLang.h"
#include "Platform/gles/GLESContext.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/opengles20/FixedFunctionProgramGLES20.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"
#include "Support/GLES20BenchDevice.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The meshes fill a grid of 40 columns and 25 rows.
const int kMeshCount = 1000;

// The color starts 12 bytes in and a vertex is 16 bytes long. DrawWithRawGL's attribute pointers
// rely on both numbers.
struct MeshVertex
{
    float position[3];
    uint8_t color[4];
};

// The position attribute is fed three floats, and GL fills in w as 1, so the matrix's translation
// takes effect.
const char kRawVertexShader[] = "uniform highp mat4 u_mvp;\n"
                                "attribute highp vec4 a_position;\n"
                                "attribute lowp vec4 a_color;\n"
                                "varying lowp vec4 v_color;\n"
                                "void main() { gl_Position = u_mvp * a_position; v_color = a_color; }\n";
// The varying carries its own precision because a GLSL ES fragment shader has no default precision
// for floats.
const char kRawFragmentShader[] = "varying lowp vec4 v_color;\nvoid main() { gl_FragColor = v_color; }\n";

// Holds what both paths draw: one set of meshes, world matrices and state, so the two timings
// differ in how the calls are issued and not in the data. The constructor builds it once, and the
// draw methods may be called only when ready is true.
struct DrawScene
{
    GfxDeviceGLES20* device = nullptr;
    std::vector<GLES2VBO*> meshes;
    std::vector<Matrix4x4f> worlds;
    Matrix4x4f view;
    Matrix4x4f projection;
    ChannelAssigns channels;
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceRasterState* raster = nullptr;
    GLuint rawProgram = 0;
    GLint rawMVP = -1;
    bool ready = false;

    DrawScene()
    {
        device = CreateBenchDeviceGLES20();
        // Leaves ready false, which makes the benchmarks skip with an error instead of drawing.
        if (device == nullptr)
            return;
        device->SetViewport(0, 0, 480, 320);
        view.SetIdentity();
        // Matches the 480 x 320 viewport, so one world unit is one pixel.
        projection.SetOrtho(0.0f, 480.0f, 0.0f, 320.0f, -1.0f, 1.0f);

        // A 2 x 2 pixel quad per mesh, on a grid over the drawable.
        for (int i = 0; i < kMeshCount; ++i)
        {
            MeshVertex vertices[4] = {{{0, 0, 0}, {255, 0, 0, 255}},
                                      {{0, 2, 0}, {0, 255, 0, 255}},
                                      {{2, 2, 0}, {0, 0, 255, 255}},
                                      {{2, 0, 0}, {255, 255, 255, 255}}};
            uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
            VertexBufferData data;
            std::memset(&data, 0, sizeof(data));
            data.channelData[kShaderChannelVertex] = &vertices[0].position;
            data.channelData[kShaderChannelColor] = &vertices[0].color;
            data.vertexSize = sizeof(MeshVertex);
            data.vertexCount = 4;
            // The concrete type is kept because the raw path needs the GL buffer names behind each
            // mesh.
            GLES2VBO* vbo = static_cast<GLES2VBO*>(device->CreateVBO());
            vbo->SetVertexData(data);
            vbo->SetIndexData({indices, 2, 6});
            meshes.push_back(vbo);
            Matrix4x4f world;
            // Mesh 45 is in column 5, row 1, at (60, 12). The last, 999, is at (468, 288), so the
            // whole grid stays inside the viewport.
            world.SetTranslate(Vector3f((float)(i % 40) * 12.0f, (float)(i / 40) * 12.0f, 0.0f));
            worlds.push_back(world);
        }
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);

        // These three descriptions have a hand-written twin in ApplyRawState. Change one and the
        // other must follow, or the two paths no longer draw with the same state.
        GfxBlendState blendDesc;
        blend = device->CreateBlendState(blendDesc);
        GfxDepthState depthDesc;
        depthDesc.depthFunc = kFuncLEqual;
        depthDesc.depthWrite = 1;
        depth = device->CreateDepthState(depthDesc);
        GfxRasterState rasterDesc;
        raster = device->CreateRasterState(rasterDesc);

        // Needs the GL context that came with the device, so it can't move ahead of the device's
        // creation.
        rawProgram = BuildRawProgram();
        rawMVP = glGetUniformLocation(rawProgram, "u_mvp");
        ready = rawProgram != 0;
    }

    // The compile status isn't read here. A shader that failed to compile makes the link fail,
    // which BuildRawProgram does check.
    static GLuint Compile(GLenum type, const char* source)
    {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    }

    // Returns 0 when linking fails, and the constructor turns that into ready being false.
    static GLuint BuildRawProgram()
    {
        GLuint program = glCreateProgram();
        GLuint vertex = Compile(GL_VERTEX_SHADER, kRawVertexShader);
        GLuint fragment = Compile(GL_FRAGMENT_SHADER, kRawFragmentShader);
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        // Attribute locations take effect at link time, so they must be bound before
        // glLinkProgram. DrawWithRawGL uses 0 and 1 as fixed numbers.
        glBindAttribLocation(program, 0, "a_position");
        glBindAttribLocation(program, 1, "a_color");
        glLinkProgram(program);
        // An attached shader is only marked for deletion and lives on until the program lets go of
        // it.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        return linked == GL_TRUE ? program : 0;
    }

    // The state the device's draws run with, set the raw way.
    static void ApplyRawState()
    {
        // Eight GL calls. With state set before every draw, a frame issues them 1,001 times: once
        // up front and once per mesh.
        glDisable(GL_BLEND);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);
        glPolygonOffset(0.0f, 0.0f);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // Both paths clear through the device, so the clear costs them the same.
    void BeginFrame()
    {
        const float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        device->Clear(kGfxClearColor | kGfxClearDepth, clear, 1.0f, 0);
    }

    void DrawWithDevice(bool stateEveryDraw)
    {
        // A raw run may have changed the program, buffers and state without the device knowing.
        // Dropping the cache makes the device set them again rather than skip calls on stale
        // knowledge.
        device->InvalidateState();
        device->SetViewport(0, 0, 480, 320);
        device->SetViewMatrix(view);
        device->SetProjectionMatrix(projection);
        BeginFrame();
        device->SetBlendState(blend, 0.0f);
        device->SetDepthState(depth);
        device->SetRasterState(raster);
        for (int i = 0; i < kMeshCount; ++i)
        {
            if (stateEveryDraw)
            {
                // These are the objects already set before the loop, so the repeated calls ask for
                // no change.
                device->SetBlendState(blend, 0.0f);
                device->SetDepthState(depth);
                device->SetRasterState(raster);
            }
            device->SetWorldMatrix(worlds[i]);
            meshes[i]->DrawIndexed(channels, 0, 6, kVBOTopologyTriangles, 2, 0, 4, 0);
        }
        // Waits for the drawing to complete, so an iteration's time covers the rendering and not
        // just the queuing of commands.
        glFinish();
    }

    void DrawWithRawGL(bool stateEveryDraw)
    {
        // The raw path leaves the device's cached state behind it.
        device->InvalidateState();
        // The clear goes through the device, so it comes before the raw program and state are set
        // and can't disturb them.
        BeginFrame();
        glUseProgram(rawProgram);
        ApplyRawState();
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        Matrix4x4f viewProjection;
        // Projection times view is the same for the whole frame, which leaves one matrix product
        // per mesh in the loop.
        MultiplyMatrices4x4(&projection, &view, &viewProjection);
        const GLsizei stride = sizeof(MeshVertex);
        for (int i = 0; i < kMeshCount; ++i)
        {
            if (stateEveryDraw)
                ApplyRawState();
            Matrix4x4f mvp;
            MultiplyMatrices4x4(&viewProjection, &worlds[i], &mvp);
            // OpenGL ES 2.0 accepts only GL_FALSE for the transpose argument, so the matrix has to
            // be stored by columns.
            glUniformMatrix4fv(rawMVP, 1, GL_FALSE, mvp.GetPtr());
            glBindBuffer(GL_ARRAY_BUFFER, meshes[i]->GetArrayBuffer(0));
            // The vertices start kVertexLead bytes into the array buffer, so both offsets include
            // it. The pointer calls record the buffer bound at that moment, so the bind must come
            // first.
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (const void*)(uintptr_t)GLES2VBO::kVertexLead);
            // Normalizing turns the bytes 0 to 255 into 0.0 to 1.0, which the shader passes on as
            // the color.
            glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  (const void*)(uintptr_t)(GLES2VBO::kVertexLead + 12));
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshes[i]->GetElementBuffer());
            // With an element buffer bound, the null pointer means offset 0 in that buffer.
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        glDisableVertexAttribArray(0);
        glDisableVertexAttribArray(1);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glFinish();
    }
};

// The scene is built on the first call, when a benchmark first runs, and not at registration. The
// benchmarks call this before their timing loop, so the setup isn't measured.
DrawScene& Scene()
{
    static DrawScene scene;
    return scene;
}

// The flag is a template argument so that each variant is a plain function whose address fits in
// Scenario.
template<bool StateEveryDraw>
void RawGL(benchmark::State& state)
{
    DrawScene& scene = Scene();
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL ES 2.0 context");
        return;
    }
    for (auto _ : state)
        scene.DrawWithRawGL(StateEveryDraw);
    // An item is one draw, so the reported items per second are draw calls per second.
    state.SetItemsProcessed(state.iterations() * kMeshCount);
}

template<bool StateEveryDraw>
void ThroughDevice(benchmark::State& state)
{
    DrawScene& scene = Scene();
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL ES 2.0 context");
        return;
    }
    for (auto _ : state)
        scene.DrawWithDevice(StateEveryDraw);
    state.SetItemsProcessed(state.iterations() * kMeshCount);
}

// One workload with its two implementations, which must draw the same thing for their times to be
// compared.
struct Scenario
{
    const char* name;
    void (*baseline)(benchmark::State&);
    void (*engine)(benchmark::State&);
};

const Scenario kScenarios[] = {
    {"SmallMeshes1000", &RawGL<false>, &ThroughDevice<false>},
    {"StateEveryDraw1000", &RawGL<true>, &ThroughDevice<true>},
};

// The lambda runs during static initialization, so the benchmarks are registered before main
// starts. Each baseline is registered right before its engine counterpart.
const bool g_Registered = [] {
    for (const Scenario& scenario : kScenarios)
    {
        benchmark::RegisterBenchmark((std::string(scenario.name) + "/baseline").c_str(), scenario.baseline)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(scenario.name) + "/GfxDeviceGLES20").c_str(), scenario.engine)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();
} // namespace
