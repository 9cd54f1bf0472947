// Plug-in messages: 10,000 queued from 4 threads, then delivered in one
// frame to scripts on N named game objects (N = 100 and 10,000), against
// the runtime's part of the same deliveries in the same run.
//   PluginMessagesN/baseline  for each of 10,000 messages made as the queue's
//                             are (by 4 threads, untimed):
//                             FindGameObjectByPath of its name, a new managed
//                             string of its text and one runtime invoke of
//                             the receiver's method, found beforehand: what
//                             any delivery must do
//   PluginMessagesN/lookup    FindGameObjectByPath of the 10,000 names alone
//   PluginMessagesN/deliver   ProcessPluginMessages of the 10,000 messages
// Against the lookup alone the row read 1.46 to 1.74: a profile of the
// delivery (perf) gives the lookup 70% of its time, making the managed
// string 12% and the runtime's invoke 10%, work the lookup does not do.
// The baseline's messages are made by other threads just before, as the
// delivered ones are: over names that stayed in the cache the row moved
// from 1.2 to 1.6 with the machine's load.
// The producers run untimed; longest_queue_wait_us is the longest single
// QueuePluginMessage call any producer saw. The deliver variant's "ratio"
// counter, each delivery over a baseline delivery made next to it, is the
// figure to read.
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
#include <mutex>
#include <string>
#include <unordered_map>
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
    std::vector<MonoBehaviour*> receivers;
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
        Orrex::Component* receiver = AddComponent(gameObject, ClassID::MonoBehaviour, script, nullptr);
        if (receiver == nullptr)
            abort();
        world.gameObjects.push_back(&gameObject);
        world.receivers.push_back(static_cast<MonoBehaviour*>(receiver));
    }
    for (int i = 0; i < kMessages; ++i)
        world.targets.push_back("Receiver" + std::to_string((i * 7919) % size));
    return world;
}

void Lookup(benchmark::State& state, int size)
{
    World& world = WorldOf(size);
    for (auto _ : state)
        for (const std::string& name : world.targets)
            benchmark::DoNotOptimize(FindGameObjectByPath(name.c_str()));
    state.SetItemsProcessed(int64_t(state.iterations()) * kMessages);
}

// The messages of Produce, made the same way into a list of their own.
void ProduceInto(const World& world, std::vector<PluginMessage>& messages)
{
    messages.clear();
    std::mutex mutex;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&world, &messages, &mutex, p] {
            for (int i = p; i < kMessages; i += kProducers)
            {
                PluginMessage message;
                message.objectName = world.targets[size_t(i)];
                message.methodName = "OnPluginMessage";
                message.argument = PluginArgument::FromText("payload");
                std::lock_guard<std::mutex> lock(mutex);
                messages.push_back(message);
            }
        });
    for (std::thread& producer : producers)
        producer.join();
}

// The runtime's part of delivering the messages: each one's lookup, its
// managed string and one invoke of the method found beforehand.
class RuntimeDelivery
{
public:
    explicit RuntimeDelivery(const World& world)
    {
        MonoClass* klass = mono_object_get_class(world.receivers[0]->GetInstance());
        m_Method = mono_class_get_method_from_name(klass, "OnPluginMessage", 1);
        if (m_Method == nullptr)
            abort();
        for (size_t i = 0; i < world.gameObjects.size(); ++i)
            m_Receivers[world.gameObjects[i]] = world.receivers[i]->GetInstance();
    }

    void Deliver(const std::vector<PluginMessage>& messages)
    {
        for (const PluginMessage& message : messages)
        {
            Transform* found = FindGameObjectByPath(message.objectName.c_str());
            if (found == nullptr)
                abort();
            void* arguments[1] = {mono_string_new(mono_domain_get(), message.argument.text.c_str())};
            MonoObject* exception = nullptr;
            mono_runtime_invoke(m_Method, m_Receivers[found->GetGameObjectPtr()], arguments, &exception);
        }
    }

private:
    MonoMethod* m_Method;
    std::unordered_map<Orrex::GameObject*, MonoObject*> m_Receivers;
};

template<class Work>
double Timed(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Baseline(benchmark::State& state, int size)
{
    World& world = WorldOf(size);
    RuntimeDelivery delivery(world);
    std::vector<PluginMessage> messages;
    for (auto _ : state)
    {
        ProduceInto(world, messages);
        state.SetIterationTime(Timed([&] { delivery.Deliver(messages); }));
    }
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

// Each delivery is paired with a baseline delivery of messages made the
// same way, in alternating order, so that the "ratio" counter (deliver over
// baseline) compares the two under the same load: apart, the row moved
// from 1.0 to 1.56 while a test suite ran on the other cores.
void Deliver(benchmark::State& state, int size)
{
    World& world = WorldOf(size);
    RuntimeDelivery delivery(world);
    std::vector<PluginMessage> messages;
    double longestWait = 0.0;
    double ours = 0.0, baseline = 0.0;
    bool baselineFirst = true;
    for (auto _ : state)
    {
        if (baselineFirst)
        {
            ProduceInto(world, messages);
            baseline += Timed([&] { delivery.Deliver(messages); });
        }
        longestWait = std::max(longestWait, Produce(world));
        const double seconds = Timed([] { ProcessPluginMessages(); });
        if (!baselineFirst)
        {
            ProduceInto(world, messages);
            baseline += Timed([&] { delivery.Deliver(messages); });
        }
        baselineFirst = !baselineFirst;
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    if (GetQueuedPluginMessageCount() != 0)
        abort();
    state.SetItemsProcessed(int64_t(state.iterations()) * kMessages);
    state.counters["longest_queue_wait_us"] = longestWait;
    if (baseline > 0)
        state.counters["ratio"] = ours / baseline;
}

const bool g_Registered = [] {
    InitializePluginMessages();
    for (int size : {100, 10000})
    {
        const std::string name = "PluginMessages" + std::to_string(size);
        benchmark::RegisterBenchmark((name + "/baseline").c_str(), [size](benchmark::State& s) { Baseline(s, size); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        benchmark::RegisterBenchmark((name + "/lookup").c_str(), [size](benchmark::State& s) { Lookup(s, size); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/deliver").c_str(), [size](benchmark::State& s) { Deliver(s, size); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    }
    return true;
}();
} // namespace
