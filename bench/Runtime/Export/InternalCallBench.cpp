// One internal call that takes an engine object and resolves it through the
// wrapper's cached native pointer (the path of nearly every binding), against
// an empty platform-invoke call and an empty managed call; and, against that
// internal call, a transform's position read and written back and the
// engine-object null test (10^6 each), with the collections and the managed
// heap growth they cause; all made from managed loops in the same run.
#include "ManagedBenchHost.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/StaticSymbols.h"

#include <benchmark/benchmark.h>

// The platform-invoke target, registered by name as the packs' entries are.
extern "C" void OrrexBenchEmptyNative()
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
    MonoObject* transform = nullptr;
    MonoMethod* positionReadWrites = nullptr;
    MonoMethod* inequalities = nullptr;
};

void RegisterCalls()
{
    RegisterInternalCall("OrrexBench.Calls::ObjectArgument", BindingEntry<&ObjectArgumentBinding>());
    const StaticSymbol entries[] = {{"OrrexBenchEmptyNative", reinterpret_cast<void*>(&OrrexBenchEmptyNative)}};
    RegisterStaticSymbols(entries, 1);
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
    const char* const components[] = {"Transform", nullptr};
    Orrex::GameObject& gameObject = CreateGameObject("Mover", components);
    host.transform = GetOrCreateManagedWrapper(gameObject.GetTransformComponent());
    host.positionReadWrites = BenchMethod("ObjectBindingLoops", "PositionReadWrites", 2);
    host.inequalities = BenchMethod("ObjectBindingLoops", "Inequalities", 2);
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

// The loop under test, with the collections it caused and the managed heap's
// growth as counters (both should stay 0: the value types are not boxed).
void RunGarbageFreeLoop(benchmark::State& state, MonoMethod* method, MonoObject* target)
{
    // One warm-up loop, so that first-call set-up does not count as growth.
    int count = kCallsPerIteration;
    void* arguments[2] = {target, &count};
    mono_runtime_invoke(method, nullptr, arguments, nullptr);
    const int collections = mono_gc_collection_count(0);
    const int64_t heap = mono_gc_get_used_size();
    RunLoop(state, method, target);
    state.counters["collections"] = double(mono_gc_collection_count(0) - collections);
    state.counters["heap_growth_bytes"] = double(mono_gc_get_used_size() - heap);
}

void PositionReadWrite(benchmark::State& state)
{
    RunGarbageFreeLoop(state, Host().positionReadWrites, Host().transform);
}

void ObjectInequality(benchmark::State& state)
{
    RunGarbageFreeLoop(state, Host().inequalities, Host().target);
}
} // namespace

BENCHMARK(EmptyPInvoke)->Name("InternalCallVsPInvoke/baseline");
BENCHMARK(InternalCall)->Name("InternalCallVsPInvoke/object_argument");
BENCHMARK(EmptyManagedCall)->Name("InternalCallVsManagedCall/baseline");
BENCHMARK(InternalCall)->Name("InternalCallVsManagedCall/object_argument");

// 1000 iterations of 1000 calls: 10^6 of each.
BENCHMARK(InternalCall)->Name("ObjectBindings/baseline")->Iterations(1000);
BENCHMARK(PositionReadWrite)->Name("ObjectBindings/position_read_write")->Iterations(1000);
BENCHMARK(ObjectInequality)->Name("ObjectBindings/object_inequality")->Iterations(1000);
