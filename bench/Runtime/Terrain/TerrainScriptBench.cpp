// Terrains driven by scripts against native loops, in one run:
//   CullFourTerrains/baseline  a frame of the stand-in's passes
//                              (TerrainSceneRenderers.h) for two cameras
//   CullFourTerrains/managed   the same frame through the cameras' cull
//                              entry, the managed Terrain.CullAllTerrains
//   GetHeights513/baseline     Heightmap::GetHeights(0, 0, 513, 513) into a
//                              native float buffer
//   GetHeights513/script       TerrainData.GetHeights(0, 0, 513, 513) from a
//                              managed loop
//   GetHeights513/floor        the runtime's floor under the script's read: a
//                              managed new float[513, 513] with the heights,
//                              already as floats, copied natively into it by
//                              an internal call, which is all a binding that
//                              must return a new array can do
//   GetHeights513Fresh/baseline  the native read into a buffer mapped for the
//                              call, as the managed heap maps each array above
//                              its 1 MB section size (513 x 513 floats are
//                              1,052,676 bytes) and unmaps it once collected
//   GetHeights513Fresh/script  the managed loop again, beside that baseline
// Four 129 x 129 terrains in a 2 x 2 block, seen by an oblique and a top
// camera on the recording device; each frame ends by dropping what the
// cameras queued. Aims: culling within 1.3x, the script's heights within
// 1.3x of their floor.
// "managed_bytes_per_frame" is what one managed frame allocates (the
// per-camera light arrays).
#include "bench/Runtime/Export/ManagedBenchHost.h"
#include "TerrainSceneRenderers.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Terrain/TerrainData.h"
#include "External/shaderlang/ShaderLang.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <vector>

namespace
{
const int kSide = 513;
const int kEverything = -1;

// The heights as GetHeights returns them, made once.
std::vector<float> g_FloorHeights;

// The floor's copy: the ready heights into the managed array as they are.
void CopyHeightsBinding(MonoArray* heights)
{
    if (heights == nullptr || GetMonoArrayLengthSafe(heights) != g_FloorHeights.size())
        abort();
    std::memcpy(GetMonoArrayElements(heights, sizeof(float)), g_FloorHeights.data(),
                g_FloorHeights.size() * sizeof(float));
}

void RegisterCalls()
{
    RegisterInternalCall("OrrexBench.TerrainLoops::CopyHeights", BindingEntry<&CopyHeightsBinding>());
}

MonoObject* Invoke(MonoMethod* method, void** arguments)
{
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    if (exception != nullptr)
        abort();
    return result;
}

struct Scene
{
    std::vector<Camera*> cameras;
    TerrainData* heights = nullptr;
    MonoMethod* readHeights = nullptr;
    MonoMethod* floorHeightReads = nullptr;
    MonoMethod* allocatedBytes = nullptr;

    Scene()
    {
        InitShaderLang();
        SetGfxDevice(new RecordingGfxDevice());
        StartBenchHost(&RegisterCalls);
        SetIsPlaying(true);
        if (GetRenderManagerPtr() == nullptr)
            SetManagerInTable(kRenderManagerIndex, Object::CreateByClassID(ClassID::RenderManager, 0, kMemBaseObject,
                                                                          kCreateObjectDefault));
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        // The scene's light list, where Light.GetLights looks.
        if (GetRenderSettingsPtr() == nullptr)
            SetManagerInTable(kRenderSettingsIndex, Object::CreateByClassID(ClassID::RenderSettings, 0, kMemBaseObject,
                                                                            kCreateObjectDefault));
        if (GetFrameSubsystems().cullTerrains == nullptr)
            abort();
        MonoArray* made = reinterpret_cast<MonoArray*>(InvokeKeptOrAbort(BenchMethod("TerrainLoops", "SetupScene", 0)));
        for (uintptr_t i = 0; i < mono_array_length(made); ++i)
        {
            Camera* camera = ConvertWrapper<Camera>(mono_array_get(made, MonoObject*, i));
            if (camera == nullptr)
                abort();
            cameras.push_back(camera);
        }
        CollectSceneTerrains();
        heights = ConvertWrapper<TerrainData>(InvokeKeptOrAbort(BenchMethod("TerrainLoops", "SetupHeights", 0)));
        if (heights == nullptr)
            abort();
        readHeights = BenchMethod("TerrainLoops", "ReadHeights", 1);
        floorHeightReads = BenchMethod("TerrainLoops", "FloorHeightReads", 1);
        g_FloorHeights.resize(size_t(kSide) * kSide);
        heights->GetHeightmap().GetHeights(0, 0, kSide, kSide, g_FloorHeights.data());
        MonoClass* gc = FindCoreLibraryClass("System", "GC");
        allocatedBytes = gc != nullptr ? mono_class_get_method_from_name(gc, "GetAllocatedBytesForCurrentThread", 0) : nullptr;
        if (allocatedBytes == nullptr)
            abort();
    }

