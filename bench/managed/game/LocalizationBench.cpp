// The localization's first use. The player starts in this process over the
// game bundle on the recording graphics device. One iteration of
//   FirstUse/baseline          parses the EN, FR and DE Main sheets with the
//                              markup reader (texts already loaded): the baseline
//   FirstUse/startUp           runs the manager's start-up again: the settings,
//                              a resource probe per language code (141 codes,
//                              3 sheets found), the chosen language's two
//                              sheets, the refresh and the broadcast
// One untimed frame follows each iteration, in which the probe's unload of
// unused assets is done. startUp reports its ratio to the baseline.
#include "PlayerBundleHost.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace
{
struct Bench
{
    bool started = false;
    MonoMethod* parse = nullptr;
    MonoMethod* firstUse = nullptr;
    double baselineSeconds = 0.0;

    Bench()
    {
        PlayerBundleSettings settings;
        settings.bundleFolder = TestPath(ORREX_LOCALIZATION_BENCH_BUNDLE);
        settings.assemblyNames = {"OrrexGuiKit.dll", "OrrexNativeKit.dll", "OrrexSaveData.dll", "OrrexSpriteKit.dll",
                                  "OrrexTweens.dll", "OrrexGame.dll",      "OrrexLocalizationBench.dll"};
        settings.frameTime = 1.0 / 60.0;
        if (!StartPlayerBundle(settings))
            return;
        MonoClass* scene = GetMonoManager().FindClassInImages("OrrexLocalizationBench", "LocalizationBenchScene");
        if (scene == nullptr)
            return;
        MonoMethod* make = mono_class_get_method_from_name(scene, "Make", 0);
        parse = mono_class_get_method_from_name(scene, "ParseSheets", 0);
        firstUse = mono_class_get_method_from_name(scene, "FirstUse", 0);
        if (make == nullptr || parse == nullptr || firstUse == nullptr)
            return;
        PlayBundleFrames(10);
        MonoObject* made = Call(make);
        started = made != nullptr && *static_cast<mono_bool*>(mono_object_unbox(made));
    }

    MonoObject* Call(MonoMethod* method) const
    {
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(method, nullptr, nullptr, &exception);
        return exception == nullptr ? result : nullptr;
    }
};

Bench& GetBench()
{
    static Bench bench;
    return bench;
}

void FirstUse(benchmark::State& state, bool startUp)
{
    Bench& bench = GetBench();
    if (!bench.started)
    {
        state.SkipWithError("the player did not start over the game bundle");
        return;
    }
    MonoMethod* method = startUp ? bench.firstUse : bench.parse;
    int32_t expected = startUp ? 3 : -1;
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        MonoObject* result = bench.Call(method);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        PlayBundleFrames(1);
        const int32_t value = result != nullptr ? *static_cast<int32_t*>(mono_object_unbox(result)) : 0;
        if (expected == -1)
            expected = value;
        if (value != expected || value <= 0)
        {
            state.SkipWithError("the run did not find the sheets");
            return;
        }
    }
    const double perIteration = seconds / double(state.iterations());
    if (!startUp)
    {
        bench.baselineSeconds = perIteration;
        return;
    }
    if (bench.baselineSeconds > 0.0)
        state.counters["times_baseline"] = perIteration / bench.baselineSeconds;
}
} // namespace

BENCHMARK_CAPTURE(FirstUse, baseline, false)
    ->Name("FirstUse/baseline")
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FirstUse, startUp, true)
    ->Name("FirstUse/startUp")
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMicrosecond);
