// Game Center results: 1,000 queued results delivered one per call of
// DeliverGameCenterResult into an empty managed method, while four threads
// queue 1,000 more, against 1,000 calls of the same method through
// CallStaticMonoMethod with the method looked up once, in the same run.
//   GameCenterDelivery/baseline  CallStaticMonoMethod of the cached method
//   GameCenterDelivery/deliver   DeliverGameCenterResult, which finds the
//                                method by name for every result
// longest_queue_wait_us is the longest single QueueGameCenterResult call of
// any producer (its wait for the queue's mutex, held during each delivery).
#include "PlatformDependent/iPhonePlayer/GameCenter.h"
#include "Runtime/Mono/ManagedCalls.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/ScriptingHostStartup.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
const int kResults = 1000;
const int kProducers = 4;
const char* const kMethod = "EmptyCallback";

MonoMethod* CachedMethod()
{
    static MonoMethod* method = [] {
        ScriptingHostSettings settings;
        settings.dataFolder = ORREX_BENCH_DATA_DIR;
        settings.assemblyNames.push_back("OrrexGameCenterBench.dll");
        MonoManager* manager = StartScriptingHost(settings);
        if (manager == nullptr ||
            manager->ReloadAssembly(manager->GetAvailableAssemblyMask()) != MonoManager::kEverythingLoaded)
            abort();
        MonoClass* klass = manager->GetCommonClasses().gameCenterPlatform;
        MonoMethod* found = klass != nullptr ? mono_class_get_method_from_name(klass, kMethod, 1) : nullptr;
        if (found == nullptr)
            abort();
        return found;
    }();
    return method;
}

void Baseline(benchmark::State& state)
{
    MonoMethod* method = CachedMethod();
    for (auto _ : state)
    {
        for (int i = 0; i < kResults; ++i)
        {
            int value = i;
            void* arguments[1] = {&value};
            benchmark::DoNotOptimize(CallStaticMonoMethod(method, arguments));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kResults);
}

void Deliver(benchmark::State& state)
{
    CachedMethod();
    double longestWait = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < kResults; ++i)
            QueueGameCenterResult(kMethod, i);
        std::atomic<int64_t> longest{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> producers;
        for (int p = 0; p < kProducers; ++p)
            producers.emplace_back([&longest, &go, p] {
                while (!go)
                    std::this_thread::yield();
                for (int i = p; i < kResults; i += kProducers)
                {
                    const auto start = std::chrono::steady_clock::now();
                    QueueGameCenterResult(kMethod, i);
                    const int64_t took = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                             std::chrono::steady_clock::now() - start)
                                             .count();
                    int64_t seen = longest.load();
                    while (took > seen && !longest.compare_exchange_weak(seen, took))
                    {
                    }
                }
            });
        go = true;
        state.ResumeTiming();
        for (int i = 0; i < kResults; ++i)
            DeliverGameCenterResult();
        state.PauseTiming();
        for (std::thread& producer : producers)
            producer.join();
        longestWait = std::max(longestWait, double(longest.load()) / 1000.0);
        if (GetQueuedGameCenterResultCount() != kResults)
            abort();
        ResetGameCenter();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kResults);
    state.counters["longest_queue_wait_us"] = longestWait;
}

const bool g_Registered = [] {
    benchmark::RegisterBenchmark("GameCenterDelivery/baseline", &Baseline)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("GameCenterDelivery/deliver", &Deliver)->Unit(benchmark::kMicrosecond);
    return true;
}();
} // namespace
