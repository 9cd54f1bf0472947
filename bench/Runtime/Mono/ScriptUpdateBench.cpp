// Script updates and coroutine steps through the engine against the same
// work done from managed code, over N script behaviours on N game objects:
//   ScriptUpdateN/baseline        a managed loop calling each script's Update
//   ScriptUpdateN/runtime_invoke  a native loop of bare runtime invokes of Update
//   ScriptUpdateN/engine_pass     one Update pass of the behaviour manager
//   CoroutineStep1000/baseline    a managed loop stepping 1,000 enumerators
//   CoroutineStep1000/engine_step one per-frame delayed-call pass resuming
//                                 1,000 coroutines that yield null
// Each engine figure also reports managed_bytes_per_frame: the managed bytes
// the calling thread allocated per frame over 1,000 frames, from the
// runtime's own counter (System.GC.GetAllocatedBytesForCurrentThread, less
// the cost of reading it), and the gen-0 collections meanwhile.
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/ScriptingHostStartup.h"
#include "Support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{
// Averaging over this many frames makes a rare allocation show as a fraction: one 24-byte object
// in the whole count reads as 0.024 bytes per frame.
const int kCountedFrames = 1000;

// The scripts and managed methods the scenarios call, looked up once so that no lookup by name
// falls inside a timed loop.
struct BenchHost
{
    MonoScript* updateScript = nullptr;
    MonoScript* coroutineScript = nullptr;
    MonoMethod* update = nullptr;
    MonoMethod* loop = nullptr;
    MonoMethod* updateAll = nullptr;
    MonoMethod* stepAll = nullptr;
    MonoMethod* allocatedBytes = nullptr;
    MonoMethod* collectionCount = nullptr;
};

// Makes the object from T's own class ID, which is what makes the cast valid. The caller has to
// pass the slot that belongs to T.
template<class T>
T* CreateManager(int slot)
{
    T* manager = static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerInTable(slot, manager);
    return manager;
}

// Starts the runtime and loads the bench assembly first, because the class and method lookups
// below need it. The managers follow, before any world is built.
BenchHost StartHost()
{
    ScriptingHostSettings settings;
    settings.dataFolder = TestPath(ORREX_BENCH_DATA_DIR);
    settings.assemblyNames.push_back("OrrexScriptBench.dll");
    MonoManager* manager = StartScriptingHost(settings);
    if (manager == nullptr || manager->ReloadAssembly(manager->GetAvailableAssemblyMask()) != MonoManager::kEverythingLoaded)
        abort();
    // The wrappers StartCoroutine makes are finalised by the collector.
    RegisterInternalCall("OrrexEngine.Coroutine::ReleaseCoroutine", BindingEntry<&QueueCoroutineReleaseFromManaged>());
    CreateManager<TimeManager>(kTimeManagerIndex)->ResetTime();
    CreateManager<DelayedCallManager>(kDelayedCallManagerIndex);
    SetIsPlaying(true);

    BenchHost host;
    MonoClass* benchScript = manager->FindClassInImages("OrrexScriptBench", "BenchScript");
    MonoClass* coroutineScript = manager->FindClassInImages("OrrexScriptBench", "CoroutineScript");
    MonoClass* loops = manager->FindClassInImages("OrrexScriptBench", "Loops");
    MonoClass* gc = FindCoreLibraryClass("System", "GC");
    host.updateScript = CreateScriptForClass(benchScript);
    host.coroutineScript = CreateScriptForClass(coroutineScript);
    // The last argument is the parameter count: Update and Loop take none, while UpdateAll and
    // StepAll take the array they walk.
    host.update = mono_class_get_method_from_name(benchScript, "Update", 0);
    host.loop = mono_class_get_method_from_name(coroutineScript, "Loop", 0);
    host.updateAll = mono_class_get_method_from_name(loops, "UpdateAll", 1);
    host.stepAll = mono_class_get_method_from_name(loops, "StepAll", 1);
    host.allocatedBytes = mono_class_get_method_from_name(gc, "GetAllocatedBytesForCurrentThread", 0);
    host.collectionCount = mono_class_get_method_from_name(gc, "CollectionCount", 1);
    // A lookup that finds no method returns null, so a renamed or re-signatured method in the
    // bench assembly stops the run here and not inside a scenario.
    if (host.update == nullptr || host.loop == nullptr || host.updateAll == nullptr || host.stepAll == nullptr ||
        host.allocatedBytes == nullptr || host.collectionCount == nullptr)
        abort();
    return host;
}

// The host starts on first use and only once, so every scenario shares one runtime and one set of
// managers.
BenchHost& Host()
{
    static BenchHost host = StartHost();
    return host;
}

