// The animation bindings against their baselines, in one run:
//   Evaluate/baseline_empty_call   10^6 empty internal calls with one float
//   Evaluate/baseline_native       10^6 AnimationCurve::Evaluate from C++ on
//                                  the managed loop's curve, a 4-key curve
//   Evaluate/managed               10^6 `curve.Evaluate(t)` from a managed loop
// (aim: within 1.5x the sum of both baselines, with no managed allocation), and
//   NormalizedTime/baseline        10^6 `state.normalizedTime = x` through a
//                                  state looked up once
//   NormalizedTime/lookup          10^6 `anim["Walk"].normalizedTime = x`
// (the difference is the lookup's cost). Each reports the collections and the
// managed heap growth of its loop.
#include "ManagedBenchHost.h"

#include "Runtime/AnimationCurves/AnimationCurve.h"
#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
const int kCalls = 1000000;

void EmptyFloatBinding(float value)
{
    benchmark::DoNotOptimize(value);
}

void RegisterCalls()
{
    RegisterInternalCall("OrrexBench.AnimationLoops::EmptyFloatCall", BindingEntry<&EmptyFloatBinding>());
}

struct BenchHost
{
    MonoObject* curveWrapper = nullptr;
    AnimationCurve* curve = nullptr;
    MonoObject* animation = nullptr;
    MonoMethod* evaluates = nullptr;
    MonoMethod* emptyFloatCalls = nullptr;
    MonoMethod* cachedStateSets = nullptr;
    MonoMethod* lookedUpStateSets = nullptr;
};

BenchHost& Host()
{
    static BenchHost host = [] {
        StartBenchHost(&RegisterCalls);
        BenchHost started;
        started.curveWrapper = InvokeKeptOrAbort(BenchMethod("AnimationLoops", "FourKeyCurve", 0));
        started.curve = static_cast<AnimationCurve*>(GetRecordPtrOfWrapper(started.curveWrapper));
        started.animation = InvokeKeptOrAbort(BenchMethod("AnimationLoops", "WalkingAnimation", 0));
        if (started.curve == nullptr || started.curve->GetKeyCount() != 4)
            abort();
        started.evaluates = BenchMethod("AnimationLoops", "Evaluates", 2);
        started.emptyFloatCalls = BenchMethod("AnimationLoops", "EmptyFloatCalls", 1);
        started.cachedStateSets = BenchMethod("AnimationLoops", "CachedStateSets", 2);
        started.lookedUpStateSets = BenchMethod("AnimationLoops", "LookedUpStateSets", 2);
        return started;
    }();
    return host;
}

void ManagedLoop(benchmark::State& state, MonoMethod* method, void** arguments)
{
    const int collectionsBefore = mono_gc_collection_count(0);
    const int64_t heapBefore = mono_gc_get_used_size();
    RunBenchLoop(state, method, arguments);
    state.counters["collections"] = mono_gc_collection_count(0) - collectionsBefore;
    state.counters["heap_growth_bytes"] = double(mono_gc_get_used_size() - heapBefore);
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void EmptyFloatCalls(benchmark::State& state)
{
    int count = kCalls;
    void* arguments[1] = {&count};
    ManagedLoop(state, Host().emptyFloatCalls, arguments);
}

// The managed loop's times, so both evaluate the same segments.
void NativeEvaluates(benchmark::State& state)
{
    AnimationCurve& curve = *Host().curve;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kCalls; ++i)
            sum += curve.Evaluate(float(i % 1000) * 0.002f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void ManagedEvaluates(benchmark::State& state)
{
    int count = kCalls;
    void* arguments[2] = {Host().curveWrapper, &count};
    ManagedLoop(state, Host().evaluates, arguments);
}

void StateSets(benchmark::State& state, bool lookedUp)
{
    BenchHost& host = Host();
    int count = kCalls;
    void* arguments[2] = {host.animation, &count};
    ManagedLoop(state, lookedUp ? host.lookedUpStateSets : host.cachedStateSets, arguments);
}
} // namespace

BENCHMARK(EmptyFloatCalls)->Name("Evaluate/baseline_empty_call")->Unit(benchmark::kMillisecond);
BENCHMARK(NativeEvaluates)->Name("Evaluate/baseline_native")->Unit(benchmark::kMillisecond);
BENCHMARK(ManagedEvaluates)->Name("Evaluate/managed")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StateSets, cached, false)->Name("NormalizedTime/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StateSets, lookup, true)->Name("NormalizedTime/lookup")->Unit(benchmark::kMillisecond);
