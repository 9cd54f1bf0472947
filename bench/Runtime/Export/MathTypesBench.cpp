// The managed math types: 10^6 Vector3 operations (+, Dot, Lerp,
// normalized) against the same arithmetic on plain floats, and
// Quaternion.Slerp, which crosses to native, against an empty internal call;
// all from managed loops in one run. Each reports the garbage collections
// its loop caused, which must be none.
#include "Runtime/Export/BindingFrame.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/ScriptingHostStartup.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
const int kVectorOperations = 1000000;
const int kOperationsPerStep = 4;
const int kCallsPerIteration = 100000;

void EmptyBinding()
{
}

struct BenchHost
{
    MonoMethod* vector3Steps = nullptr;
    MonoMethod* floatSteps = nullptr;
    MonoMethod* slerps = nullptr;
    MonoMethod* emptyCalls = nullptr;
};

BenchHost StartHost()
{
    ScriptingHostSettings settings;
    settings.dataFolder = ORREX_BENCH_DATA_DIR;
    settings.assemblyNames.push_back("OrrexBench.dll");
    MonoManager* manager = StartScriptingHost(settings);
    if (manager == nullptr)
        abort();
    RegisterInternalCall("OrrexBench.MathLoops::EmptyCall", BindingEntry<&EmptyBinding>());
    if (manager->ReloadAssembly(manager->GetAvailableAssemblyMask()) != MonoManager::kEverythingLoaded)
        abort();

    MonoClass* loops = manager->FindClassInImages("OrrexBench", "MathLoops");
    BenchHost host;
    host.vector3Steps = mono_class_get_method_from_name(loops, "Vector3Steps", 1);
    host.floatSteps = mono_class_get_method_from_name(loops, "FloatSteps", 1);
    host.slerps = mono_class_get_method_from_name(loops, "Slerps", 1);
    host.emptyCalls = mono_class_get_method_from_name(loops, "EmptyCalls", 1);
    return host;
}

BenchHost& Host()
{
    static BenchHost host = StartHost();
    return host;
}

void RunLoop(benchmark::State& state, MonoMethod* method, int count, int itemsPerIteration)
{
    void* arguments[1] = {&count};
    const int collectionsBefore = mono_gc_collection_count(0);
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, arguments, &exception));
        if (exception != nullptr)
        {
            state.SkipWithError("the managed loop threw");
            return;
        }
    }
    // The invoke boxes each float result outside the loop; a collection would
    // come from the loop itself only if a value type were boxed in it.
    state.counters["collections"] = mono_gc_collection_count(0) - collectionsBefore;
    state.SetItemsProcessed(state.iterations() * itemsPerIteration);
}

void FloatArithmetic(benchmark::State& state)
{
    RunLoop(state, Host().floatSteps, kVectorOperations / kOperationsPerStep, kVectorOperations);
}

void Vector3Arithmetic(benchmark::State& state)
{
    RunLoop(state, Host().vector3Steps, kVectorOperations / kOperationsPerStep, kVectorOperations);
}

void EmptyInternalCall(benchmark::State& state)
{
    RunLoop(state, Host().emptyCalls, kCallsPerIteration, kCallsPerIteration);
}

void QuaternionSlerp(benchmark::State& state)
{
    RunLoop(state, Host().slerps, kCallsPerIteration, kCallsPerIteration);
}
} // namespace

BENCHMARK(FloatArithmetic)->Name("Vector3VsFloats/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(Vector3Arithmetic)->Name("Vector3VsFloats/vector3")->Unit(benchmark::kMillisecond);
BENCHMARK(EmptyInternalCall)->Name("SlerpVsEmptyInternalCall/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(QuaternionSlerp)->Name("SlerpVsEmptyInternalCall/slerp")->Unit(benchmark::kMillisecond);
