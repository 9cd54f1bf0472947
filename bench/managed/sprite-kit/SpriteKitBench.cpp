// Colouring 1,000 kit sprites in a frame. The player starts in this process
// over the SpriteChecks check bundle on the recording graphics device, its
// clock stepping a fixed 1/60 s per frame; the scene is 1,000 clones of the
// check's creature sprite, all drawn, and one behaviour colours them in its
// Update. 30 frames of warm-up come before the timed frames of each variant.
//   Sprites1000/baseline        Mesh.colors written directly for the
//                               sprites' own meshes, a new colour a frame
//   Sprites1000/OwnColour       KitSprite.color set to the colour each
//                               sprite has: compared, nothing written
//   Sprites1000/ChangingColour  KitSprite.color set to a new colour a frame:
//                               compared, stored, the mesh's colours written
// All are whole frames, so their ratios are frame time ratios. Each variant
// reports rebuilds_per_frame, the sprites' mesh rewrites per timed frame.
#include "PlayerBundleHost.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace
{
const int kSprites = 1000;
const int kWarmUpFrames = 30;

enum Colouring
{
    kMeshColors = 0,
    kOwnColour = 1,
    kChangingColour = 2,
};

struct Bench
{
    bool started = false;
    MonoMethod* make = nullptr;
    MonoMethod* rebuilds = nullptr;

    Bench()
    {
        PlayerBundleSettings settings;
        settings.bundleFolder = TestPath(ORREX_SPRITE_KIT_BENCH_BUNDLE);
        settings.assemblyNames = {"OrrexTweens.dll", "OrrexSpriteKit.dll", "OrrexSpriteKitBench.dll"};
        settings.frameTime = 1.0 / 60.0;
        if (!StartPlayerBundle(settings))
            return;
        MonoClass* scene = GetMonoManager().FindClassInImages("OrrexSpriteKitBench", "SpriteKitBenchScene");
        if (scene == nullptr)
            return;
        make = mono_class_get_method_from_name(scene, "Make", 2);
        rebuilds = mono_class_get_method_from_name(scene, "Rebuilds", 0);
        started = make != nullptr && rebuilds != nullptr;
    }

    // The boxed result, or null when the call threw.
    MonoObject* Call(MonoMethod* method, void** arguments) const
    {
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
        return exception == nullptr ? result : nullptr;
    }

    bool MakeScene(Colouring colouring) const
    {
        int32_t count = kSprites;
        int32_t how = colouring;
        void* arguments[2] = {&count, &how};
        MonoObject* made = Call(make, arguments);
        return made != nullptr && *static_cast<mono_bool*>(mono_object_unbox(made));
    }

    int Rebuilds() const
    {
        MonoObject* result = Call(rebuilds, nullptr);
        return result == nullptr ? -1 : *static_cast<int32_t*>(mono_object_unbox(result));
    }
};

Bench& GetBench()
{
    static Bench bench;
    return bench;
}

void Frames(benchmark::State& state, Colouring colouring)
{
    Bench& bench = GetBench();
    if (!bench.started)
    {
        state.SkipWithError("the player did not start over the SpriteChecks check bundle");
        return;
    }
    if (!bench.MakeScene(colouring))
    {
        state.SkipWithError("the scene could not be made");
        return;
    }
    PlayBundleFrames(kWarmUpFrames);
    const int before = bench.Rebuilds();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        PlayBundleFrames(1);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
    state.counters["rebuilds_per_frame"] = double(bench.Rebuilds() - before) / double(state.iterations());
}
} // namespace

BENCHMARK_CAPTURE(Frames, baseline, kMeshColors)->Name("Sprites1000/baseline")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Frames, OwnColour, kOwnColour)->Name("Sprites1000/OwnColour")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Frames, ChangingColour, kChangingColour)->Name("Sprites1000/ChangingColour")->UseManualTime()->Unit(benchmark::kMicrosecond);
