// The mouse messages' dispatch, in one run:
//   Dispatch       MouseEventDispatcher.DispatchMouseEvents once (one frame)
//                  over 4 cameras with a GUI layer each, 100 GUI elements and
//                  100 box colliders, the pointer over one element and one
//                  box; baseline DirectCalls: the same GUILayer.HitTest and
//                  Physics.Raycast calls from one managed loop
//   SkippedStep    the frame's mouse step while no script has a mouse
//                  method; baseline EmptyStep: an empty frame step
// "hits" is what one frame found: DirectCalls counts each camera's element
// and box (8), Dispatch the entries it holds after the frame (2).
#include "ManagedBenchHost.h"

#include "Platform/physicskit/PhysicsKitScene.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
void RegisterCalls()
{
    AssignMessageIDs();
    RegisterDefaultTagsAndLayers();
    BuildMessageHandler();
}

template<class T>
T& NewManager(int classID, int slot)
{
    T* manager = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
    manager->Reset();
    SetManagerInTable(slot, manager);
    return *manager;
}

struct BenchHost
{
    MonoMethod* dispatch = nullptr;
    MonoMethod* directCalls = nullptr;
};

BenchHost& Host()
{
    static BenchHost host = [] {
        StartBenchHost(&RegisterCalls);
        SetIsPlaying(true);
        NewManager<TimeManager>(ClassID::TimeManager, kTimeManagerIndex).SetFixedDeltaTime(0.02f);
        NewManager<PhysicsManager>(ClassID::PhysicsManager, kPhysicsManagerIndex);
        NewManager<InputManager>(ClassID::InputManager, kInputManagerIndex).SetMousePosition(Vector2f(160, 240));
        NewManager<RenderManager>(ClassID::RenderManager, kRenderManagerIndex).SetWindowRect(Rectf(0, 0, 320, 480));
        MonoObject* exception = nullptr;
        mono_runtime_invoke(BenchMethod("MouseEventsScene", "Build", 0), nullptr, nullptr, &exception);
        if (exception != nullptr)
            abort();
        GetGUIElementRegistry().ApplyPendingChanges();
        GetDynamicsScene()->simulate(0.0f);
        GetDynamicsScene()->fetchResults();

        BenchHost started;
        started.dispatch = GetMonoManager().GetCommonClasses().dispatchMouseEvents;
        started.directCalls = BenchMethod("MouseEventsScene", "DirectCalls", 0);
        if (started.dispatch == nullptr || GetMouseMessageBehaviourCount() != 0 ||
            GetFrameSubsystems().dispatchMouseEvents == nullptr)
            abort();
        return started;
    }();
    return host;
}

void DirectCalls(benchmark::State& state)
{
    MonoObject* exception = nullptr;
    MonoObject* hits = mono_runtime_invoke(Host().directCalls, nullptr, nullptr, &exception);
    if (exception != nullptr)
        abort();
    state.counters["hits"] = *static_cast<int*>(mono_object_unbox(hits));
    RunBenchLoop(state, Host().directCalls, nullptr);
}

void Dispatch(benchmark::State& state)
{
    RunBenchLoop(state, Host().dispatch, nullptr);
    // Entries 0 and 1 of the dispatcher's last hits: what the frame found.
    MonoClass* dispatcher = mono_method_get_class(Host().dispatch);
    MonoClassField* field = mono_class_get_field_from_name(dispatcher, "m_LastHit");
    MonoArray* last = nullptr;
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), dispatcher), field, &last);
    int hits = 0;
    for (int i = 0; i < 2; ++i)
        hits += *reinterpret_cast<MonoObject**>(mono_array_addr_with_size(last, 16, i)) != nullptr ? 1 : 0;
    state.counters["hits"] = hits;
}

void EmptyFrameStep()
{
    benchmark::ClobberMemory();
}

// Both steps through the frame's entry, as the player loop calls them.
void RunSteps(benchmark::State& state, FrameSubsystems::Step step)
{
    FrameSubsystems::Step volatile entry = step;
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            RunFrameStep(entry);
    state.SetItemsProcessed(state.iterations() * 1000);
}

void SkippedStep(benchmark::State& state)
{
    Host();
    RunSteps(state, GetFrameSubsystems().dispatchMouseEvents);
}

void EmptyStep(benchmark::State& state)
{
    Host();
    RunSteps(state, &EmptyFrameStep);
}
} // namespace

BENCHMARK(DirectCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(Dispatch)->Unit(benchmark::kMicrosecond);
BENCHMARK(EmptyStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(SkippedStep)->Unit(benchmark::kMicrosecond);
