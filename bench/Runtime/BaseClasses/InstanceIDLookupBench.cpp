// Instance-ID lookups over one million live objects: the engine's map against
// std::unordered_map<int, Object*> holding the same entries, both in this run.
// Arg 0 looks the IDs up in shuffled order, arg 1 in creation order. The
// "ThenUse" pair reads each found object before the next lookup, as engine
// code does, so that lookups cannot overlap.
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{
const int kLiveObjects = 1000000;

struct Scenario
{
    std::vector<int> creationOrder;
    std::vector<int> shuffled;
    std::unordered_map<int, Object*> baseline;

    Scenario()
    {
        RegisterAllClasses();
        Object::FinalizeClassRegistry();
        baseline.reserve(kLiveObjects);
        for (int i = 0; i < kLiveObjects; ++i)
        {
            Object* object = Object::CreateByClassID(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
            creationOrder.push_back(object->GetInstanceID());
            baseline.emplace(object->GetInstanceID(), object);
        }
        shuffled = creationOrder;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(12345));
    }
    const std::vector<int>& Order(int arg) const { return arg == 0 ? shuffled : creationOrder; }
};

const Scenario& GetScenario()
{
    static const Scenario scenario;
    return scenario;
}

void BM_InstanceIDMapFind(benchmark::State& state)
{
    const std::vector<int>& ids = GetScenario().Order(int(state.range(0)));
    for (auto _ : state)
        for (int id : ids)
            benchmark::DoNotOptimize(FindLiveObjectByInstanceID(id));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ids.size()));
}

void BM_UnorderedMapFind(benchmark::State& state)
{
    const Scenario& scenario = GetScenario();
    const std::vector<int>& ids = scenario.Order(int(state.range(0)));
    for (auto _ : state)
        for (int id : ids)
        {
            auto found = scenario.baseline.find(id);
            benchmark::DoNotOptimize(found != scenario.baseline.end() ? found->second : nullptr);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ids.size()));
}

// The next index depends on the object found (IDs are negative, so it steps by one).
template<class Find>
void LookUpThenUse(benchmark::State& state, Find find)
{
    const std::vector<int>& ids = GetScenario().shuffled;
    for (auto _ : state)
    {
        size_t i = 0;
        for (size_t n = 0; n < ids.size(); ++n)
        {
            const Object* object = find(ids[i]);
            i = (i + 1 + ((uint32_t(object->GetInstanceID()) >> 31) ^ 1u)) % ids.size();
        }
        benchmark::DoNotOptimize(i);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ids.size()));
}

void BM_InstanceIDMapFindThenUse(benchmark::State& state)
{
    LookUpThenUse(state, [](int id) { return FindLiveObjectByInstanceID(id); });
}

void BM_UnorderedMapFindThenUse(benchmark::State& state)
{
    const std::unordered_map<int, Object*>& baseline = GetScenario().baseline;
    LookUpThenUse(state, [&baseline](int id) { return baseline.find(id)->second; });
}

BENCHMARK(BM_InstanceIDMapFind)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapFind)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstanceIDMapFindThenUse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapFindThenUse)->Unit(benchmark::kMillisecond);
} // namespace
