// Queued mesh renderers drawn on Mesa's OpenGL ES 2.0 with one material
// pass, in one run:
//   DynamicQuads1000: 1,000 small quads of one mesh through
//   MeshRenderer::RenderMultiple (dynamic batches) against the same drawn
//   one by one with each renderer's own draw (the baseline).
//   StaticBatch1000: 1,000 submeshes of one combined mesh, statically
//   batched renderers, through RenderMultiple against one by one.
// Each iteration ends with glFinish, so the GPU's share is counted.
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshFilter.h"
#include "Runtime/MeshRenderer/MeshRenderer.h"
#include "Runtime/GfxDevice/DrawBatchQueue.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Support/GLES20BenchDevice.h"
#include "tests/Support/EngineStartup.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// Compares drawing 1,000 renderers through one RenderMultiple call with drawing them one at a
// time. BatchScene is built once, on first use, and prepares two entry lists: one where all
// renderers share a single-quad mesh, and one where each draws its own submesh of a combined mesh.
// Draw picks a list and a drawing path from two flags, with the material pass set once before
// timing, so both paths run under the same pass.
const int kObjectCount = 1000;

// A single pass with culling off that reads nothing but the position and writes a constant green,
// so shading adds little to the draw cost.
const std::string kShaderText =
    "Shader \"Flat\" { SubShader { Pass { Cull Off Program \"vp\" { SubProgram \"gles \" { \""
    "!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
    "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n#endif\n"
    "\" } } } } }";

// Builds a row of unit quads, two units apart, with one submesh per quad. Quad 3 spans x from 6 to
// 7, owns vertices 12 to 15 and is submesh 3 with indices 12, 13, 14, 14, 13, 15.
Mesh* NewMesh(int quads)
{
    std::vector<Vector3f> positions;
    for (int q = 0; q < quads; ++q)
        for (int corner = 0; corner < 4; ++corner)
            positions.push_back(Vector3f((float)(corner % 2) + 2.0f * q, (float)(corner / 2), 0.0f));
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->PostLoad(4);
    mesh->SetVertices(positions.data(), (uint32_t)positions.size());
    // The submesh count is set first, so that the loop below has a submesh q to fill.
    mesh->SetSubMeshCount(quads);
    for (int q = 0; q < quads; ++q)
    {
        const uint32_t a = (uint32_t)q * 4;
        const uint32_t indices[6] = {a, a + 1, a + 2, a + 2, a + 1, a + 3};
        mesh->ReplaceSubMeshIndices(indices, 6, q, 0);
    }
    return mesh;
}

