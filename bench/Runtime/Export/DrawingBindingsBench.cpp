// Drawing bindings from managed loops, in one run, each against a baseline
// measured alongside:
//   GLVertex: 100,000 GL.Color and GL.Vertex3 pairs in one GL.Begin/GL.End on
//   the recording device, against as many calls of an empty internal call
//   with three floats; the device's own cost of the same immediate calls,
//   made natively, is measured too.
//   DrawMesh: 1,000 Graphics.DrawMesh calls for one camera, against making
//   and queuing as many intermediate renderers natively.
//   TestPlanesAABB: 1,000,000 GeometryUtility.TestPlanesAABB with six
//   planes, against the native test in a loop.
// The engine runs without a player on the recording device; the recorded
// calls and the queued renderers are dropped outside the timing.
#include "ManagedBenchHost.h"

#include "External/shaderlang/ShaderLang.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/ShaderAssets/Material.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
const int kVertices = 100000;
const int kDraws = 1000;
const int kBoxTests = 1000000;

// Holds the device under its recording type, because DropRecordedCalls needs ClearCalls. The
// camera, mesh and material come from managed setup methods, so the native baselines work on the
// objects those methods made.
struct BenchHost
{
    RecordingGfxDevice* device = nullptr;
    MonoMethod* emptyCalls = nullptr;
    MonoMethod* vertices = nullptr;
    MonoMethod* drawMeshes = nullptr;
    MonoMethod* boxTests = nullptr;
    Camera* camera = nullptr;
    Mesh* quad = nullptr;
    PPtr<Orrex::Material> material;
};

// The empty body leaves only the cost of crossing from managed to native code with three floats.
void EmptyThreeFloats(float, float, float)
{
}

void RegisterEmpty()
{
    // Registered as a plain function pointer, so the native signature has to match the managed
    // declaration by hand; the cast hides any mismatch from the compiler.
    RegisterInternalCall("OrrexBench.DrawingLoops::EmptyThreeFloats", reinterpret_cast<const void*>(&EmptyThreeFloats));
}

// Calls a static method and aborts on any exception. RunScript uses it inside the timed loop as
// well, so a throwing loop ends the process instead of reporting a time.
MonoObject* Invoke(MonoMethod* method, void** arguments = nullptr)
{
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    if (exception != nullptr)
        abort();
    return result;
}

// Turns a wrapper returned by a setup method into its native object. Null aborts here, because the
// benchmarks later use the stored pointers unchecked.
template<class T>
T* Resolved(MonoObject* wrapper)
{
    T* object = ConvertWrapper<T>(wrapper);
    if (object == nullptr)
        abort();
    return object;
}

BenchHost& Host()
{
    // Order matters: the shader language and the device are in place before the host starts, and
    // Setup runs before the mesh and the material are requested. The static makes this happen
    // once; later calls, such as those from the drop functions, only return the reference.
    static BenchHost host = [] {
        InitShaderLang();
        BenchHost started;
        started.device = new RecordingGfxDevice();
        SetGfxDevice(started.device);
        StartBenchHost(&RegisterEmpty);
        started.emptyCalls = BenchMethod("DrawingLoops", "EmptyCalls", 1);
        started.vertices = BenchMethod("DrawingLoops", "Vertices", 1);
        started.drawMeshes = BenchMethod("DrawingLoops", "DrawMeshes", 1);
        started.boxTests = BenchMethod("DrawingLoops", "BoxTests", 1);
        started.camera = Resolved<Camera>(Invoke(BenchMethod("DrawingLoops", "Setup", 0)));
        started.quad = Resolved<Mesh>(Invoke(BenchMethod("DrawingLoops", "Quad", 0)));
        started.material = PPtr<Orrex::Material>(Resolved<Orrex::Material>(Invoke(BenchMethod("DrawingLoops", "QuadMaterial", 0))));
        return started;
    }();
    return host;
}

// The loop once per iteration; what it left behind goes outside the timing.
void RunScript(benchmark::State& state, MonoMethod* method, int count, void (*dropLeftovers)())
{
    void* arguments[1] = {&count};
    int64_t collections = 0;
    for (auto _ : state)
    {
        // Counted around each invocation and summed, so a collection during dropLeftovers is left
        // out. A count going from 7 to 9 adds 2.
        const int64_t before = mono_gc_collection_count(0);
        Invoke(method, arguments);
        collections += mono_gc_collection_count(0) - before;
        // Dropping after each iteration keeps the leftovers from piling up: ten iterations of
        // ScriptVertices would otherwise leave a million recorded pairs, and later iterations
        // would run with ever more memory in use.
        state.PauseTiming();
        dropLeftovers();
        state.ResumeTiming();
    }
    // A plain counter, so the report shows the total over all iterations, not an average.
    state.counters["collections"] = benchmark::Counter(double(collections));
    state.SetItemsProcessed(state.iterations() * count);
}

