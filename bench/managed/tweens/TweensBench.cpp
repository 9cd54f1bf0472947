// The tween pack's cost in a frame. The player starts in this process over
// the Tweens check bundle on the recording graphics device, its clock
// stepping a fixed 1/60 s per frame; the scene is 1,000 game objects, each
// moved linearly for longer than the run, and 30 frames of warm-up come
// before the timed frames of each variant.
//   Tweens1000/baseline   one behaviour whose Update moves the 1,000
//                         transforms itself, as a linear by-mode move does
//   Tweens1000/TweenPack  1,000 running Tween.Move runs stepped by the
//                         pack's driver
// Both are whole frames, so their ratio is the frame time ratio. TweenPack
// also reports managed_bytes_per_frame, the managed bytes the main thread
// allocated per frame over 1,000 frames (System.GC's own counter, less the
// cost of reading it), and the gen-0 collections meanwhile.
#include "PlayerBundleHost.h"
#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace
{
const int kObjects = 1000;
const int kWarmUpFrames = 30;
const int kCountedFrames = 1000;

struct Bench
{
    bool started = false;
    MonoMethod* make = nullptr;
    MonoMethod* allRunning = nullptr;
    MonoMethod* allocatedBytes = nullptr;
    MonoMethod* collectionCount = nullptr;

    Bench()
    {
        PlayerBundleSettings settings;
        settings.bundleFolder = TestPath(ORREX_TWEEN_BENCH_BUNDLE);
        settings.assemblyNames = {"OrrexTweens.dll", "OrrexTweenBench.dll"};
        settings.frameTime = 1.0 / 60.0;
        if (!StartPlayerBundle(settings))
            return;
        MonoClass* scene = GetMonoManager().FindClassInImages("OrrexTweenBench", "TweenBenchScene");
        MonoClass* gc = FindCoreLibraryClass("System", "GC");
        if (scene == nullptr || gc == nullptr)
            return;
        make = mono_class_get_method_from_name(scene, "Make", 2);
        allRunning = mono_class_get_method_from_name(scene, "AllRunning", 0);
        allocatedBytes = mono_class_get_method_from_name(gc, "GetAllocatedBytesForCurrentThread", 0);
        collectionCount = mono_class_get_method_from_name(gc, "CollectionCount", 1);
        started = make != nullptr && allRunning != nullptr && allocatedBytes != nullptr && collectionCount != nullptr;
    }

    // The boxed result (null for none); false in threw when the call threw.
    MonoObject* Call(MonoMethod* method, void** arguments, bool* threw = nullptr) const
    {
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
        if (threw != nullptr)
            *threw = exception != nullptr;
        return exception == nullptr ? result : nullptr;
    }

    bool MakeScene(bool tweens) const
    {
        int32_t count = kObjects;
        mono_bool useTweens = tweens;
        void* arguments[2] = {&count, &useTweens};
        bool threw = false;
        Call(make, arguments, &threw);
        return !threw;
    }

    bool AllRunning() const
    {
        MonoObject* result = Call(allRunning, nullptr);
        return result != nullptr && *static_cast<mono_bool*>(mono_object_unbox(result));
    }

    int64_t AllocatedBytes() const
    {
        return *static_cast<int64_t*>(mono_object_unbox(Call(allocatedBytes, nullptr)));
    }

    int Gen0Collections() const
    {
        int32_t generation = 0;
        void* arguments[1] = {&generation};
        return *static_cast<int32_t*>(mono_object_unbox(Call(collectionCount, arguments)));
    }
};

Bench& GetBench()
{
    static Bench bench;
    return bench;
}

void Frames(benchmark::State& state, bool tweens)
{
    Bench& bench = GetBench();
    if (!bench.started)
    {
        state.SkipWithError("the player did not start over the Tweens check bundle");
        return;
    }
    if (!bench.MakeScene(tweens))
    {
        state.SkipWithError("the scene could not be made");
        return;
    }
    PlayBundleFrames(kWarmUpFrames);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        PlayBundleFrames(1);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    if (!tweens)
        return;
    const int64_t first = bench.AllocatedBytes();
    const int64_t readCost = bench.AllocatedBytes() - first;
    const int collectionsBefore = bench.Gen0Collections();
    const int64_t before = bench.AllocatedBytes();
    PlayBundleFrames(kCountedFrames);
    const int64_t after = bench.AllocatedBytes();
    state.counters["managed_bytes_per_frame"] = double(after - before - readCost) / kCountedFrames;
    state.counters["gen0_collections"] = bench.Gen0Collections() - collectionsBefore;
    if (!bench.AllRunning())
        state.SkipWithError("a tween ended during the run");
}
} // namespace

BENCHMARK_CAPTURE(Frames, baseline, false)->Name("Tweens1000/baseline")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Frames, TweenPack, true)->Name("Tweens1000/TweenPack")->UseManualTime()->Unit(benchmark::kMicrosecond);