MeshRenderer& NewRenderer(Mesh* mesh, int index)
{
    static const char* const kComponents[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
    Orrex::GameObject& gameObject = CreateGameObject("quad", kComponents);
    static_cast<MeshFilter*>(gameObject.QueryComponent(ClassID::MeshFilter))->SetSharedMesh(mesh);
    Transform& transform = *gameObject.GetTransformComponent();
    // Lays the objects out in rows of 32. Index 999 is column 7 of row 31, at about (-0.53, 0.91).
    // With identity view and projection these are clip coordinates, so the grid stays inside the
    // -1 to 1 range.
    transform.SetPosition(Vector3f(-0.95f + 0.06f * (index % 32), -0.95f + 0.06f * (index / 32), 0.0f));
    // A quad becomes 0.02 wide on a 0.06 grid, so neighbours do not overlap.
    transform.SetLocalScale(Vector3f(0.02f, 0.02f, 0.02f));
    return *static_cast<MeshRenderer*>(gameObject.QueryComponent(ClassID::MeshRenderer));
}

struct BatchScene
{
    GfxDeviceGLES20* device = nullptr;
    Orrex::Material* material = nullptr;
    std::vector<DrawBatchEntry> dynamicEntries;
    std::vector<DrawBatchEntry> staticEntries;
    // Stays false if there is no device, if the material could not be created or if its pass 0
    // cannot be set.
    bool ready = false;

    BatchScene()
    {
        StartEngineForTests();
        device = CreateBenchDeviceGLES20();
        if (device == nullptr)
            return;
        SetIsPlaying(true);
        device->SetViewport(0, 0, 480, 320);
        // Identity matrices make the world positions clip positions, which the grid in NewRenderer
        // relies on.
        device->SetProjectionMatrix(Matrix4x4f::identity);
        device->SetViewMatrix(Matrix4x4f::identity);
        BuildSettings* settings = static_cast<BuildSettings*>(
            Object::CreateByClassID(ClassID::BuildSettings, 0, kMemBaseObject, kCreateObjectDefault));
        settings->enableDynamicBatching = true;
        // The settings object with dynamic batching enabled goes into the manager table before
        // anything is drawn.
        SetManagerInTable(kBuildSettingsIndex, settings);
        material = Orrex::Material::CreateFromShaderText(kShaderText, 0);

        Mesh* quad = NewMesh(1);
        Mesh* combined = NewMesh(kObjectCount);
        for (int i = 0; i < kObjectCount; ++i)
        {
            MeshRenderer& dynamic = NewRenderer(quad, i);
            // Read after NewRenderer has placed and scaled the object, so the matrix and transform
            // type describe its final state.
            const TransformInfo& info = dynamic.GetTransformInfo();
            dynamicEntries.push_back(DrawBatchEntry{info.worldMatrix, &dynamic, 0, info.transformType});
            // A static batch is drawn in its root's space: here the identity.
            MeshRenderer& batched = NewRenderer(combined, i);
            // Points the renderer's subset 0 at submesh i of the combined mesh; the entry below
            // carries the same i as its submesh index.
            batched.SetSubsetIndex(0, i);
            staticEntries.push_back(DrawBatchEntry{Matrix4x4f::identity, &batched, i, kNoScaleTransform});
        }
        ready = material != nullptr && material->SetPass(0) != nullptr;
    }
};

BatchScene* ReadyScene(benchmark::State& state)
{
    static BatchScene scene;
    if (scene.ready)
        return &scene;
    state.SkipWithError("no OpenGL ES 2.0 context or no supported pass");
    return nullptr;
}

// The entries with each renderer's own draw, or through RenderMultiple.
void Draw(benchmark::State& state, bool staticBatch, bool batched)
{
    BatchScene* scene = ReadyScene(state);
    if (scene == nullptr)
        return;
    const std::vector<DrawBatchEntry>& entries = staticBatch ? scene->staticEntries : scene->dynamicEntries;
    // The channel assignments returned here are passed to both drawing paths, and the pass is not
    // set again inside the loop.
    const ChannelAssigns* pass = scene->material->SetPass(0);
    for (auto _ : state)
    {
        if (batched)
            MeshRenderer::RenderMultiple(entries.data(), (int)entries.size(), *pass);
        else
        {
            for (const DrawBatchEntry& entry : entries)
            {
                // Render receives a submesh and the channels but no matrix, so the world matrix
                // has to be set before each call.
                scene->device->SetWorldMatrixAndType(entry.matrix, entry.transformType);
                entry.renderer->Render(entry.subMeshIndex, *pass);
            }
        }
        // glFinish waits until the GPU is done, so queued work cannot slip out of the iteration
        // that issued it.
        glFinish();
    }
}

const bool g_Registered = [] {
    // The flags are staticBatch, then batched. The lambdas capture nothing and only fix these two
    // values for Draw.
    benchmark::RegisterBenchmark("DynamicQuads1000/baseline", [](benchmark::State& s) { Draw(s, false, false); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("DynamicQuads1000/RenderMultiple", [](benchmark::State& s) { Draw(s, false, true); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("StaticBatch1000/baseline", [](benchmark::State& s) { Draw(s, true, false); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("StaticBatch1000/RenderMultiple", [](benchmark::State& s) { Draw(s, true, true); })
        ->Unit(benchmark::kMicrosecond);
    return true;
}();
} // namespace
