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
#include "GameFrameRun.h"
#include "PlayerBundleHost.h"
#include "Support/TestPaths.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

#include <benchmark/benchmark.h>


namespace
{
const int kFrames = 600;
const double kFrameTime = 1.0 / 30.0;

struct Bench
{
    bool started = false;
    MonoMethod* present = nullptr;
    MonoMethod* switchOff = nullptr;
    ManagedCounters counters;
    bool switchedOff = false;

    Bench()
    {
        PlayerBundleSettings settings;
        settings.bundleFolder = TestPath(ORREX_CREATURE_BENCH_BUNDLE);
        settings.assemblyNames = {"OrrexGuiKit.dll", "OrrexNativeKit.dll", "OrrexSaveData.dll", "OrrexSpriteKit.dll",
                                  "OrrexTweens.dll", "OrrexGame.dll",      "OrrexChecks.dll", "OrrexGameChecks.dll",   "OrrexCreatureBench.dll"};
        settings.frameTime = kFrameTime;
        if (!StartPlayerBundle(settings))
            return;
        MonoClass* scene = GetMonoManager().FindClassInImages("OrrexCreatureBench", "CreatureBenchScene");
        if (scene == nullptr || !counters.Find())
            return;
        MonoMethod* make = mono_class_get_method_from_name(scene, "Make", 0);
        present = mono_class_get_method_from_name(scene, "Present", 0);
        switchOff = mono_class_get_method_from_name(scene, "SwitchOff", 0);
        if (make == nullptr || present == nullptr || switchOff == nullptr)
            return;
        PlayBundleFrames(2);
        if (!UnboxBool(CallStatic(make, nullptr)))
            return;
        PlayBundleFrames(90);
        started = UnboxBool(CallStatic(present, nullptr));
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
        CallStatic(bench.switchOff, nullptr);
        bench.switchedOff = true;
        PlayBundleFrames(30);
    }
    PlayTimedFrames(state, bench.counters, kFrames, kFrameTime);
    if (creature && !UnboxBool(CallStatic(bench.present, nullptr)))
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