    int64_t AllocatedBytes() const
    {
        return *static_cast<int64_t*>(mono_object_unbox(Invoke(allocatedBytes, nullptr)));
    }
};

Scene& TheScene()
{
    static Scene* scene = new Scene();
    return *scene;
}

// One frame's terrain culling for every camera, through cull; the draws the
// cameras queued.
template<class Cull>
size_t Frame(const Scene& scene, Cull cull)
{
    RenderManager& manager = GetRenderManager();
    size_t queued = 0;
    for (Camera* camera : scene.cameras)
    {
        manager.SetCurrentCamera(camera);
        cull(uint32_t(kEverything));
        queued += camera->GetIntermediateRenderers().size();
        ClearIntermediateRenderers(camera->GetIntermediateRenderers());
    }
    manager.SetCurrentCamera(nullptr);
    return queued;
}

void CullBaseline(benchmark::State& state)
{
    const Scene& scene = TheScene();
    size_t queued = 0;
    for (auto _ : state)
        queued += Frame(scene, &CullSceneTerrains);
    state.counters["draws_per_frame"] = double(queued) / double(state.iterations());
}

void CullManaged(benchmark::State& state)
{
    const Scene& scene = TheScene();
    void (*cull)(uint32_t) = GetFrameSubsystems().cullTerrains;
    const int64_t before = scene.AllocatedBytes();
    size_t queued = 0;
    for (auto _ : state)
        queued += Frame(scene, cull);
    state.counters["draws_per_frame"] = double(queued) / double(state.iterations());
    state.counters["managed_bytes_per_frame"] = double(scene.AllocatedBytes() - before) / double(state.iterations());
}

void HeightsBaseline(benchmark::State& state)
{
    const Heightmap& heightmap = TheScene().heights->GetHeightmap();
    std::vector<float> buffer((size_t)kSide * kSide);
    for (auto _ : state)
    {
        heightmap.GetHeights(0, 0, kSide, kSide, buffer.data());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void HeightsFreshBaseline(benchmark::State& state)
{
    const Heightmap& heightmap = TheScene().heights->GetHeightmap();
    const size_t bytes = sizeof(float) * kSide * kSide;
    for (auto _ : state)
    {
        void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
        {
            state.SkipWithError("mmap failed");
            return;
        }
        heightmap.GetHeights(0, 0, kSide, kSide, static_cast<float*>(mapped));
        benchmark::DoNotOptimize(mapped);
        benchmark::ClobberMemory();
        munmap(mapped, bytes);
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

// One managed read a iteration through method (a loop over `count` reads).
void ManagedHeightReads(benchmark::State& state, MonoMethod* method)
{
    int count = 1;
    void* arguments[1] = {&count};
    const int collectionsBefore = mono_gc_collection_count(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(Invoke(method, arguments));
    state.counters["collections"] = mono_gc_collection_count(0) - collectionsBefore;
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void HeightsScript(benchmark::State& state)
{
    ManagedHeightReads(state, TheScene().readHeights);
}

void HeightsFloor(benchmark::State& state)
{
    ManagedHeightReads(state, TheScene().floorHeightReads);
}
} // namespace

BENCHMARK(CullBaseline)->Name("CullFourTerrains/baseline");
BENCHMARK(CullManaged)->Name("CullFourTerrains/managed");
BENCHMARK(HeightsBaseline)->Name("GetHeights513/baseline");
BENCHMARK(HeightsScript)->Name("GetHeights513/script");
BENCHMARK(HeightsFloor)->Name("GetHeights513/floor");
BENCHMARK(HeightsFreshBaseline)->Name("GetHeights513Fresh/baseline");
BENCHMARK(HeightsScript)->Name("GetHeights513Fresh/script");
