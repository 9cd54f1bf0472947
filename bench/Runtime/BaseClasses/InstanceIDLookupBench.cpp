// Instance-ID lookups over one million live objects: the engine's instance-ID
// map against std::unordered_map<int, Object*> (the baseline) holding the same
// entries, both measured in this run. Scenarios:
//   ShuffledLookup       independent lookups in random order
//   CreationOrderLookup  independent lookups in the order the objects were made
//   LookupThenUse        random order, each found object read before the next
//                        lookup, as engine code does, so lookups cannot overlap
#include "Runtime/BaseClasses/Object.h"
#include "tests/Support/EngineStartup.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
const int kLiveObjects = 1000000;

struct Objects
{
    std::vector<int> creationOrder;
    std::vector<int> shuffled;
    std::unordered_map<int, Object*> baseline;

    Objects()
    {
        StartEngineForTests();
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
};

const Objects& GetObjects()
{
    static const Objects objects;
    return objects;
}

Object* FindInInstanceIDMap(int id)
{
    return FindLiveObjectByInstanceID(id);
}

Object* FindInBaseline(int id)
{
    const std::unordered_map<int, Object*>& baseline = GetObjects().baseline;
    auto found = baseline.find(id);
    return found != baseline.end() ? found->second : nullptr;
}

template<Object* (*Find)(int)>
void IndependentLookups(benchmark::State& state, const std::vector<int>& ids)
{
    for (auto _ : state)
        for (int id : ids)
            benchmark::DoNotOptimize(Find(id));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ids.size()));
}

// The next index depends on the object found (IDs are negative, so it steps by one).
template<Object* (*Find)(int)>
void LookupsThenUse(benchmark::State& state, const std::vector<int>& ids)
{
    for (auto _ : state)
    {
        size_t i = 0;
        for (size_t n = 0; n < ids.size(); ++n)
        {
            const Object* object = Find(ids[i]);
            i = (i + 1 + ((uint32_t(object->GetInstanceID()) >> 31) ^ 1u)) % ids.size();
        }
        benchmark::DoNotOptimize(i);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ids.size()));
}

template<Object* (*Find)(int)>
void Shuffled(benchmark::State& state)
{
    IndependentLookups<Find>(state, GetObjects().shuffled);
}

template<Object* (*Find)(int)>
void CreationOrder(benchmark::State& state)
{
    IndependentLookups<Find>(state, GetObjects().creationOrder);
}

template<Object* (*Find)(int)>
void ThenUse(benchmark::State& state)
{
    LookupsThenUse<Find>(state, GetObjects().shuffled);
}

struct Scenario
{
    const char* name;
    void (*baseline)(benchmark::State&);
    void (*engine)(benchmark::State&);
};

const Scenario kScenarios[] = {
    {"ShuffledLookup", &Shuffled<FindInBaseline>, &Shuffled<FindInInstanceIDMap>},
    {"CreationOrderLookup", &CreationOrder<FindInBaseline>, &CreationOrder<FindInInstanceIDMap>},
    {"LookupThenUse", &ThenUse<FindInBaseline>, &ThenUse<FindInInstanceIDMap>},
};

const bool g_Registered = [] {
    for (const Scenario& scenario : kScenarios)
    {
        benchmark::RegisterBenchmark((std::string(scenario.name) + "/baseline").c_str(), scenario.baseline)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(scenario.name) + "/InstanceIDMap").c_str(), scenario.engine)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();
} // namespace
