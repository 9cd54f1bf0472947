// Game Center results: 1,000 queued results delivered one per call of
// DeliverGameCenterResult into a managed answer with nothing to do (the
// platform's ProgressCallbackWrapper with no request pending), against 1,000 calls
// of the same method through CallStaticMonoMethod with the method looked up
// once, in the same run.
//   GameCenterDelivery/baseline   CallStaticMonoMethod of the cached method
//   GameCenterDelivery/deliver    DeliverGameCenterResult, which finds the
//                                 method by name for every result
// Both sides run four producer threads that queue 1,000 results meanwhile, so
// that each side shares the machine with the same threads doing the same
// work: the deliver side's producers queue Game Center results, the
// baseline's push the same entries into a queue of their own under a mutex
// of their own. What the deliver side adds is the delivery and its share of
// the queue's lock.
//   GameCenterDeliveryAlone/...   the same without producers
// longest_queue_wait_us is the longest single push of any producer (its wait
// for the mutex; on the deliver side the queue's, held during each delivery).
#include "PlatformDependent/iPhonePlayer/GameCenter.h"
#include "Runtime/Mono/ManagedCalls.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/ScriptingHostStartup.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace
{
const int kResults = 1000;
const int kProducers = 4;
const char* const kMethod = "ProgressCallbackWrapper";

MonoMethod* CachedMethod()
{
    static MonoMethod* method = [] {
        ScriptingHostSettings settings;
        settings.dataFolder = TestPath(ORREX_BENCH_DATA_DIR);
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

// Producer threads alive for a whole benchmark. Each round, started while
// the timer is paused, they queue kResults entries between them; Wait
// returns once they are done.
class Producers
{
public:
    Producers(int count, std::function<void(int)> queue) : m_Queue(std::move(queue))
    {
        for (int p = 0; p < count; ++p)
            m_Threads.emplace_back([this, count, p] { Run(count, p); });
    }
    ~Producers()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stop = true;
        }
        m_Changed.notify_all();
        for (std::thread& thread : m_Threads)
            thread.join();
    }
    // Returns once every producer is queuing, so that the round overlaps
    // what is timed from its start.
    void StartRound()
    {
        m_Started = 0;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Done = 0;
            ++m_Round;
        }
        m_Changed.notify_all();
        while (m_Started != int(m_Threads.size()))
            std::this_thread::yield();
    }
    void WaitRound()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [this] { return m_Done == int(m_Threads.size()); });
    }
    // The longest single push so far, in microseconds.
    double LongestPush() const { return double(m_Longest.load()) / 1000.0; }

private:
    void Run(int count, int p)
    {
        uint64_t seenRound = 0;
        for (;;)
        {
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Changed.wait(lock, [&] { return m_Stop || m_Round != seenRound; });
                if (m_Stop)
                    return;
                seenRound = m_Round;
            }
            ++m_Started;
            for (int i = p; i < kResults; i += count)
            {
                const auto start = std::chrono::steady_clock::now();
                m_Queue(i);
                const int64_t took = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         std::chrono::steady_clock::now() - start)
                                         .count();
                int64_t seen = m_Longest.load();
                while (took > seen && !m_Longest.compare_exchange_weak(seen, took))
                {
                }
            }
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                ++m_Done;
            }
            m_Changed.notify_all();
        }
    }

    std::function<void(int)> m_Queue;
    std::vector<std::thread> m_Threads;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    uint64_t m_Round = 0;
    int m_Done = 0;
    bool m_Stop = false;
    std::atomic<int> m_Started{0};
    std::atomic<int64_t> m_Longest{0};
};

// What the baseline's producers fill: entries of the same size as the
// result queue's, under a lock only they take.
struct ProducerQueue
{
    Mutex mutex;
    std::deque<std::pair<const char*, int>> entries;
};

void Baseline(benchmark::State& state)
{
    MonoMethod* method = CachedMethod();
    const int producers = int(state.range(0));
    ProducerQueue other;
    Producers running(producers, [&other](int i) {
        MutexAutoLock lock(other.mutex);
        other.entries.emplace_back(kMethod, i);
    });
    for (auto _ : state)
    {
        state.PauseTiming();
        running.StartRound();
        state.ResumeTiming();
        for (int i = 0; i < kResults; ++i)
        {
            int value = i;
            void* arguments[1] = {&value};
            benchmark::DoNotOptimize(CallStaticMonoMethod(method, arguments));
        }
        state.PauseTiming();
        running.WaitRound();
        other.entries.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kResults);
    if (producers > 0)
        state.counters["longest_queue_wait_us"] = running.LongestPush();
}

void Deliver(benchmark::State& state)
{
    CachedMethod();
    const int producers = int(state.range(0));
    Producers running(producers, [](int i) { QueueGameCenterResult(kMethod, i); });
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < kResults; ++i)
            QueueGameCenterResult(kMethod, i);
        running.StartRound();
        state.ResumeTiming();
        for (int i = 0; i < kResults; ++i)
            DeliverGameCenterResult();
        state.PauseTiming();
        running.WaitRound();
        if (GetQueuedGameCenterResultCount() != (producers > 0 ? kResults : 0))
            abort();
        ResetGameCenter();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kResults);
    if (producers > 0)
        state.counters["longest_queue_wait_us"] = running.LongestPush();
}

const bool g_Registered = [] {
    benchmark::RegisterBenchmark("GameCenterDelivery/baseline", &Baseline)->Arg(kProducers)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("GameCenterDelivery/deliver", &Deliver)->Arg(kProducers)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("GameCenterDeliveryAlone/baseline", &Baseline)->Arg(0)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("GameCenterDeliveryAlone/deliver", &Deliver)->Arg(0)->Unit(benchmark::kMicrosecond);
    return true;
}();
} // namespace
