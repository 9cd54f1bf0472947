// Delayed calls: queue 1,000 calls with spread-out delays, then run them all
// in one pass, as a frame full of Invoke and coroutine waits does. The
// engine's DelayedCallManager (nodes from its pool) against the same queue
// kept in a std::multiset with the standard allocator (the baseline), both in
// this run. Scenarios:
//   QueueAndRun    every call runs once and leaves the queue
//   QueueAndCancel every call is cancelled by object before it runs
//   CancelEachN    N objects with one queued call each, all due at once (as
//                  the pending Starts of a scene's N scripts), each object's
//                  calls cancelled in turn; the baseline is a std::multimap
//                  keyed by instance ID, erased by key
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "tests/Support/EngineStartup.h"

#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
const int kCalls = 1000;

void CountCall(Object*, void* userData)
{
    ++*static_cast<int*>(userData);
}

struct World
{
    TimeManager* time;
    DelayedCallManager* calls;
    std::vector<Object*> targets;
    std::vector<float> delays;

    World()
    {
        StartEngineForTests();
        time = static_cast<TimeManager*>(
            Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInTable(kTimeManagerIndex, time);
        calls = static_cast<DelayedCallManager*>(
            Object::CreateByClassID(ClassID::DelayedCallManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInTable(kDelayedCallManagerIndex, calls);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> delay(0.0f, 1.0f);
        for (int i = 0; i < kCalls; ++i)
        {
            delays.push_back(delay(random));
            if (i < 100)
                targets.push_back(Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
        }
    }
};

World& GetWorld()
{
    static World world;
    return world;
}

// The baseline: the same records and order, in a standard multiset.
struct BaselineQueue
{
    std::multiset<DelayedCallManager::Callback> calls;

    void Queue(int object, float time, void* userData)
    {
        DelayedCallManager::Callback call{time, -1, 0.0f, false, userData, &CountCall, nullptr, object, 2, 0};
        calls.insert(call);
    }
    void Run(float passTime)
    {
        auto entry = calls.begin();
        while (entry != calls.end() && entry->time <= passTime)
        {
            const DelayedCallManager::Callback call = *entry;
            entry = calls.erase(entry);
            if (Object* object = FindLiveObjectByInstanceID(call.object))
                call.callback(object, call.userData);
        }
    }
    void CancelAll(int object)
    {
        for (auto entry = calls.begin(); entry != calls.end();)
            entry = entry->object == object ? calls.erase(entry) : std::next(entry);
    }
};

void QueueAll(BaselineQueue& queue, int* ran)
{
    World& world = GetWorld();
    for (int i = 0; i < kCalls; ++i)
        queue.Queue(world.targets[i % world.targets.size()]->GetInstanceID(), world.delays[i], ran);
}

void QueueAll(int* ran)
{
    World& world = GetWorld();
    for (int i = 0; i < kCalls; ++i)
        CallDelayed(&CountCall, PPtr<Object>(world.targets[i % world.targets.size()]), world.delays[i], ran, 0.0f,
                    nullptr, DelayedCallManager::kRunAfterUpdate);
}

void RunBaseline(benchmark::State& state)
{
    BaselineQueue queue;
    int ran = 0;
    for (auto _ : state)
    {
        QueueAll(queue, &ran);
        queue.Run(2.0f);
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(int64_t(state.iterations()) * kCalls);
}

void RunEngine(benchmark::State& state)
{
    World& world = GetWorld();
    int ran = 0;
    for (auto _ : state)
    {
        world.time->SetTime(1.0);
        QueueAll(&ran);
        world.time->SetTime(3.0);
        world.calls->Update(DelayedCallManager::kRunAfterUpdate);
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(int64_t(state.iterations()) * kCalls);
}

void CancelBaseline(benchmark::State& state)
{
    World& world = GetWorld();
    BaselineQueue queue;
    int ran = 0;
    for (auto _ : state)
    {
        QueueAll(queue, &ran);
        for (Object* target : world.targets)
            queue.CancelAll(target->GetInstanceID());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCalls);
}

void CancelEngine(benchmark::State& state)
{
    World& world = GetWorld();
    int ran = 0;
    for (auto _ : state)
    {
        QueueAll(&ran);
        for (Object* target : world.targets)
            world.calls->CancelAllCalls(PPtr<Object>(target));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCalls);
}

// A script's first Start is queued 10 s early, in the passes of mode 7.
const float kStartDelay = -10.0f;

// Instance IDs of objects that need not exist: a cancel only names them.
int CancelEachID(int index)
{
    return 1000000 + 2 * index;
}

void CancelEachBaseline(benchmark::State& state)
{
    GetWorld();
    const int count = int(state.range(0));
    std::multimap<int, DelayedCallManager::Callback> calls;
    int ran = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
        {
            const DelayedCallManager::Callback call{kStartDelay, -1, 0.0f, false, &ran, &CountCall, nullptr,
                                                    CancelEachID(i), 7, 0};
            calls.emplace(call.object, call);
        }
        for (int i = 0; i < count; ++i)
            calls.erase(CancelEachID(i));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

void CancelEachEngine(benchmark::State& state)
{
    World& world = GetWorld();
    const int count = int(state.range(0));
    int ran = 0;
    for (auto _ : state)
    {
        world.time->SetTime(1.0);
        for (int i = 0; i < count; ++i)
            CallDelayed(&CountCall, PPtr<Object>(CancelEachID(i)), kStartDelay, &ran, 0.0f, nullptr, 7);
        for (int i = 0; i < count; ++i)
            world.calls->CancelAllCalls(PPtr<Object>(CancelEachID(i)));
    }
    if (world.calls->GetCallCount() != 0)
        state.SkipWithError("calls were left in the queue");
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

struct Scenario
{
    const char* name;
    void (*baseline)(benchmark::State&);
    void (*engine)(benchmark::State&);
};

const Scenario kScenarios[] = {
    {"QueueAndRun", &RunBaseline, &RunEngine},
    {"QueueAndCancel", &CancelBaseline, &CancelEngine},
};

const bool g_Registered = [] {
    for (const Scenario& scenario : kScenarios)
    {
        benchmark::RegisterBenchmark((std::string(scenario.name) + "/baseline").c_str(), scenario.baseline)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string(scenario.name) + "/DelayedCallManager").c_str(), scenario.engine)
            ->Unit(benchmark::kMicrosecond);
    }
    for (int count : {10000, 100000})
    {
        const std::string name = "CancelEach" + std::to_string(count);
        benchmark::RegisterBenchmark((name + "/baseline").c_str(), &CancelEachBaseline)
            ->Arg(count)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/DelayedCallManager").c_str(), &CancelEachEngine)
            ->Arg(count)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();
} // namespace