// Calls a managed method and stops the process if it throws, so a failed call never counts as a
// fast one. The result is boxed when the method returns a value type, and null when it returns
// nothing.
MonoObject* Invoke(MonoMethod* method, MonoObject* instance, void** arguments)
{
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, instance, arguments, &exception);
    if (exception != nullptr)
        abort();
    return result;
}

// The method is static, hence the null instance. Its result comes back boxed, and the value is
// copied out at once, so no pointer into the managed heap is kept.
int64_t AllocatedBytes()
{
    return *static_cast<int64_t*>(mono_object_unbox(Invoke(Host().allocatedBytes, nullptr, nullptr)));
}

int Gen0Collections()
{
    // Value-type arguments go to a runtime invoke by address, so the array holds a pointer to this
    // local, which must outlive the call.
    int generation = 0;
    void* arguments[1] = {&generation};
    return *static_cast<int32_t*>(mono_object_unbox(Invoke(Host().collectionCount, nullptr, arguments)));
}

// Managed bytes the frame allocates, and gen-0 collections, over kCountedFrames frames.
template<class Frame>
void CountManagedAllocations(benchmark::State& state, Frame frame)
{
    // Two reads back to back show what one read itself allocates. If they return 1,000 and 1,024,
    // the cost is 24. With 2,000 before the frames and 34,024 after them, the result is (32,024 -
    // 24) / 1,000 = 32 bytes per frame.
    const int64_t first = AllocatedBytes();
    const int64_t readCost = AllocatedBytes() - first;
    // The collection count is read outside the before and after pair, so what that call allocates
    // is not charged to the frames.
    const int collectionsBefore = Gen0Collections();
    const int64_t before = AllocatedBytes();
    for (int i = 0; i < kCountedFrames; ++i)
        frame();
    const int64_t after = AllocatedBytes();
    const int collections = Gen0Collections() - collectionsBefore;
    state.counters["managed_bytes_per_frame"] = double(after - before - readCost) / kCountedFrames;
    // This is the total over all the counted frames, not a figure per frame.
    state.counters["gen0_collections"] = collections;
}

// The N game objects of the running scenario, each with one script behaviour;
// made when a scenario of another size starts, the previous world destroyed.
struct World
{
    // Zero marks the empty world, which matches none of the sizes the scenarios ask for.
    int size = 0;
    bool coroutines = false;
    std::vector<Orrex::GameObject*> gameObjects;
    std::vector<MonoBehaviour*> behaviours;
    // Garbage collector handles to two managed arrays, with 0 meaning none. Handles are needed
    // because the collector does not look for references in this native struct.
    uint32_t instances = 0;
    uint32_t enumerators = 0;
};

World& CurrentWorld()
{
    static World world;
    return world;
}

// Also works on an empty world, where there are no objects and both handles are 0. The final
// assignment clears the freed handles, so a second call cannot free them again.
void DestroyWorld(World& world)
{
    for (Orrex::GameObject* gameObject : world.gameObjects)
        DestroyObjectImmediateChecked(gameObject, true);
    if (world.instances != 0)
        mono_gchandle_free(world.instances);
    if (world.enumerators != 0)
        mono_gchandle_free(world.enumerators);
    world = World();
}

// The benchmark library may call a scenario several times while it settles on an iteration count,
// and a matching world is reused across those calls. Size and kind must both match: 1,000 updating
// scripts and 1,000 coroutine scripts are different worlds.
World& WorldOf(int size, bool coroutines)
{
    World& world = CurrentWorld();
    if (world.size == size && world.coroutines == coroutines)
        return world;
    // The old world has to go before the new one is made, because the engine passes work on
    // whatever behaviours exist, while the item counts assume exactly the new size.
    DestroyWorld(world);
    world.size = size;
    world.coroutines = coroutines;
    BenchHost& host = Host();
    MonoScript* script = coroutines ? host.coroutineScript : host.updateScript;
    // The null entry ends the list of component names.
    const char* const components[] = {"Transform", nullptr};
    for (int i = 0; i < size; ++i)
    {
        Orrex::GameObject& gameObject = CreateGameObject("bench", components);
        MonoBehaviour* behaviour =
            static_cast<MonoBehaviour*>(AddComponent(gameObject, ClassID::MonoBehaviour, script, nullptr));
        if (behaviour == nullptr)
            abort();
        world.gameObjects.push_back(&gameObject);
        world.behaviours.push_back(behaviour);
    }
    // The queued Start calls go first.
    GetDelayedCallManager().Update(DelayedCallManager::kRunAfterUpdate);

    MonoArray* instances = mono_array_new(mono_domain_get(), script->GetClass(), size_t(size));
    // Made for either kind of world, but its elements stay null unless coroutines are asked for.
    MonoArray* enumerators = mono_array_new(mono_domain_get(), mono_get_object_class(), size_t(size));
    for (int i = 0; i < size; ++i)
    {
        // The setref macro stores through the collector's write barrier. A plain store could hide
        // the reference from a collection of the young generation.
        mono_array_setref(instances, i, world.behaviours[i]->GetInstance());
        if (coroutines)
        {
            // Each behaviour gets two separate runs of Loop: the enumerator kept here for the
            // managed loop, and the coroutine started below for the engine. Neither scenario
            // advances the other's.
            mono_array_setref(enumerators, i, Invoke(host.loop, world.behaviours[i]->GetInstance(), nullptr));
            world.behaviours[i]->StartCoroutineByName("Loop", nullptr);
        }
    }
    world.instances = mono_gchandle_new(reinterpret_cast<MonoObject*>(instances), false);
    world.enumerators = mono_gchandle_new(reinterpret_cast<MonoObject*>(enumerators), false);
    return world;
}

