// The unused-asset trace over script components:
//   Trace1000/baseline  1,000 components of one script traced with the stored
//                       fields of its class levels decided for each component
//                       alone, as every component's trace once decided them
//   Trace1000/cached    the same trace as the engine makes it: each class
//                       level decided once and kept until the assemblies
//                       reload
// Items are components. Both trace each component as a root of its own, so
// only the deciding differs.
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/ScriptingHostStartup.h"
#include "Runtime/Player/UnusedAssetMarking.h"
#include "Support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
const int kComponents = 1000;

vector_labeled<Object*> StartHost()
{
    ScriptingHostSettings settings;
    settings.dataFolder = TestPath(ORREX_BENCH_DATA_DIR);
    settings.assemblyNames.push_back("OrrexUnusedAssetBench.dll");
    MonoManager* manager = StartScriptingHost(settings);
    if (manager == nullptr || manager->ReloadAssembly(manager->GetAvailableAssemblyMask()) != MonoManager::kEverythingLoaded)
        abort();
    MonoClass* klass = manager->FindClassInImages("OrrexUnusedAssetBench", "TracedScript");
    MonoScript* script = klass != nullptr ? CreateScriptForClass(klass) : nullptr;
    if (script == nullptr)
        abort();
    vector_labeled<Object*> behaviours;
    for (int i = 0; i < kComponents; ++i)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
            Object::CreateByClassID(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->SetScript(PPtr<MonoScript>(script));
        if (behaviour->GetInstance() == nullptr)
            abort();
        behaviours.push_back(behaviour);
    }
    return behaviours;
}

const vector_labeled<Object*>& Behaviours()
{
    static const vector_labeled<Object*> behaviours = StartHost();
    return behaviours;
}

void Trace(benchmark::State& state, bool decideEachTime)
{
    const vector_labeled<Object*>& behaviours = Behaviours();
    ScriptFieldLayoutCache& layouts = GetMonoManager().GetScriptFieldLayouts();
    vector_labeled<Object*> root(1, nullptr);
    for (auto _ : state)
    {
        GarbageCollector collector;
        for (Object* behaviour : behaviours)
        {
            if (decideEachTime)
                layouts.Clear();
            behaviour->SetReferenceMarking(0);
            root[0] = behaviour;
            collector.Trace(root, true);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kComponents);
}

void TraceDecidingEachTime(benchmark::State& state)
{
    Trace(state, true);
}
void TraceCached(benchmark::State& state)
{
    Trace(state, false);
}
} // namespace

BENCHMARK(TraceDecidingEachTime)->Name("Trace1000/baseline");
BENCHMARK(TraceCached)->Name("Trace1000/cached");
