// Automatically laid-out GUI from scripts' OnGUI, in one run on the recording
// device: AutoLayout/N lays out and repaints one behaviour with N
// GUIAutoLayout.Buttons (rows of ten in horizontal groups inside a vertical
// one, a height option each); RectPlaced/N one behaviour with N GUI.Buttons
// at a fixed rectangle, through the same frame. Contents are empty and the
// button style has a fixed size (the bench host has no font).
// "managed_bytes_per_frame" is what one frame allocates on the managed heap
// (the thread's allocated bytes before and after; the heap's total misses the
// nursery), "collections_per_1000_frames" the gen-0 collections over 1,000
// frames.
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
void RegisterNothing()
{
}

MonoObject* Invoke(MonoMethod* method)
{
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, nullptr, &exception);
    if (exception != nullptr)
        abort();
    return result;
}

MonoClass* BenchClass(const char* name)
{
    MonoClass* found = GetMonoManager().FindClassInImages("OrrexBench", name);
    if (found == nullptr)
        abort();
    return found;
}

Behaviour* AddBehaviour(const char* className)
{
    MonoScript* script = CreateScriptForClass(BenchClass(className));
    if (script == nullptr)
        abort();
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
    Behaviour* layout = nullptr;
    Behaviour* rect = nullptr;
    MonoClassField* layoutCount = nullptr;
    MonoClassField* rectCount = nullptr;
    MonoMethod* allocatedBytes = nullptr;
    MonoMethod* collections = nullptr;

    World()
    {
        InitShaderLang();
        SetGfxDevice(new RecordingGfxDevice());
        StartBenchHost(&RegisterNothing);
        SetIsPlaying(true);
        InitializeGUIClipState();
        if (GetGUIManagerPtr() == nullptr)
            InitializeGUIManager();
        MonoClass* memory = BenchClass("GUILayoutBenchMemory");
        // Not in the API the scripts compile against, so found here.
        MonoClass* gc = FindCoreLibraryClass("System", "GC");
        allocatedBytes = gc != nullptr ? mono_class_get_method_from_name(gc, "GetAllocatedBytesForCurrentThread", 0) : nullptr;
        collections = mono_class_get_method_from_name(memory, "Collections", 0);
        layout = AddBehaviour("GUILayoutButtonsScript");
        rect = AddBehaviour("GUIRectButtonsScript");
        layoutCount = mono_class_get_field_from_name(BenchClass("GUILayoutButtonsScript"), "count");
        rectCount = mono_class_get_field_from_name(BenchClass("GUIRectButtonsScript"), "count");
        if (allocatedBytes == nullptr || collections == nullptr || layoutCount == nullptr || rectCount == nullptr)
            abort();
    }

    void Use(bool useLayout, int count)
    {
        layout->SetEnabled(useLayout);
        rect->SetEnabled(!useLayout);
        MonoClassField* field = useLayout ? layoutCount : rectCount;
        MonoVTable* vtable = mono_class_vtable(mono_domain_get(), mono_field_get_parent(field));
        mono_field_static_set_value(vtable, field, &count);
    }

    int64_t AllocatedBytes() const
    {
        return *static_cast<int64_t*>(mono_object_unbox(Invoke(allocatedBytes)));
    }

    int Collections() const
    {
        return *static_cast<int*>(mono_object_unbox(Invoke(collections)));
    }
};

World& GetWorld()
{
    static World world;
    return world;
}

void Run(benchmark::State& state, bool useLayout)
{
    World& world = GetWorld();
    const int count = int(state.range(0));
    world.Use(useLayout, count);
    GetGUIManager().Repaint();

    const int64_t before = world.AllocatedBytes();
    const int64_t readCost = world.AllocatedBytes() - before;
    const int64_t start = world.AllocatedBytes();
    GetGUIManager().Repaint();
    state.counters["managed_bytes_per_frame"] = double(world.AllocatedBytes() - start - readCost);

    const int collectedBefore = world.Collections();
    for (int i = 0; i < 1000; ++i)
        GetGUIManager().Repaint();
    state.counters["collections_per_1000_frames"] = double(world.Collections() - collectedBefore);

    for (auto _ : state)
        GetGUIManager().Repaint();
    state.SetItemsProcessed(state.iterations() * count);
}

void AutoLayout(benchmark::State& state)
{
    Run(state, true);
}

void RectPlaced(benchmark::State& state)
{
    Run(state, false);
}
} // namespace

BENCHMARK(AutoLayout)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(RectPlaced)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);