// Enters managed code once per iteration and loops there, so the cost of crossing over is spread
// across all N scripts.
void ManagedUpdateLoop(benchmark::State& state)
{
    World& world = WorldOf(int(state.range(0)), false);
    // A reference argument is passed as the object pointer itself, unlike the address used for an
    // integer in Gen0Collections.
    void* arguments[1] = {mono_gchandle_get_target(world.instances)};
    for (auto _ : state)
        Invoke(Host().updateAll, nullptr, arguments);
    state.SetItemsProcessed(state.iterations() * world.size);
}

// Crosses into managed code once per behaviour, which sets the managed loop's single crossing
// against N of them.
void RuntimeInvokeLoop(benchmark::State& state)
{
    World& world = WorldOf(int(state.range(0)), false);
    MonoMethod* update = Host().update;
    for (auto _ : state)
    {
        for (MonoBehaviour* behaviour : world.behaviours)
        {
            MonoObject* exception = nullptr;
            benchmark::DoNotOptimize(mono_runtime_invoke(update, behaviour->GetInstance(), nullptr, &exception));
        }
    }
    state.SetItemsProcessed(state.iterations() * world.size);
}

void EngineUpdatePass(benchmark::State& state)
{
    World& world = WorldOf(int(state.range(0)), false);
    BaseBehaviourManager& manager = GetBehaviourManager();
    for (auto _ : state)
        manager.Update();
    state.SetItemsProcessed(state.iterations() * world.size);
    // Runs after the timed loop has ended, so the counted frames add nothing to the measured time
    // or to the item rate.
    CountManagedAllocations(state, [&] { manager.Update(); });
}

void ManagedCoroutineSteps(benchmark::State& state)
{
    World& world = WorldOf(1000, true);
    void* arguments[1] = {mono_gchandle_get_target(world.enumerators)};
    for (auto _ : state)
        Invoke(Host().stepAll, nullptr, arguments);
    state.SetItemsProcessed(state.iterations() * world.size);
}

// The frame is a lambda so that the timed loop and the allocation count run exactly the same
// steps.
void EngineCoroutineStep(benchmark::State& state)
{
    World& world = WorldOf(1000, true);
    TimeManager& time = GetTimeManager();
    auto frame = [&] {
        time.Update();
        // Handles the releases that finalised coroutine wrappers have queued through the internal
        // call registered in StartHost, so their cost belongs to the frame.
        ReleaseCoroutinesFinalizedByManaged();
        GetDelayedCallManager().Update(DelayedCallManager::kRunAfterUpdate);
    };
    for (auto _ : state)
        frame();
    state.SetItemsProcessed(state.iterations() * world.size);
    CountManagedAllocations(state, frame);
}
} // namespace

// The argument reaches the scenario as state.range(0), while the name is fixed text, so the two
// must be changed together. Benchmarks run in registration order, so grouping them by size lets
// neighbours share a world: a full run builds three.
BENCHMARK(ManagedUpdateLoop)->Name("ScriptUpdate1000/baseline")->Arg(1000);
BENCHMARK(RuntimeInvokeLoop)->Name("ScriptUpdate1000/runtime_invoke")->Arg(1000);
BENCHMARK(EngineUpdatePass)->Name("ScriptUpdate1000/engine_pass")->Arg(1000);
BENCHMARK(ManagedUpdateLoop)->Name("ScriptUpdate10000/baseline")->Arg(10000);
BENCHMARK(RuntimeInvokeLoop)->Name("ScriptUpdate10000/runtime_invoke")->Arg(10000);
BENCHMARK(EngineUpdatePass)->Name("ScriptUpdate10000/engine_pass")->Arg(10000);
// No argument here, because both coroutine scenarios set their own size of 1,000.
BENCHMARK(ManagedCoroutineSteps)->Name("CoroutineStep1000/baseline");
BENCHMARK(EngineCoroutineStep)->Name("CoroutineStep1000/engine_step");
