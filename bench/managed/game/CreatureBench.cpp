// The creature's activity cycle. The player starts in this process over the
// PlayChecks check bundle on the recording graphics device, its clock
// stepping a fixed 1/30 s per frame; a game with the creature out (the critter
// kept waiting, the react trigger poked every 2 s) is started and given 90
// frames for the creature to wake.
// One iteration is 600 frames (20 s of game time):
//   Creature600/creature  the creature dashing, twitching, exploring and idling
//   Creature600/baseline  the same game afterwards, the creature gone
//                          and its behaviours switched off
// Each reports managed_bytes_per_second (System.GC's own counter over the
// frames, per second of game time), collections (generation 0 collections
// per iteration) and longest_frame_ms (wall time of the slowest frame).
#include "PlayerBundleHost.h"
#include "Support/TestPaths.h"
#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace
{
const int kFrames = 600;
const double kFrameTime = 1.0 / 30.0;

struct Bench
{
    bool started = false;
    MonoMethod* present = nullptr;
    MonoMethod* switchOff = nullptr;
    MonoMethod* allocatedBytes = nullptr;
    MonoMethod* collectionCount = nullptr;
    bool switchedOff = false;

    Bench()
    {
        PlayerBundleSettings settings;
        settings.bundleFolder = TestPath(ORREX_CREATURE_BENCH_BUNDLE);
        settings.assemblyNames = {"OrrexGuiKit.dll", "OrrexNativeKit.dll", "OrrexSaveData.dll", "OrrexSpriteKit.dll",
                                  "OrrexTweens.dll", "OrrexGame.dll",      "OrrexChecks.dll",   "OrrexCreatureBench.dll"};
        settings.frameTime = kFrameTime;
        if (!StartPlayerBundle(settings))
            return;
        MonoClass* scene = GetMonoManager().FindClassInImages("OrrexCreatureBench", "CreatureBenchScene");
        MonoClass* gc = FindCoreLibraryClass("System", "GC");
        if (scene == nullptr || gc == nullptr)
            return;
        MonoMethod* make = mono_class_get_method_from_name(scene, "Make", 0);
        present = mono_class_get_method_from_name(scene, "Present", 0);
        switchOff = mono_class_get_method_from_name(scene, "SwitchOff", 0);
        allocatedBytes = mono_class_get_method_from_name(gc, "GetAllocatedBytesForCurrentThread", 0);
        collectionCount = mono_class_get_method_from_name(gc, "CollectionCount", 1);
        if (make == nullptr || present == nullptr || switchOff == nullptr || allocatedBytes == nullptr ||
            collectionCount == nullptr)
            return;
        PlayBundleFrames(2);
        MonoObject* made = Call(make, nullptr);
        if (made == nullptr || !*static_cast<mono_bool*>(mono_object_unbox(made)))
            return;
        PlayBundleFrames(90);
        started = Bool(Call(present, nullptr));
    }

    static MonoObject* Call(MonoMethod* method, void** arguments)
    {
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
        return exception == nullptr ? result : nullptr;
    }

    static bool Bool(MonoObject* boxed) { return boxed != nullptr && *static_cast<mono_bool*>(mono_object_unbox(boxed)); }

    static int Int(MonoObject* boxed) { return boxed != nullptr ? *static_cast<int32_t*>(mono_object_unbox(boxed)) : -1; }

    int64_t AllocatedBytes() const { return *static_cast<int64_t*>(mono_object_unbox(Call(allocatedBytes, nullptr))); }

    int Collections() const
    {
        int32_t generation = 0;
        void* arguments[1] = {&generation};
        return Int(Call(collectionCount, arguments));
    }
};

Bench& GetBench()
{
    static Bench bench;
    return bench;
}

void CreatureCycle(benchmark::State& state, bool creature)
{
    Bench& bench = GetBench();
    if (!bench.started)
    {
        state.SkipWithError("the player did not start a game with the creature over PlayChecks");
        return;
    }
    if (!creature && !bench.switchedOff)
    {
        Bench::Call(bench.switchOff, nullptr);
        bench.switchedOff = true;
        PlayBundleFrames(30);
    }
    const int64_t readCost = bench.AllocatedBytes() - bench.AllocatedBytes();
    int64_t bytes = 0;
    int collections = 0;
    double longest = 0.0;
    for (auto _ : state)
    {
        const int collectedBefore = bench.Collections();
        const int64_t before = bench.AllocatedBytes();
        double total = 0.0;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            const auto start = std::chrono::steady_clock::now();
            PlayBundleFrames(1);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            total += seconds;
            longest = std::max(longest, seconds);
        }
        state.SetIterationTime(total);
        bytes += bench.AllocatedBytes() - before + readCost;
        collections += bench.Collections() - collectedBefore;
    }
    const double iterations = double(state.iterations());
    state.counters["managed_bytes_per_second"] = double(bytes) / iterations / (kFrames * kFrameTime);
    state.counters["collections"] = double(collections) / iterations;
    state.counters["longest_frame_ms"] = longest * 1000.0;
    if (creature && !Bench::Bool(Bench::Call(bench.present, nullptr)))
        state.SkipWithError("the creature did not stay out");
}
} // namespace

// The creature first: the baseline switches it off for good.
BENCHMARK_CAPTURE(CreatureCycle, creature, true)
    ->Name("Creature600/creature")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CreatureCycle, baseline, false)
    ->Name("Creature600/baseline")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
