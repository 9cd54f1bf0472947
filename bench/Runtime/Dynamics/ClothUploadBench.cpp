// The cloth renderer's per-frame upload on Mesa's OpenGL ES 2.0 (Upload32):
// a 32 x 32 interactive cloth (1,089 vertices with normals and UVs) steps
// once outside the timing, so that every draw finds new results, then
//   renderer  ClothRenderer::Render with positions, normals and uv0: the
//             cloth's results brought into its arrays, the bounds, the
//             vertex buffer and indices handed over, one indexed draw
//   baseline  glBufferData of the same interleaved vertex bytes and the
//             same indices into buffers of its own, one glDrawElements
#include "PhysicsBenchStart.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/ClothRenderer/ClothRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Transform/Transform.h"
#include "bench/Support/GLES20BenchDevice.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Times how a stepped cloth reaches the GPU, through the engine's renderer and through bare GL
// calls. Both benchmarks work on one UploadScene, which ReadyScene builds on first use and keeps,
// so the cloth carries on from wherever the previous run left it. In each iteration the physics
// step runs with the clock paused, and just the upload and draw are timed. If the scene is not
// ready, the benchmark is skipped before its loop starts.
const int kQuads = 32;

struct UploadScene
{
    GfxDeviceGLES20* device = nullptr;
    InteractiveCloth* cloth = nullptr;
    ClothRenderer* renderer = nullptr;
    ChannelAssigns channels;
    std::vector<uint8_t> vertexBytes;
    std::vector<uint16_t> indices;
    // The baseline's own buffers: vertices in the first, indices in the second.
    GLuint buffers[2] = {0, 0};
    // Stays false when the constructor leaves early or the cloth has no kit cloth, and then
    // nothing else here may be relied on.
    bool ready = false;

    UploadScene()
    {
        // Comes first, since the GL calls further down need a current context.
        device = CreateBenchDeviceGLES20();
        if (device == nullptr)
            return;
        StartPhysicsForBench(0.02f);
        std::vector<Vector3f> positions, normals;
        std::vector<Vector2f> uvs;
        std::vector<uint32_t> triangles;
        for (int j = 0; j <= kQuads; ++j)
            for (int i = 0; i <= kQuads; ++i)
            {
                positions.push_back(Vector3f(2.0f * i / kQuads - 1.0f, 0.0f, 2.0f * j / kQuads - 1.0f));
                normals.push_back(Vector3f(0, 1, 0));
                // The casts matter: dividing the integers would give 0 for every i below 32.
                uvs.push_back(Vector2f((float)i / kQuads, (float)j / kQuads));
            }
        for (int j = 0; j < kQuads; ++j)
            for (int i = 0; i < kQuads; ++i)
            {
                // Rows are 33 vertices apart, so the first quad of row 1 has the corners 33, 34,
                // 66 and 67.
                const uint32_t a = j * (kQuads + 1) + i, b = a + 1, c = a + kQuads + 1, d = c + 1;
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
        Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->SetVertices(positions.data(), (uint32_t)positions.size());
        mesh->SetNormals(normals.data(), (uint32_t)normals.size());
        mesh->SetUV(0, uvs.data(), (uint32_t)uvs.size());
        mesh->ReplaceSubMeshIndices(triangles.data(), (uint32_t)triangles.size(), 0, 0);

        static const char* const kTransformOnly[] = {"Transform", nullptr};
        Orrex::GameObject& sheet = CreateGameObject("Sheet", kTransformOnly);
        // The mesh is flat at y = 0, and the transform lifts it.
        sheet.GetTransformComponent()->SetPosition(Vector3f(0, 1.5f, 0));
        cloth = static_cast<InteractiveCloth*>(AddComponent(sheet, ClassID::InteractiveCloth, nullptr, nullptr));
        cloth->SetMesh(mesh);
        renderer = static_cast<ClothRenderer*>(AddComponent(sheet, ClassID::ClothRenderer, nullptr, nullptr));
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelNormal, kVertexCompNormal);
        channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);

        // What the renderer hands over: 32 bytes interleaved per vertex
        // after the buffer's lead, and the cloth's indices.
        const uint32_t count = cloth->GetRenderVertexCount();
        // 32 + 1,089 x 32 = 34,880 bytes. They stay zero, as the baseline needs their amount and
        // not their values.
        vertexBytes.assign(32 + (size_t)count * 32, 0);
        // A copy taken once, so the timed baseline does not touch the cloth.
        indices.assign(cloth->GetDrawIndices(), cloth->GetDrawIndices() + cloth->GetRenderIndexCount());
        glGenBuffers(2, buffers);
        ready = cloth->GetKitCloth() != nullptr && count == (kQuads + 1) * (kQuads + 1);
    }

    void Step() { GetPhysicsManager().FixedUpdate(); }
};

UploadScene* ReadyScene(benchmark::State& state)
{
    // Constructed by whichever benchmark asks first, ahead of its timed loop.
    static UploadScene scene;
    if (scene.ready)
        return &scene;
    // After this the caller must return without entering its loop, which the null result tells it.
    state.SkipWithError("no OpenGL ES 2.0 context or no cloth");
    return nullptr;
}

void UploadBaseline(benchmark::State& state)
{
    UploadScene* scene = ReadyScene(state);
    if (scene == nullptr)
        return;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene->Step();
        state.ResumeTiming();
        glBindBuffer(GL_ARRAY_BUFFER, scene->buffers[0]);
        // Hands over the full store each time, as the data of a moving cloth changes as a whole.
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)scene->vertexBytes.size(), scene->vertexBytes.data(),
                     GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene->buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(scene->indices.size() * 2), scene->indices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        // Vertex 0 starts at byte 32, behind the lead, and vertex 1 at byte 64. Just the 12
        // position bytes of each vertex are fetched, though all 32 are uploaded.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, (const void*)32);
        // The null pointer is an offset of 0 into the bound index buffer, so that binding must
        // still be in place.
        glDrawElements(GL_TRIANGLES, (GLsizei)scene->indices.size(), GL_UNSIGNED_SHORT, nullptr);
        // Puts the bindings back to none, since the renderer's device uses the same context.
        glDisableVertexAttribArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // Counts the vertex bytes and leaves out the indices. The renderer's benchmark reports the
    // same amount, so the two rates compare directly.
    state.SetBytesProcessed(state.iterations() * (int64_t)scene->vertexBytes.size());
}

void UploadRenderer(benchmark::State& state)
{
    UploadScene* scene = ReadyScene(state);
    if (scene == nullptr)
        return;
    // Stepping uploads nothing, so the device's count over the loop is the
    // renderer's.
    const int before = scene->device->GetFrameStats().vertexBufferUploads;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene->Step();
        state.ResumeTiming();
        scene->renderer->Render(0, scene->channels);
    }
    const int uploads = scene->device->GetFrameStats().vertexBufferUploads - before;
    state.SetBytesProcessed(state.iterations() * (int64_t)scene->vertexBytes.size());
    // The check avoids a division by zero when no iteration ran.
    state.counters["buffer_uploads_per_frame"] = state.iterations() > 0 ? (double)uploads / state.iterations() : 0;
}

const bool g_Registered = [] {
    benchmark::RegisterBenchmark("Upload32/baseline", &UploadBaseline)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Upload32/renderer", &UploadRenderer)->Unit(benchmark::kMicrosecond);
    return true;
}();
} // namespace
