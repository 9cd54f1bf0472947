// Lighting bindings against their baselines, in one run:
//   LightIntensity/baseline_empty_call   10^6 empty internal calls with one float
//   LightIntensity/baseline_native       10^6 Light::SetIntensity from C++
//   LightIntensity/setter                10^6 `light.intensity = x` from a managed loop
//   LinePosition/baseline_empty_call    10^6 empty internal calls of SetPosition's shape
//   LinePosition/baseline_native         10^6 LineRenderer::SetPosition from C++
//   LinePosition/script                  10^6 `line.SetPosition(i, v)` from a managed loop
//   PixelLightCount/baseline_empty_call  10^6 empty static internal calls answering an int
//   PixelLightCount/getter               10^6 reads of QualitySettings.pixelLightCount
// Aims: the two setters within 1.5x their native loops, the getter within 2x
// its empty call, no collections. The light and line live on game objects
// made by script; the quality settings are the default levels.
#include "ManagedBenchHost.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/LineRenderers/LineRenderer.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
// Shared by the native loops as their bound and by the managed loops as their argument, so one
// benchmark iteration is a million calls on either side and the per-item rates compare directly.
const int kCalls = 1000000;

// The value is handed to DoNotOptimize so that the compiler must still produce the argument
// although nothing uses it.
void EmptyFloatBinding(float value)
{
    benchmark::DoNotOptimize(value);
}

// The wrapper arrives as a plain MonoObject and is not resolved to a LineRenderer, so this
// baseline holds the cost of passing the three arguments but none for finding the native object.
void EmptyPositionBinding(MonoObject* self, int index, Vector3f* position)
{
    benchmark::DoNotOptimize(self);
    benchmark::DoNotOptimize(index);
    benchmark::DoNotOptimize(position);
}

int EmptyStaticIntBinding()
{
    return 1;
}

void RegisterCalls()
{
    RegisterInternalCall("OrrexBench.LightingLoops::EmptyFloatCall", BindingEntry<&EmptyFloatBinding>());
    RegisterInternalCall("OrrexBench.LightingLoops::EmptyPositionCall", BindingEntry<&EmptyPositionBinding>());
    RegisterInternalCall("OrrexBench.LightingLoops::EmptyStaticIntCall", BindingEntry<&EmptyStaticIntBinding>());
}

struct BenchHost
{
    // Raw managed pointers in native static storage, which the collector does not treat as a root;
    // the objects must be kept alive by other means for as long as the benchmarks run.
    MonoObject* lightWrapper = nullptr;
    MonoObject* lineWrapper = nullptr;
    // The native objects behind the two wrappers above, so the C++ loops and the managed loops
    // work on the same light and the same line.
    Light* light = nullptr;
    LineRenderer* line = nullptr;
    MonoMethod* intensitySets = nullptr;
    MonoMethod* emptyFloatCalls = nullptr;
    MonoMethod* positionSets = nullptr;
    MonoMethod* emptyPositionCalls = nullptr;
    MonoMethod* pixelLightCountReads = nullptr;
    MonoMethod* emptyStaticIntCalls = nullptr;
};

