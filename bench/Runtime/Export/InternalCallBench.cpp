// One internal call that takes an engine object and resolves it through the
// wrapper's cached native pointer (the path of nearly every binding), against
// an empty platform-invoke call and an empty managed call, all made from
// managed loops in the same run.
#include "ManagedBenchHost.h"

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Export/BindingConversions.h"
#include "Runtime/Export/BindingFrame.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <benchmark/benchmark.h>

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

void RegisterCalls()
{
    RegisterInternalCall("OrrexBench.Calls::ObjectArgument", BindingEntry<&ObjectArgumentBinding>());
}

BenchHost StartHost()
{
    StartBenchHost(&RegisterCalls);
    BenchHost host;
    host.internalCalls = BenchMethod("Calls", "InternalCalls", 2);
    host.pinvokes = BenchMethod("Calls", "PInvokes", 1);
    host.managedCalls = BenchMethod("Calls", "ManagedCalls", 1);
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
    RunBenchLoop(state, method, target != nullptr ? withTarget : countOnly);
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
