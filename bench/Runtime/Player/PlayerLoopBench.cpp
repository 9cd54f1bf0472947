// Frames of PlayerLoop on the real OpenGL ES 2.0 device (off-screen on
// Mesa), the game clock advancing exactly 1/60 s per frame, in two scenes:
//   Frame/PlayerLoopEmpty     no game objects
//   Frame/PlayerLoop10000     10,000 game objects, each with a Transform and
//                             one native behaviour (the frame tests' own, not
//                             recording) in the update, fixed-update and
//                             late-update passes
// The baseline is the scripts' share of a frame without the loop: a plain
// loop over a std::vector of the same 10,000 behaviours calling FixedUpdate
// as often as the loop's fixed steps do, then Update and LateUpdate.
// Frames per second are 1 / time; the time per object per frame is
// (PlayerLoop10000 - PlayerLoopEmpty) / 10,000.
#include "FrameRecorder.h"
#include "Platform/gles/GLESContext.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Input/TimeSource.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PreloadManager.h"
#include "tests/Support/EngineStartup.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
const int kObjects = 10000;
const double kFrameTime = 1.0 / 60.0;

// Real time moves one frame per PlayerLoop and waits take none.
class FrameClock : public TimeSource
{
public:
    double GetRealTime() override { return now; }
    void Sleep(double) override {}
    double now = 0.0;
};

struct Player
{
    FrameClock clock;
    TimeManager* time = nullptr;
    std::vector<Orrex::GameObject*> gameObjects;
    std::vector<FrameBehaviour*> behaviours;

    Player()
    {
        StartEngineForTests();
        SetGLESContextSettings(DefaultGLESContextSettings());
        if (!InitializeGfxDevice())
        {
            std::fprintf(stderr, "PlayerLoopBench: no OpenGL ES device\n");
            std::exit(1);
        }
        time = static_cast<TimeManager*>(Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject,
                                                                 kCreateObjectDefault));
        time->SetTimeSource(&clock);
        SetManagerInTable(kTimeManagerIndex, time);
        const int managers[][2] = {{ClassID::DelayedCallManager, kDelayedCallManagerIndex},
                                   {ClassID::InputManager, kInputManagerIndex}};
        for (const auto& manager : managers)
            SetManagerInTable(manager[1],
                              Object::CreateByClassID(manager[0], 0, kMemBaseObject, kCreateObjectDefault));
        SetIsPlaying(true);
        time->ResetTime();
    }

    void Populate()
    {
        for (int i = 0; i < kObjects; ++i)
        {
            FrameBehaviour& behaviour = FrameBehaviour::CreateOnNewGameObject("Bench", false);
            gameObjects.push_back(behaviour.GetGameObjectPtr());
            behaviours.push_back(&behaviour);
        }
    }

    void Clear()
    {
        for (Orrex::GameObject* gameObject : gameObjects)
            DestroyObjectImmediateChecked(gameObject, false);
        gameObjects.clear();
        behaviours.clear();
    }

    void Frame()
    {
        clock.now += kFrameTime;
        PlayerLoop(false, true, nullptr);
    }
};

Player& GetPlayer()
{
    static Player player;
    return player;
}

void RunPlayerLoop(benchmark::State& state, bool populated)
{
    Player& player = GetPlayer();
    if (populated)
        player.Populate();
    for (int i = 0; i < 10; ++i)
        player.Frame();
    for (auto _ : state)
        player.Frame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (populated)
    {
        if (player.behaviours.front()->updates < int(state.iterations()))
            state.SkipWithError("the behaviours did not run every frame");
        player.Clear();
    }
}

void RunBaseline(benchmark::State& state)
{
    Player& player = GetPlayer();
    player.Populate();
    std::vector<Behaviour*> list(player.behaviours.begin(), player.behaviours.end());
    // The loop's share of fixed steps: 1/60 s frames over 0.02 s steps.
    double fixedDue = 0.0;
    for (auto _ : state)
    {
        fixedDue += kFrameTime;
        for (; fixedDue >= 0.02; fixedDue -= 0.02)
        {
            for (Behaviour* behaviour : list)
                behaviour->FixedUpdate();
        }
        for (Behaviour* behaviour : list)
            behaviour->Update();
        for (Behaviour* behaviour : list)
            behaviour->LateUpdate();
        benchmark::ClobberMemory();
    }
    player.Clear();
}

const bool g_Registered = [] {
    benchmark::RegisterBenchmark("Frame/baseline", &RunBaseline)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Frame/PlayerLoopEmpty",
                                 [](benchmark::State& state) { RunPlayerLoop(state, false); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Frame/PlayerLoop10000",
                                 [](benchmark::State& state) { RunPlayerLoop(state, true); })
        ->Unit(benchmark::kMicrosecond);
    return true;
}();
} // namespace