// Set-up runs once, on the first call from whichever benchmark comes first. Callers evaluate
// Host() before their timed loop, so its cost stays out of the figures.
BenchHost& Host()
{
    static BenchHost host = [] {
        StartBenchHost(&RegisterCalls);
        QualitySettings* quality = static_cast<QualitySettings*>(
            Object::CreateByClassID(ClassID::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
        // Reset comes before the table entry, so the settings already hold their levels when a
        // managed loop first reads them.
        quality->Reset();
        SetManagerInTable(kQualitySettingsIndex, quality);
        BenchHost started;
        started.lightWrapper = InvokeKeptOrAbort(BenchMethod("LightingLoops", "NewLight", 0));
        started.lineWrapper = InvokeKeptOrAbort(BenchMethod("LightingLoops", "NewLine", 0));
        started.light = ConvertWrapper<Light>(started.lightWrapper);
        started.line = ConvertWrapper<LineRenderer>(started.lineWrapper);
        // The native loops dereference both pointers without a check, so a failed conversion has
        // to stop here.
        if (started.light == nullptr || started.line == nullptr)
            abort();
        // The last argument must agree with the array ManagedLoop builds: 2 for methods given a
        // target and a count, 1 for those given the count alone.
        started.intensitySets = BenchMethod("LightingLoops", "IntensitySets", 2);
        started.emptyFloatCalls = BenchMethod("LightingLoops", "EmptyFloatCalls", 1);
        started.positionSets = BenchMethod("LightingLoops", "PositionSets", 2);
        started.emptyPositionCalls = BenchMethod("LightingLoops", "EmptyPositionCalls", 2);
        started.pixelLightCountReads = BenchMethod("LightingLoops", "PixelLightCountReads", 1);
        started.emptyStaticIntCalls = BenchMethod("LightingLoops", "EmptyStaticIntCalls", 1);
        return started;
    }();
    return host;
}

// A null target selects the one-element array. Mono's invoke convention takes a reference argument
// as the object pointer itself and a value type by address, hence target beside &count.
void ManagedLoop(benchmark::State& state, MonoMethod* method, MonoObject* target)
{
    int count = kCalls;
    void* withTarget[2] = {target, &count};
    void* countOnly[1] = {&count};
    RunCountedBenchLoop(state, method, target != nullptr ? withTarget : countOnly, kCalls);
}

void EmptyFloatCalls(benchmark::State& state)
{
    ManagedLoop(state, Host().emptyFloatCalls, nullptr);
}

void NativeSetIntensity(benchmark::State& state)
{
    Light& light = *Host().light;
    for (auto _ : state)
    {
        // Alternating values make each call change the intensity: i = 0 sets 0.5, i = 1 sets 0.75,
        // and the last, i = 999999, sets 0.75, so the next pass again starts with a change.
        for (int i = 0; i < kCalls; ++i)
            light.SetIntensity((i & 1) == 0 ? 0.5f : 0.75f);
        // Makes the compiler assume memory is read here, so the loop's stores cannot be dropped as
        // dead.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void IntensitySetter(benchmark::State& state)
{
    ManagedLoop(state, Host().intensitySets, Host().lightWrapper);
}

void NativeSetPosition(benchmark::State& state)
{
    LineRenderer& line = *Host().line;
    Vector3f position(1.0f, 2.0f, 3.0f);
    for (auto _ : state)
    {
        for (int i = 0; i < kCalls; ++i)
        {
            // Indices alternate between 0 and 1, so the line needs at least two points. At i = 5,
            // point 1 becomes (5, 2, 3); each write to a point differs from its previous one, as
            // floats hold integers of this size exactly.
            position.x = float(i);
            line.SetPosition(i & 1, position);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void EmptyPositionCalls(benchmark::State& state)
{
    // Passes the real line's wrapper, though the binding ignores it, to keep the arguments like
    // those of the script loop.
    ManagedLoop(state, Host().emptyPositionCalls, Host().lineWrapper);
}

void ScriptSetPosition(benchmark::State& state)
{
    ManagedLoop(state, Host().positionSets, Host().lineWrapper);
}

void EmptyStaticIntCalls(benchmark::State& state)
{
    ManagedLoop(state, Host().emptyStaticIntCalls, nullptr);
}

void PixelLightCountGetter(benchmark::State& state)
{
    ManagedLoop(state, Host().pixelLightCountReads, nullptr);
}
} // namespace

// Each name's prefix groups a measured loop with its baselines.
BENCHMARK(EmptyFloatCalls)->Name("LightIntensity/baseline_empty_call")->Unit(benchmark::kMillisecond);
BENCHMARK(NativeSetIntensity)->Name("LightIntensity/baseline_native")->Unit(benchmark::kMillisecond);
BENCHMARK(IntensitySetter)->Name("LightIntensity/setter")->Unit(benchmark::kMillisecond);
BENCHMARK(EmptyPositionCalls)->Name("LinePosition/baseline_empty_call")->Unit(benchmark::kMillisecond);
BENCHMARK(NativeSetPosition)->Name("LinePosition/baseline_native")->Unit(benchmark::kMillisecond);
BENCHMARK(ScriptSetPosition)->Name("LinePosition/script")->Unit(benchmark::kMillisecond);
BENCHMARK(EmptyStaticIntCalls)->Name("PixelLightCount/baseline_empty_call")->Unit(benchmark::kMillisecond);
BENCHMARK(PixelLightCountGetter)->Name("PixelLightCount/getter")->Unit(benchmark::kMillisecond);
