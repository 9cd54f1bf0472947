// GUI controls from scripts' OnGUI, in one run on the recording device:
// Controls/N lays out and repaints one behaviour drawing N GUI.Button +
// GUI.Label pairs; Bare/N one behaviour making the same N control IDs and 2N
// style draws itself, through the same frame. The contents are empty: the
// bench host has no font, and text would only time its error log. "managed_bytes_per_frame" is what one frame
// allocates on the managed heap, which must not grow with the controls.
#include "ManagedBenchHost.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUIManager/GUIManager.h"
#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "External/shaderlang/ShaderLang.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace
{
// StartBenchHost takes a registration callback, and this benchmark has no internal calls of its
// own to add.
void RegisterNothing()
{
}

MonoObject* Invoke(MonoMethod* method, void** arguments)
{
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    if (exception != nullptr)
        abort();
    return result;
}

// Puts a script on a new object of its own. A class that is not found gives a null script, so one
// check covers both failures.
Behaviour* AddBehaviour(const char* className)
{
    MonoClass* scriptClass = GetMonoManager().FindClassInImages("OrrexBench", className);
    MonoScript* script = scriptClass != nullptr ? CreateScriptForClass(scriptClass) : nullptr;
    if (script == nullptr)
        abort();
    // The list of component names ends with a null pointer.
    static const char* const components[] = {"Transform", nullptr};
    Orrex::GameObject& object = CreateGameObject("GUI", components);
    std::string error;
    Orrex::Component* behaviour = AddComponent(object, ClassID::MonoBehaviour, script, &error);
    if (behaviour == nullptr)
        abort();
    return static_cast<Behaviour*>(behaviour);
}

struct World
{
    Behaviour* controls = nullptr;
    Behaviour* bare = nullptr;
    MonoClassField* controlsCount = nullptr;
    MonoClassField* bareCount = nullptr;
    MonoMethod* allocatedBytes = nullptr;

    // Order matters: the device exists before the host starts, and the clip state and GUI manager
    // exist before the behaviours that draw through them are added.
    World()
    {
        InitShaderLang();
        SetGfxDevice(new RecordingGfxDevice());
        StartBenchHost(&RegisterNothing);
        SetIsPlaying(true);
        InitializeGUIClipState();
        if (GetGUIManagerPtr() == nullptr)
            InitializeGUIManager();
        MonoClass* gc = FindCoreLibraryClass("System", "GC");
        // This counter only rises, so unlike the used heap size it stays meaningful when a
        // collection falls inside the measured frame.
        allocatedBytes = gc != nullptr ? mono_class_get_method_from_name(gc, "GetAllocatedBytesForCurrentThread", 0) : nullptr;
        controls = AddBehaviour("GUIControlsScript");
        bare = AddBehaviour("GUIBareControlsScript");
        controlsCount = mono_class_get_field_from_name(GetMonoManager().FindClassInImages("OrrexBench", "GUIControlsScript"), "count");
        bareCount = mono_class_get_field_from_name(GetMonoManager().FindClassInImages("OrrexBench", "GUIBareControlsScript"), "count");
        if (allocatedBytes == nullptr || controlsCount == nullptr || bareCount == nullptr)
            abort();
    }

    // Enables exactly one of the two behaviours, so a repaint draws only that one, and sets how
    // many controls it draws. Has to run before the repaint it is meant for.
    void Use(bool useControls, int count)
    {
        controls->SetEnabled(useControls);
        bare->SetEnabled(!useControls);
        MonoClassField* field = useControls ? controlsCount : bareCount;
        // Static fields are stored per domain, and Mono reaches that storage through the class's
        // vtable.
        MonoVTable* vtable = mono_class_vtable(mono_domain_get(), mono_field_get_parent(field));
        mono_field_static_set_value(vtable, field, &count);
    }

    int64_t AllocatedBytes() const
    {
        // The result comes back as a boxed 64-bit integer. That box is itself a managed
        // allocation, which Run measures and subtracts.
        return *static_cast<int64_t*>(mono_object_unbox(Invoke(allocatedBytes, nullptr)));
    }
};

World& GetWorld()
{
    static World world;
    return world;
}

void Run(benchmark::State& state, bool useControls)
{
    World& world = GetWorld();
    const int count = int(state.range(0));
    world.Use(useControls, count);
    // An untimed frame after the switch, so that first-use work for the new behaviour and count
    // stays out of the figures.
    GetGUIManager().Repaint();
    const int64_t before = world.AllocatedBytes();
    // Two readings in a row show what a reading allocates. If they give 1000 and 1024, readCost is
    // 24 and start is 1048; a frame allocating 200 bytes then ends at 1272, and 1272 - 1048 - 24
    // gives 200.
    const int64_t readCost = world.AllocatedBytes() - before;
    const int64_t start = world.AllocatedBytes();
    GetGUIManager().Repaint();
    state.counters["managed_bytes_per_frame"] = double(world.AllocatedBytes() - start - readCost);
    for (auto _ : state)
        GetGUIManager().Repaint();
    // Items are control pairs, so the rates for 100 and 500 can be compared directly.
    state.SetItemsProcessed(state.iterations() * count);
}

void Controls(benchmark::State& state)
{
    Run(state, true);
}

void Bare(benchmark::State& state)
{
    Run(state, false);
}
} // namespace

// Two sizes make growth visible: a frame whose allocation does not depend on the controls reports
// the same managed bytes at 100 and at 500.
BENCHMARK(Controls)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bare)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);
