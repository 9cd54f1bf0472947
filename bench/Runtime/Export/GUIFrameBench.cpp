// Scripts' OnGUI through the GUI manager, in one run on the recording
// device: GUIFrame/N lays out and repaints N behaviours (GUIFrameScript:
// three control IDs each event, one style drawn on repaint) through each
// behaviour's DoGUI; Baseline/N makes the same ID and draw calls (and one ID
// list reset a pass) from one managed loop. "managed_bytes_per_frame" is
// what a frame of the timed loop allocates on the managed heap, on average,
// and "collections" the collections the loop caused. Per behaviour, a frame
// allocates the two Event objects its passes are handed
// ("event_bytes_per_behaviour") and nothing for its controls:
// "managed_bytes_per_behaviour" must not be more. GUIFrame has no target against Baseline: each behaviour's
// GUI pass is a call through the runtime (two a frame for each behaviour),
// which the one loop does not pay; its figure is reported as it is.
#include "ManagedBenchHost.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Export/gui/GUIStyleArguments.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUIManager/GUIManager.h"
#include "Runtime/GUI/IDList.h"
#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "External/shaderlang/ShaderLang.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

// The gui area's bound entries (Runtime/Export/gui).
extern "C" {
int OrrexEngine_IDList_CalculateNextFromHintList(void*, int);
void OrrexEngine_IDList_ResetIdx(void*);
void OrrexEngine_GUIStyle_Internal_Draw(GUIStyleDrawArguments*, MonoString*, MonoBoolean, MonoBoolean, MonoBoolean,
                                        MonoBoolean);
}

namespace
{
const int kMostBehaviours = 500;

void RegisterCalls()
{
    RegisterInternalCall("OrrexBench.GUIFrameLoops::CalculateNextFromHintList",
                         BindingEntry<&OrrexEngine_IDList_CalculateNextFromHintList>());
    RegisterInternalCall("OrrexBench.GUIFrameLoops::ResetIdx", BindingEntry<&OrrexEngine_IDList_ResetIdx>());
    RegisterInternalCall("OrrexBench.GUIFrameLoops::Draw", BindingEntry<&OrrexEngine_GUIStyle_Internal_Draw>());
}

MonoObject* Invoke(MonoMethod* method, void** arguments)
{
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    if (exception != nullptr)
        abort();
    return result;
}

struct World
{
    std::vector<Behaviour*> behaviours;
    IDList baselineList;
    MonoMethod* baseline = nullptr;
    MonoMethod* allocatedBytes = nullptr;

    World()
    {
        InitShaderLang();
        SetGfxDevice(new RecordingGfxDevice());
        StartBenchHost(&RegisterCalls);
        SetIsPlaying(true);
        InitializeGUIClipState();
        if (GetGUIManagerPtr() == nullptr)
            InitializeGUIManager();
        void* list = &baselineList;
        void* setupArguments[1] = {&list};
        Invoke(BenchMethod("GUIFrameLoops", "Setup", 1), setupArguments);
        baseline = BenchMethod("GUIFrameLoops", "Baseline", 1);
        MonoClass* gc = FindCoreLibraryClass("System", "GC");
        allocatedBytes = gc != nullptr ? mono_class_get_method_from_name(gc, "GetAllocatedBytesForCurrentThread", 0) : nullptr;
        if (allocatedBytes == nullptr)
            abort();

        MonoClass* scriptClass = GetMonoManager().FindClassInImages("OrrexBench", "GUIFrameScript");
        MonoScript* script = scriptClass != nullptr ? CreateScriptForClass(scriptClass) : nullptr;
        if (script == nullptr)
            abort();
        static const char* const components[] = {"Transform", nullptr};
        for (int i = 0; i < kMostBehaviours; ++i)
        {
            Orrex::GameObject& object = CreateGameObject("GUI", components);
            std::string error;
            Orrex::Component* behaviour = AddComponent(object, ClassID::MonoBehaviour, script, &error);
            if (behaviour == nullptr)
                abort();
            behaviours.push_back(static_cast<Behaviour*>(behaviour));
        }
    }

    // The first `count` behaviours take part.
    void Use(int count)
    {
        for (int i = 0; i < kMostBehaviours; ++i)
            behaviours[size_t(i)]->SetEnabled(i < count);
    }

    int64_t AllocatedBytes() const
    {
        return *static_cast<int64_t*>(mono_object_unbox(Invoke(allocatedBytes, nullptr)));
    }
};

World& GetWorld()
{
    static World world;
    return world;
}

void GUIFrame(benchmark::State& state)
{
    World& world = GetWorld();
    const int count = int(state.range(0));
    world.Use(count);
    GetGUIManager().Repaint();
    const int64_t before = world.AllocatedBytes();
    const int64_t readCost = world.AllocatedBytes() - before;
    const int collectionsBefore = mono_gc_collection_count(0);
    const int64_t start = world.AllocatedBytes();
    for (auto _ : state)
        GetGUIManager().Repaint();
    const int64_t loopBytes = world.AllocatedBytes() - start - readCost;
    state.counters["managed_bytes_per_frame"] = double(loopBytes) / double(state.iterations());
    state.counters["managed_bytes_per_behaviour"] = double(loopBytes) / double(state.iterations()) / count;
    // Each of a behaviour's two passes hands its OnGUI a new Event, sized
    // as the collector lays objects out (8-byte steps).
    const size_t eventBytes = (size_t(mono_class_instance_size(GetMonoManager().GetCommonClasses().event)) + 7) & ~size_t(7);
    state.counters["event_bytes_per_behaviour"] = double(2 * eventBytes);
    state.counters["collections"] = mono_gc_collection_count(0) - collectionsBefore;
    state.SetItemsProcessed(state.iterations() * count);
}

void Baseline(benchmark::State& state)
{
    World& world = GetWorld();
    int count = int(state.range(0));
    void* arguments[1] = {&count};
    RunBenchLoop(state, world.baseline, arguments);
    state.SetItemsProcessed(state.iterations() * count);
}
} // namespace

BENCHMARK(GUIFrame)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(Baseline)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);
