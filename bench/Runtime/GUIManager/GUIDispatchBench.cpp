// GUI event dispatch over N native clients, each of which measures one label
// with GUIStyle::CalcSize in its GUI pass (inside GUIClip::Begin .. End), in
// one run:
//   GUIDispatch5, GUIDispatch20, GUIDispatch50: dispatch queues one mouse
//   down that no client uses and runs DispatchGUIEvents (a layout pass and an
//   input pass over every client); baseline calls the same clients' GUI
//   entries directly, twice each.
#include "bench/Runtime/GUI/GUIBenchFont.h"
#include "Runtime/GUIManager/GUIClient.h"
#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUIManager/GUIManager.h"
#include "Runtime/GUIStyle/GUIStyle.h"
#include "Runtime/GUI/InputEvent.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "tests/Support/EngineStartup.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// Compares sending an event to N clients through the GUI manager with calling the same clients
// directly. Each client opens a clip, measures its own label and closes the clip again, so the
// work per call is the same on both sides and the difference is the cost of dispatch. One static
// scene owns the device, the style and a pool of clients that grows but never shrinks. Each
// benchmark must call Use(n) before its timed loop, since that decides which clients are
// registered with the manager.
class MeasuringClient : public Behaviour, public GUIClient
{
public:
    MeasuringClient(GUIStyle& style, const UTF16String& label)
        : Behaviour(kMemBaseObject, kCreateObjectDefault), m_Style(style), m_Label(label), m_Node(this)
    {
    }
    // Begin and End must stay paired, and End reads the type again because the event is passed by
    // reference and may have changed in between.
    bool DoGUI(InputEvent& event, bool, bool, bool, int) override
    {
        GUIClip::Begin(event, event.type);
        benchmark::DoNotOptimize(m_Style.CalcSize(m_Label, nullptr));
        GUIClip::End(event.type);
        return event.type == InputEvent::kUsed;
    }
    // Asks for the layout pass, which the baseline imitates with its kLayout pass.
    bool GetUseGUILayout() const override { return true; }
    ListNode<GUIClient>& GetGUIListNode() override { return m_Node; }
    int GetGUIClientInstanceID() const override { return GetInstanceID(); }

protected:
    ~MeasuringClient() override = default;

private:
    // A reference to the scene's style, which therefore has to outlive the client.
    GUIStyle& m_Style;
    UTF16String m_Label;
    ListNode<GUIClient> m_Node;
};

struct DispatchScene
{
    RecordingGfxDevice device;
    Font* font = nullptr;
    GUIStyle style;
    std::vector<std::vector<uint16_t>> labels;
    std::vector<MeasuringClient*> clients;

    DispatchScene()
    {
        StartEngineForTests();
        SetGfxDevice(&device);
        InitializeGUIClipState();
        InitializeGUIManager();
        font = NewGUIBenchFont();
        style.m_Font = PPtr<Font>(font);
        style.m_Padding = RectOffset{4, 4, 2, 2};
        // Matches the largest registered count, so the outer vector does not reallocate as clients
        // are added; raise both together.
        labels.reserve(50);
    }

    // Exactly n clients registered, each with its own label.
    void Use(int n)
    {
        // Only the shortfall is created: going from 5 to 20 adds 15 clients, labelled "Button 5"
        // to "Button 19". Going back to 5 unlinks the other 15 but keeps them for later.
        while (int(clients.size()) < n)
        {
            const std::string text = "Button " + std::to_string(clients.size());
            labels.emplace_back(text.begin(), text.end());
            MeasuringClient* client = ORREX_NEW(MeasuringClient, kMemBaseObject)(
                style, UTF16String(labels.back().data(), int(labels.back().size())));
            Object::AssignRuntimeInstanceID(client);
            clients.push_back(client);
        }
        // Google Benchmark may call a benchmark function several times while it settles the
        // iteration count, so nodes that are already registered are passed to AddGUIScript again.
        for (size_t i = 0; i < clients.size(); ++i)
        {
            ListNode<GUIClient>& node = clients[i]->GetGUIListNode();
            if (int(i) < n)
                GetGUIManager().AddGUIScript(node);
            else
                node.RemoveFromList();
        }
    }
};

DispatchScene& Scene()
{
    static DispatchScene scene;
    return scene;
}

InputEvent MouseDown()
{
    InputEvent event;
    event.type = InputEvent::kMouseDown;
    event.mousePosition = Vector2f(100.0f, 100.0f);
    event.pressure = 1.0f;
    event.clickCount = 1;
    return event;
}

void Dispatch(benchmark::State& state)
{
    DispatchScene& scene = Scene();
    scene.Use(int(state.range(0)));
    const InputEvent down = MouseDown();
    for (auto _ : state)
    {
        GetGUIManager().QueueEvent(down);
        DispatchGUIEvents();
    }
    benchmark::DoNotOptimize(GetGUIManager().GetMouseUsed());
}

void Baseline(benchmark::State& state)
{
    DispatchScene& scene = Scene();
    const int n = int(state.range(0));
    scene.Use(n);
    const InputEvent down = MouseDown();
    for (auto _ : state)
    {
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < n; ++i)
            {
                // DoGUI takes the event by reference, so each call gets a fresh copy and no client
                // sees a change made by the one before. With n = 5 an iteration makes 10 calls.
                InputEvent event = down;
                if (pass == 0)
                    event.type = InputEvent::kLayout;
                benchmark::DoNotOptimize(scene.clients[size_t(i)]->DoGUI(event, true, true, i == n - 1, 0));
            }
    }
}

const bool g_Registered = [] {
    for (int n : {5, 20, 50})
    {
        const std::string name = "GUIDispatch" + std::to_string(n);
        // Arg(n) is what state.range(0) returns, and the library also appends it to the reported
        // name, as in "GUIDispatch5/baseline/5".
        benchmark::RegisterBenchmark((name + "/baseline").c_str(), &Baseline)->Arg(n);
        benchmark::RegisterBenchmark((name + "/dispatch").c_str(), &Dispatch)->Arg(n);
    }
    return true;
}();
} // namespace
