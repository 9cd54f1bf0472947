// Uploads of a mesh on Mesa's OpenGL ES 2.0, in one run:
//   ChangedMesh10000: a 10,000-vertex mesh (positions, normals, uv0) whose
//   positions changed, re-uploaded through Mesh::GetSharedVBO, against
//   glBufferData of the same vertex bytes (the baseline).
//   UnchangedMesh: GetSharedVBO of a mesh that did not change (ns per call),
//   against the buffer's own NeedsVertexData query, the least such a check
//   can cost.
#include "External/shaderlang/ShaderLang.h"
#include "Platform/gles/GLESContext.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"
#include "tests/Support/EngineStartup.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Measures what it costs to get a mesh's vertex buffer, both when its positions are marked as
// changed and when nothing has changed. All four benchmarks share one UploadScene, built on first
// use, which holds the GL context, the device, the mesh and a raw buffer for the baseline. The
// scene's constructor already requests the shared buffer once, so the first build stays out of the
// timings. Without a context the scene stays not ready, and ReadyScene skips the benchmark.
const uint32_t kVertexCount = 10000;
const uint32_t kChannels = kShaderChannelMaskVertex | kShaderChannelMaskNormal | kShaderChannelMaskTexCoord0;

struct UploadScene
{
    GfxDeviceGLES20* device = nullptr;
    Mesh* mesh = nullptr;
    std::vector<uint8_t> vertexBytes;
    GLuint rawBuffer = 0;
    // Set last, from the result of the first GetSharedVBO. An early return leaves it false and the
    // pointers null, so go through ReadyScene before using them.
    bool ready = false;

    UploadScene()
    {
        // The context comes first because GL calls need a current one, and the rest of the setup
        // creates a GL device and buffers.
        if (CreateGLESContext(DefaultGLESContextSettings()) != kGLESAPI2)
        {
            std::fprintf(stderr, "no OpenGL ES 2.0 context: %s\n", GetGLESContextError());
            return;
        }
        StartEngineForTests();
        InitShaderLang();
        device = static_cast<GfxDeviceGLES20*>(CreateGfxDeviceGLES20());
        SetGfxDevice(device);

        // A strip of quads: 5,000 columns of two vertices.
        std::vector<Vector3f> positions, normals;
        std::vector<Vector2f> uvs;
        std::vector<uint32_t> indices;
        for (uint32_t v = 0; v < kVertexCount; ++v)
        {
            // Vertices alternate between the bottom and top edge: vertex 7 is column 3, top, at
            // (3, 1, 0).
            positions.push_back(Vector3f((float)(v / 2), (float)(v % 2), 0.0f));
            normals.push_back(Vector3f(0.0f, 0.0f, 1.0f));
            uvs.push_back(Vector2f((float)(v / 2) / kVertexCount, (float)(v % 2)));
        }
        // 5,000 columns make 4,999 quads, hence the q + 1 in the test. Quad 0 uses vertices 0, 1,
        // 2 and 2, 1, 3, and the last one ends at vertex 9,999.
        for (uint32_t q = 0; q + 1 < kVertexCount / 2; ++q)
        {
            uint32_t a = q * 2;
            indices.insert(indices.end(), {a, a + 1, a + 2, a + 2, a + 1, a + 3});
        }
        mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->PostLoad(4);
        mesh->SetVertices(positions.data(), kVertexCount);
        mesh->SetNormals(normals.data(), kVertexCount);
        mesh->SetUV(0, uvs.data(), kVertexCount);
        mesh->ReplaceSubMeshIndices(indices.data(), (uint32_t)indices.size(), 0, 0);
        uint32_t missing = 0;
        ready = mesh->GetSharedVBO(kChannels, missing) != nullptr;

        // The bytes the vertex buffer holds: the interleaved vertices after
        // its 32-byte lead.
        const VertexData& data = mesh->GetVertexData();
        vertexBytes.assign(GLES2VBO::kVertexLead, 0);
        vertexBytes.insert(vertexBytes.end(), data.GetDataPtr(), data.GetDataPtr() + data.GetDataSize());
        // This reserves a name only; the storage comes with each glBufferData in ChangedBaseline.
        glGenBuffers(1, &rawBuffer);
    }
};

UploadScene& Scene()
{
    static UploadScene scene;
    return scene;
}

// The scene, or null with the benchmark skipped when there is no context.
UploadScene* ReadyScene(benchmark::State& state)
{
    UploadScene& scene = Scene();
    if (scene.ready)
        return &scene;
    state.SkipWithError("no OpenGL ES 2.0 context");
    return nullptr;
}

void ChangedBaseline(benchmark::State& state)
{
    UploadScene* ready = ReadyScene(state);
    if (ready == nullptr)
        return;
    UploadScene& scene = *ready;
    for (auto _ : state)
    {
        glBindBuffer(GL_ARRAY_BUFFER, scene.rawBuffer);
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)scene.vertexBytes.size(), scene.vertexBytes.data(), GL_STATIC_DRAW);
        // Unbinds the raw buffer so that it does not stay bound for code that runs later.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)scene.vertexBytes.size());
}

void ChangedThroughMesh(benchmark::State& state)
{
    UploadScene* ready = ReadyScene(state);
    if (ready == nullptr)
        return;
    UploadScene& scene = *ready;
    uint32_t missing = 0;
    for (auto _ : state)
    {
        // The position values stay the same; the mark alone makes the mesh count as changed.
        // Without it the loop would time the unchanged case.
        scene.mesh->MarkChannelsChanged(kShaderChannelMaskVertex, false);
        benchmark::DoNotOptimize(scene.mesh->GetSharedVBO(kChannels, missing));
    }
    // Counts the same bytes as the baseline, so the two throughputs can be compared directly.
    state.SetBytesProcessed(state.iterations() * (int64_t)scene.vertexBytes.size());
}

void UnchangedBaseline(benchmark::State& state)
{
    UploadScene* ready = ReadyScene(state);
    if (ready == nullptr)
        return;
    UploadScene& scene = *ready;
    uint32_t missing = 0;
    // Fetched before the loop, so only the query is timed.
    VBO* vbo = scene.mesh->GetSharedVBO(kChannels, missing);
    for (auto _ : state)
        benchmark::DoNotOptimize(vbo->NeedsVertexData());
}

void UnchangedThroughMesh(benchmark::State& state)
{
    UploadScene* ready = ReadyScene(state);
    if (ready == nullptr)
        return;
    UploadScene& scene = *ready;
    uint32_t missing = 0;
    // Asks for positions and normals, a subset of the channels the scene's constructor already
    // requested.
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.mesh->GetSharedVBO(kShaderChannelMaskVertex | kShaderChannelMaskNormal, missing));
}

// The lambda runs during static initialisation, so the benchmarks are registered before main
// starts. The scene is not built until one of them runs.
const bool g_Registered = [] {
    benchmark::RegisterBenchmark("ChangedMesh10000/baseline", &ChangedBaseline)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ChangedMesh10000/GetSharedVBO", &ChangedThroughMesh)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("UnchangedMesh/baseline", &UnchangedBaseline)->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("UnchangedMesh/GetSharedVBO", &UnchangedThroughMesh)->Unit(benchmark::kNanosecond);
    return true;
}();
} // namespace
