// A play scene of six critters. The player starts in this process over the
// PlayChecks check bundle on the recording graphics device, its clock
// stepping a fixed 1/30 s per frame; a game of six critters (the main one
// and five crowd critters) is started and given 90 frames to bring them in.
// One iteration is 600 frames (20 s of game time):
//   SixCritters600/critters  the critters crawling, idling and roaming
//   SixCritters600/baseline  the same scene afterwards, every critter reset
//                            and its behaviours switched off
// Each reports managed_bytes_per_second (System.GC's own counter over the
// frames, per second of game time), collections (generation 0 collections
// per iteration) and longest_frame_ms (wall time of the slowest frame).
#include "GameFrameRun.h"
#include "PlayerBundleHost.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Support/TestPaths.h"

#include <benchmark/benchmark.h>


namespace
{
const int kFrames = 600;
const double kFrameTime = 1.0 / 30.0;

struct Bench
{
    bool started = false;
    MonoMethod* playing = nullptr;
    MonoMethod* switchOff = nullptr;
    ManagedCounters counters;
    bool switchedOff = false;

    Bench()
    {
        PlayerBundleSettings settings;
        settings.bundleFolder = TestPath(ORREX_PLAY_BENCH_BUNDLE);
        settings.assemblyNames = {"OrrexGuiKit.dll", "OrrexNativeKit.dll", "OrrexSaveData.dll", "OrrexSpriteKit.dll",
                                  "OrrexTweens.dll", "OrrexGame.dll",      "OrrexChecks.dll", "OrrexGameChecks.dll",   "OrrexPlayBench.dll"};
        settings.frameTime = kFrameTime;
        if (!StartPlayerBundle(settings))
            return;
        MonoClass* scene = GetMonoManager().FindClassInImages("OrrexPlayBench", "PlayBenchScene");
        if (scene == nullptr || !counters.Find())
            return;
        MonoMethod* make = mono_class_get_method_from_name(scene, "Make", 0);
        playing = mono_class_get_method_from_name(scene, "Playing", 0);
        switchOff = mono_class_get_method_from_name(scene, "SwitchOff", 0);
        if (make == nullptr || playing == nullptr || switchOff == nullptr)
            return;
        PlayBundleFrames(2);
        if (!UnboxBool(CallStatic(make, nullptr)))
            return;
        PlayBundleFrames(90);
        started = UnboxInt(CallStatic(playing, nullptr)) == 6;
    }
};

Bench& GetBench()
{
    static Bench bench;
    return bench;
}

void SixCritters(benchmark::State& state, bool critters)
{
    Bench& bench = GetBench();
    if (!bench.started)
    {
        state.SkipWithError("the player did not start a game of six critters over PlayChecks");
        return;
    }
    if (!critters && !bench.switchedOff)
    {
        CallStatic(bench.switchOff, nullptr);
        bench.switchedOff = true;
        PlayBundleFrames(30);
    }
    PlayTimedFrames(state, bench.counters, kFrames, kFrameTime);
    if (critters && UnboxInt(CallStatic(bench.playing, nullptr)) != 6)
        state.SkipWithError("the critters did not keep going");
}
} // namespace

// The critters first: the baseline switches them off for good.
BENCHMARK_CAPTURE(SixCritters, critters, true)
    ->Name("SixCritters600/critters")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SixCritters, baseline, false)
    ->Name("SixCritters600/baseline")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
