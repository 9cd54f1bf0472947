// 10^6 reads of Time.deltaTime and of Random.value from a managed loop against
// the same number of empty internal calls, in one run. Each reports the
// garbage collections its loop caused, which must be none. Without a player
// loop the time read finds no time manager and gives 0: the cost measured is
// the call and the manager look-up.
#include "ManagedBenchHost.h"

#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <benchmark/benchmark.h>

namespace
{
const int kReads = 1000000;

void EmptyBinding()
{
}

struct BenchHost
{
    MonoMethod* emptyCalls = nullptr;
    MonoMethod* deltaTimeReads = nullptr;
    MonoMethod* randomValueReads = nullptr;
};

void RegisterCalls()
{
    RegisterInternalCall("OrrexBench.MathLoops::EmptyCall", BindingEntry<&EmptyBinding>());
}

BenchHost& Host()
{
    static BenchHost host = [] {
        StartBenchHost(&RegisterCalls);
        BenchHost started;
        started.emptyCalls = BenchMethod("MathLoops", "EmptyCalls", 1);
        started.deltaTimeReads = BenchMethod("TimeRandomLoops", "DeltaTimeReads", 1);
        started.randomValueReads = BenchMethod("TimeRandomLoops", "RandomValueReads", 1);
        return started;
    }();
    return host;
}

void RunLoop(benchmark::State& state, MonoMethod* method)
{
    int count = kReads;
    void* arguments[1] = {&count};
    const int collectionsBefore = mono_gc_collection_count(0);
    RunBenchLoop(state, method, arguments);
    state.counters["collections"] = mono_gc_collection_count(0) - collectionsBefore;
    state.SetItemsProcessed(state.iterations() * kReads);
}

void EmptyInternalCall(benchmark::State& state)
{
    RunLoop(state, Host().emptyCalls);
}

void DeltaTimeRead(benchmark::State& state)
{
    RunLoop(state, Host().deltaTimeReads);
}

void RandomValueRead(benchmark::State& state)
{
    RunLoop(state, Host().randomValueReads);
}
} // namespace

BENCHMARK(EmptyInternalCall)->Name("TimeRandomVsEmptyInternalCall/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(DeltaTimeRead)->Name("TimeRandomVsEmptyInternalCall/deltaTime")->Unit(benchmark::kMillisecond);
BENCHMARK(RandomValueRead)->Name("TimeRandomVsEmptyInternalCall/randomValue")->Unit(benchmark::kMillisecond);
