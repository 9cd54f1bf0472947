// The managed math types: 10^6 Vector3 operations (+, Dot, Lerp,
// normalized) against the same arithmetic on plain floats, and
// Quaternion.Slerp, which crosses to native, against an empty internal call;
// all from managed loops in one run. Each reports the garbage collections
// its loop caused, which must be none.
#include "ManagedBenchHost.h"

#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <benchmark/benchmark.h>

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

void RegisterCalls()
{
    RegisterInternalCall("OrrexBench.MathLoops::EmptyCall", BindingEntry<&EmptyBinding>());
}

BenchHost StartHost()
{
    StartBenchHost(&RegisterCalls);
    BenchHost host;
    host.vector3Steps = BenchMethod("MathLoops", "Vector3Steps", 1);
    host.floatSteps = BenchMethod("MathLoops", "FloatSteps", 1);
    host.slerps = BenchMethod("MathLoops", "Slerps", 1);
    host.emptyCalls = BenchMethod("MathLoops", "EmptyCalls", 1);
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
    RunBenchLoop(state, method, arguments);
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
