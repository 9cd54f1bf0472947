// The progress store's save requests in a frame. The player starts in this
// process over the ProgressChecks check bundle on the recording graphics
// device, its clock stepping a fixed 1/60 s per frame; the check's own first
// save is over before the timed runs. One iteration is a slider dragged
// across 14 steps in 14 frames, each step changing counter1:
//   SliderDrag14/baseline  the same frames without save requests
//   SliderDrag14/requests  a save request each step (14 requests)
// Both time the 14 frames of the drag only; 240 untimed frames (4 s) follow
// each iteration, in which the requests' one debounced save is written.
// requests reports managed_bytes_per_request (System.GC's own counter over
// the drag frames, less the baseline's per drag, over 14) and
// writes_per_drag, which must be exactly 1.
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
const int kSteps = 14;
const int kSettleFrames = 240;

struct Bench
{
    bool started = false;
    MonoMethod* drag = nullptr;
    MonoMethod* saves = nullptr;
    MonoMethod* allocatedBytes = nullptr;
    double baselineBytesPerDrag = 0.0;

    Bench()
    {
        PlayerBundleSettings settings;
        settings.bundleFolder = TestPath(ORREX_PROGRESS_BENCH_BUNDLE);
        settings.assemblyNames = {"OrrexGuiKit.dll",  "OrrexNativeKit.dll", "OrrexSaveData.dll",     "OrrexTweens.dll",
                                  "OrrexGame.dll",    "OrrexChecks.dll", "OrrexGameChecks.dll",    "OrrexProgressBench.dll"};
        settings.frameTime = 1.0 / 60.0;
        if (!StartPlayerBundle(settings))
            return;
        MonoClass* scene = GetMonoManager().FindClassInImages("OrrexProgressBench", "ProgressBenchScene");
        MonoClass* gc = FindCoreLibraryClass("System", "GC");
        if (scene == nullptr || gc == nullptr)
            return;
        MonoMethod* make = mono_class_get_method_from_name(scene, "Make", 0);
        drag = mono_class_get_method_from_name(scene, "Drag", 1);
        saves = mono_class_get_method_from_name(scene, "Saves", 0);
        allocatedBytes = mono_class_get_method_from_name(gc, "GetAllocatedBytesForCurrentThread", 0);
        if (make == nullptr || drag == nullptr || saves == nullptr || allocatedBytes == nullptr)
            return;
        // The check's glue asks for its save at 1 s; it is written by 4 s.
        PlayBundleFrames(300);
        MonoObject* made = Call(make, nullptr);
        started = made != nullptr && *static_cast<mono_bool*>(mono_object_unbox(made));
    }

    MonoObject* Call(MonoMethod* method, void** arguments) const
    {
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
        return exception == nullptr ? result : nullptr;
    }

    void Drag(bool requests) const
    {
        mono_bool withRequests = requests;
        void* arguments[1] = {&withRequests};
        Call(drag, arguments);
    }

    int Saves() const { return *static_cast<int32_t*>(mono_object_unbox(Call(saves, nullptr))); }

    int64_t AllocatedBytes() const { return *static_cast<int64_t*>(mono_object_unbox(Call(allocatedBytes, nullptr))); }
};

Bench& GetBench()
{
    static Bench bench;
    return bench;
}

void SliderDrag(benchmark::State& state, bool requests)
{
    Bench& bench = GetBench();
    if (!bench.started)
    {
        state.SkipWithError("the player did not start over the ProgressChecks bundle");
        return;
    }
    const int64_t readCost = bench.AllocatedBytes() - bench.AllocatedBytes();
    int64_t dragBytes = 0;
    int writes = 0;
    for (auto _ : state)
    {
        const int savesBefore = bench.Saves();
        bench.Drag(requests);
        const int64_t before = bench.AllocatedBytes();
        const auto start = std::chrono::steady_clock::now();
        PlayBundleFrames(kSteps);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        dragBytes += bench.AllocatedBytes() - before + readCost;
        PlayBundleFrames(kSettleFrames);
        writes += bench.Saves() - savesBefore;
    }
    const double bytesPerDrag = double(dragBytes) / double(state.iterations());
    const double writesPerDrag = double(writes) / double(state.iterations());
    state.counters["managed_bytes_per_drag"] = bytesPerDrag;
    state.counters["writes_per_drag"] = writesPerDrag;
    if (!requests)
    {
        bench.baselineBytesPerDrag = bytesPerDrag;
        if (writes != 0)
            state.SkipWithError("a drag without requests was saved");
        return;
    }
    state.counters["managed_bytes_per_request"] = (bytesPerDrag - bench.baselineBytesPerDrag) / kSteps;
    if (writes != int(state.iterations()))
        state.SkipWithError("a drag of 14 requests did not end in exactly one save");
}
} // namespace

BENCHMARK_CAPTURE(SliderDrag, baseline, false)
    ->Name("SliderDrag14/baseline")
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SliderDrag, requests, true)
    ->Name("SliderDrag14/requests")
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMicrosecond);
