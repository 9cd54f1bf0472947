// Plug-in messages: 10,000 queued from 4 threads, then delivered in one
// frame to scripts on N named game objects (N = 100 and 10,000), against
// finding the same 10,000 names with FindGameObjectByPath in the same run.
//   PluginMessagesN/baseline  FindGameObjectByPath of the 10,000 names
//   PluginMessagesN/deliver   ProcessPluginMessages of the 10,000 messages
// The producers run with the timer paused; longest_queue_wait_us is the
// longest single QueuePluginMessage call any producer saw.
#include "PlatformDependent/iPhonePlayer/PluginMessages.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingHostStartup.h"
#include "Support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
const int kMessages = 10000;
const int kProducers = 4;

MonoScript* ReceiverScript()
{
    static MonoScript* script = [] {
        ScriptingHostSettings settings;
        settings.dataFolder = TestPath(ORREX_BENCH_DATA_DIR);
        settings.assemblyNames.push_back("OrrexPluginBench.dll");
        MonoManager* manager = StartScriptingHost(settings);
        if (manager == nullptr ||
            manager->ReloadAssembly(manager->GetAvailableAssemblyMask()) != MonoManager::kEverythingLoaded)
            abort();
        MonoClass* klass = manager->FindClassInImages("OrrexPluginBench", "PluginReceiver");
        MonoScript* made = klass != nullptr ? CreateScriptForClass(klass) : nullptr;
        if (made == nullptr)
            abort();
        return made;
    }();
    return script;
}

// N receivers named "Receiver<i>" and the 10,000 names the messages go to.
struct World
{
    int size = 0;
    std::vector<Orrex::GameObject*> gameObjects;
    std::vector<std::string> targets;
};

World& WorldOf(int size)
{
    static World world;
    if (world.size == size)
        return world;
    for (Orrex::GameObject* gameObject : world.gameObjects)
        DestroyObjectImmediateChecked(gameObject, true);
    world = World();
    world.size = size;
    MonoScript* script = ReceiverScript();
    const char* const components[] = {"Transform", nullptr};
    for (int i = 0; i < size; ++i)
    {
        const std::string name = "Receiver" + std::to_string(i);
        Orrex::GameObject& gameObject = CreateGameObject(name.c_str(), components);
        if (AddComponent(gameObject, ClassID::MonoBehaviour, script, nullptr) == nullptr)
            abort();
        world.gameObjects.push_back(&gameObject);
    }
    for (int i = 0; i < kMessages; ++i)
        world.targets.push_back("Receiver" + std::to_string((i * 7919) % size));
    return world;
}

void Baseline(benchmark::State& state, int size)
{
    World& world = WorldOf(size);
    for (auto _ : state)
        for (const std::string& name : world.targets)
            benchmark::DoNotOptimize(FindGameObjectByPath(name.c_str()));
    state.SetItemsProcessed(int64_t(state.iterations()) * kMessages);
}

// Each producer queues its share; returns the longest single call in microseconds.
double Produce(const World& world)
{
    std::atomic<int64_t> longest{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&world, &longest, p] {
            for (int i = p; i < kMessages; i += kProducers)
            {
                const auto start = std::chrono::steady_clock::now();
                QueuePluginMessage(world.targets[i].c_str(), "OnPluginMessage", "payload");
                const int64_t took =
                    std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                        .count();
                int64_t seen = longest.load();
                while (took > seen && !longest.compare_exchange_weak(seen, took))
                {
                }
            }
        });
    for (std::thread& producer : producers)
        producer.join();
    return double(longest.load()) / 1000.0;
}

void Deliver(benchmark::State& state, int size)
{
    World& world = WorldOf(size);
    double longestWait = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        longestWait = std::max(longestWait, Produce(world));
        state.ResumeTiming();
        ProcessPluginMessages();
    }
    if (GetQueuedPluginMessageCount() != 0)
        abort();
    state.SetItemsProcessed(int64_t(state.iterations()) * kMessages);
    state.counters["longest_queue_wait_us"] = longestWait;
}

const bool g_Registered = [] {
    InitializePluginMessages();
    for (int size : {100, 10000})
    {
        const std::string name = "PluginMessages" + std::to_string(size);
        benchmark::RegisterBenchmark((name + "/baseline").c_str(), [size](benchmark::State& s) { Baseline(s, size); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/deliver").c_str(), [size](benchmark::State& s) { Deliver(s, size); })
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();
} // namespace
