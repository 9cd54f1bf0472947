// Mesh bindings from managed loops, in one run, each against a baseline
// measured alongside:
//   MeshVertices: mesh.vertices of 10,000 vertices read (a new managed array
//   each time) and written, against a native copy of the same 120,000 bytes
//   into a new block; the managed allocation of an array that size is
//   measured too, as the part of a read no binding can spare.
//   MeshFrame: mesh.vertices = v and RecalculateBounds() for 100 meshes of
//   10,000 vertices per frame, against the engine doing the same natively.
//   StaticBatching: StaticBatchingUtility.Combine over 1,000 quads under one
//   root, next to the making of those quads (made and destroyed outside the
//   timing of the combine).
// The engine runs without a player on the recording device.
#include "ManagedBenchHost.h"

#include "External/shaderlang/ShaderLang.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{
const int kVertexCount = 10000;
const int kFrameMeshes = 100;
const int kVertexCalls = 100;

struct BenchHost
{
    MonoMethod* newVertexArrays = nullptr;
    MonoMethod* readVertices = nullptr;
    MonoMethod* writeVertices = nullptr;
    MonoMethod* dynamicFrames = nullptr;
    MonoMethod* makeQuads = nullptr;
    MonoMethod* combineQuads = nullptr;
    MonoMethod* destroyQuads = nullptr;
    std::vector<Mesh*> frameMeshes;
    std::vector<Vector3f> positions;
};

void RegisterNothing()
{
}

MonoObject* Invoke(MonoMethod* method, void** arguments = nullptr)
{
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    if (exception != nullptr)
        abort();
    return result;
}

Mesh* MeshOf(MonoObject* wrapper)
{
    Mesh* mesh = ConvertWrapper<Mesh>(wrapper);
    if (mesh == nullptr)
        abort();
    return mesh;
}

BenchHost& Host()
{
    static BenchHost host = [] {
        InitShaderLang();
        SetGfxDevice(new RecordingGfxDevice());
        StartBenchHost(&RegisterNothing);
        BenchHost started;
        started.newVertexArrays = BenchMethod("MeshLoops", "NewVertexArrays", 1);
        started.readVertices = BenchMethod("MeshLoops", "ReadVertices", 1);
        started.writeVertices = BenchMethod("MeshLoops", "WriteVertices", 1);
        started.dynamicFrames = BenchMethod("MeshLoops", "DynamicFrames", 1);
        started.makeQuads = BenchMethod("MeshLoops", "MakeQuads", 0);
        started.combineQuads = BenchMethod("MeshLoops", "CombineQuads", 0);
        started.destroyQuads = BenchMethod("MeshLoops", "DestroyQuads", 0);
        Invoke(BenchMethod("MeshLoops", "Setup", 0));
        MonoMethod* frameMesh = BenchMethod("MeshLoops", "FrameMesh", 1);
        for (int i = 0; i < kFrameMeshes; ++i)
        {
            void* arguments[1] = {&i};
            started.frameMeshes.push_back(MeshOf(Invoke(frameMesh, arguments)));
        }
        started.positions.resize(kVertexCount);
        for (int i = 0; i < kVertexCount; ++i)
            started.positions[i] = Vector3f(float(i), i * 0.5f, float(-i));
        return started;
    }();
    return host;
}

void RunCounted(benchmark::State& state, MonoMethod* method, int count)
{
    void* arguments[1] = {&count};
    RunCountedBenchLoop(state, method, arguments, count);
}

void NativeVertexCopy(benchmark::State& state)
{
    const Vector3f* positions = Host().positions.data();
    for (auto _ : state)
    {
        for (int i = 0; i < kVertexCalls; ++i)
        {
            // A new block each time, as a read returns a new array.
            std::vector<Vector3f> copy(positions, positions + kVertexCount);
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kVertexCalls);
}

void NewVertexArray(benchmark::State& state)
{
    RunCounted(state, Host().newVertexArrays, kVertexCalls);
}

void ReadVertices(benchmark::State& state)
{
    RunCounted(state, Host().readVertices, kVertexCalls);
}

void WriteVertices(benchmark::State& state)
{
    RunCounted(state, Host().writeVertices, kVertexCalls);
}

void NativeFrame(benchmark::State& state)
{
    BenchHost& host = Host();
    for (auto _ : state)
        for (Mesh* mesh : host.frameMeshes)
        {
            mesh->SetVertices(host.positions.data(), kVertexCount);
            mesh->RecalculateBounds();
        }
    state.SetItemsProcessed(state.iterations() * kFrameMeshes);
}

void ScriptFrame(benchmark::State& state)
{
    int frames = 1;
    void* arguments[1] = {&frames};
    RunCountedBenchLoop(state, Host().dynamicFrames, arguments, kFrameMeshes);
}

void MakeQuads(benchmark::State& state)
{
    BenchHost& host = Host();
    for (auto _ : state)
    {
        Invoke(host.makeQuads);
        state.PauseTiming();
        Invoke(host.destroyQuads);
        state.ResumeTiming();
    }
}

void CombineQuads(benchmark::State& state)
{
    BenchHost& host = Host();
    for (auto _ : state)
    {
        state.PauseTiming();
        Invoke(host.makeQuads);
        state.ResumeTiming();
        Invoke(host.combineQuads);
        state.PauseTiming();
        Invoke(host.destroyQuads);
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK(NativeVertexCopy)->Name("MeshVertices/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(NewVertexArray)->Name("MeshVertices/NewManagedArray")->Unit(benchmark::kMillisecond);
BENCHMARK(ReadVertices)->Name("MeshVertices/Read")->Unit(benchmark::kMillisecond);
BENCHMARK(WriteVertices)->Name("MeshVertices/Write")->Unit(benchmark::kMillisecond);
BENCHMARK(NativeFrame)->Name("MeshFrame/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(ScriptFrame)->Name("MeshFrame/VerticesAndBounds")->Unit(benchmark::kMillisecond);
BENCHMARK(MakeQuads)->Name("StaticBatching/MakeQuads")->Unit(benchmark::kMillisecond);
BENCHMARK(CombineQuads)->Name("StaticBatching/Combine")->Unit(benchmark::kMillisecond);