void DropRecordedCalls()
{
    Host().device->ClearCalls();
}

// Empties the queue of the one camera that both draw benchmarks use. Another camera's queue would
// not be touched.
void DropQueuedDraws()
{
    ClearIntermediateRenderers(Host().camera->GetIntermediateRenderers());
}

// For loops that leave nothing on the device or in the camera's queue.
void Nothing()
{
}

void EmptyCalls(benchmark::State& state)
{
    RunScript(state, Host().emptyCalls, kVertices, &Nothing);
}

void ScriptVertices(benchmark::State& state)
{
    RunScript(state, Host().vertices, kVertices, &DropRecordedCalls);
}

// Same shape as the script loop, with one begin and end around all pairs, so the difference
// between the two is what the bindings add.
void NativeVertices(benchmark::State& state)
{
    GfxDevice& device = *Host().device;
    for (auto _ : state)
    {
        device.ImmediateBegin(kPrimitiveTriangles);
        for (int i = 0; i < kVertices; ++i)
        {
            // The colour goes before its vertex, since immediate mode applies the current colour
            // to the vertex that follows.
            device.ImmediateColor(1.0f, 1.0f, 0.0f, 1.0f);
            device.ImmediateVertex(float(i), 1.0f, 2.0f);
        }
        device.ImmediateEnd();
        state.PauseTiming();
        DropRecordedCalls();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void NativeDraws(benchmark::State& state)
{
    BenchHost& host = Host();
    Matrix4x4f matrix;
    // Built once outside the timing; the baseline measures making and queuing renderers, not
    // composing matrices.
    matrix.SetTR(Vector3f(0.0f, 1.0f, 2.0f), Quaternionf::identity);
    for (auto _ : state)
    {
        // The allocation of each renderer is a deliberate part of the timed work. The loop keeps
        // no pointer to them; they are reached again only through the camera's queue, which
        // DropQueuedDraws clears.
        for (int i = 0; i < kDraws; ++i)
            AddIntermediateRenderer(new IntermediateRenderer(matrix, host.quad, host.material, 0, true, true, 0),
                                    host.camera);
        state.PauseTiming();
        DropQueuedDraws();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}

void ScriptDraws(benchmark::State& state)
{
    RunScript(state, Host().drawMeshes, kDraws, &DropQueuedDraws);
}

void NativeBoxTests(benchmark::State& state)
{
    Plane planes[kPlaneFrustumNum];
    FrustumPlanesFromMatrix(Matrix4x4f::identity, planes);
    // Taken as centre and half size, the box spans 0 to 0.5 in x, 0.25 to 0.75 in y and -0.25 to
    // 0.25 in z. No plane of the identity frustum rejects it, so the test cannot end early and has
    // to look at all six.
    AABB box(Vector3f(0.25f, 0.5f, 0.0f), Vector3f(0.25f, 0.25f, 0.25f));
    for (auto _ : state)
    {
        int inside = 0;
        for (int i = 0; i < kBoxTests; ++i)
        {
            // Makes the compiler assume the planes may have changed, so it cannot compute the test
            // once and reuse the result for the whole loop.
            benchmark::DoNotOptimize(planes);
            inside += IntersectAABBPlaneBounds(box, planes, kPlaneFrustumNum) ? 1 : 0;
        }
        // Uses the sum, without which the tests could be removed as dead code.
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * kBoxTests);
}

void ScriptBoxTests(benchmark::State& state)
{
    RunScript(state, Host().boxTests, kBoxTests, &Nothing);
}
} // namespace

// The counts differ, so milliseconds scale differently: one millisecond is 10 ns per vertex pair,
// 1 µs per draw and 1 ns per box test.
BENCHMARK(EmptyCalls)->Name("GLVertex/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(NativeVertices)->Name("GLVertex/DeviceNatively")->Unit(benchmark::kMillisecond);
BENCHMARK(ScriptVertices)->Name("GLVertex/ColorAndVertex3")->Unit(benchmark::kMillisecond);
BENCHMARK(NativeDraws)->Name("DrawMesh/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(ScriptDraws)->Name("DrawMesh/GraphicsDrawMesh")->Unit(benchmark::kMillisecond);
BENCHMARK(NativeBoxTests)->Name("TestPlanesAABB/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(ScriptBoxTests)->Name("TestPlanesAABB/GeometryUtility")->Unit(benchmark::kMillisecond);
