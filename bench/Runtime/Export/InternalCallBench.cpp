// One internal call that takes an engine object and resolves it through the
// wrapper's cached native pointer (the path of nearly every binding), against
// an empty platform-invoke call and an empty managed call, all made from
// managed loops in the same run.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Export/BindingConversions.h"
#include "Runtime/Export/BindingFrame.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/ScriptingHostStartup.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

// The platform-invoke target, found by the runtime in the executable's own symbols.
extern "C" __attribute__((visibility("default"))) void OrrexBenchEmptyNative()
{
}

namespace
{
const int kCallsPerIteration = 1000;

int ObjectArgumentBinding(MonoObject* target)
{
    return ResolveInstance<NamedObject>(target).GetInstanceID();
}

struct BenchHost
{
    MonoObject* target = nullptr;
    MonoMethod* internalCalls = nullptr;
    MonoMethod* pinvokes = nullptr;
    MonoMethod* managedCalls = nullptr;
};

BenchHost StartHost()
{
    BenchHost host;
    ScriptingHostSettings settings;
    settings.dataFolder = ORREX_BENCH_DATA_DIR;
    settings.assemblyNames.push_back("OrrexBench.dll");
    MonoManager* manager = StartScriptingHost(settings);
    if (manager == nullptr)
        abort();
    RegisterInternalCall("OrrexBench.Calls::ObjectArgument", BindingEntry<&ObjectArgumentBinding>());
    if (manager->ReloadAssembly(manager->GetAvailableAssemblyMask()) != MonoManager::kEverythingLoaded)
        abort();

    MonoClass* calls = manager->FindClassInImages("OrrexBench", "Calls");
    host.internalCalls = mono_class_get_method_from_name(calls, "InternalCalls", 2);
    host.pinvokes = mono_class_get_method_from_name(calls, "PInvokes", 1);
    host.managedCalls = mono_class_get_method_from_name(calls, "ManagedCalls", 1);
    // A text asset: a named object whose wrapper caches its native pointer.
    Object* asset = Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault);
    host.target = GetOrCreateManagedWrapper(asset);
    return host;
}

BenchHost& Host()
{
    static BenchHost host = StartHost();
    return host;
}

void RunLoop(benchmark::State& state, MonoMethod* method, MonoObject* target)
{
    int count = kCallsPerIteration;
    void* withTarget[2] = {target, &count};
    void* countOnly[1] = {&count};
    void** arguments = target != nullptr ? withTarget : countOnly;
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, arguments, &exception));
        if (exception != nullptr)
        {
            state.SkipWithError("the managed loop threw");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
}

void InternalCall(benchmark::State& state)
{
    RunLoop(state, Host().internalCalls, Host().target);
}

void EmptyPInvoke(benchmark::State& state)
{
    RunLoop(state, Host().pinvokes, nullptr);
}

void EmptyManagedCall(benchmark::State& state)
{
    RunLoop(state, Host().managedCalls, nullptr);
}
} // namespace

BENCHMARK(EmptyPInvoke)->Name("InternalCallVsPInvoke/baseline");
BENCHMARK(InternalCall)->Name("InternalCallVsPInvoke/object_argument");
BENCHMARK(EmptyManagedCall)->Name("InternalCallVsManagedCall/baseline");
BENCHMARK(InternalCall)->Name("InternalCallVsManagedCall/object_argument");
