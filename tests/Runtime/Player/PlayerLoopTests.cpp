/*
 * Runs the player loop on a manual clock and compares the trace of single frames with the exact
 * steps expected. The fixture swaps recording managers, a recording device and recorders for the
 * subsystem table into the global engine state; Frame then moves the clock, clears the trace, runs
 * one loop and returns what was written. The first frame after a reset presents differently from
 * later ones, so most tests run one frame before the one they check. All of this state is global,
 * so TearDown has to undo what SetUp installed.
 */
#include "FrameRecorder.h"
#include "ManualTimeSource.h"
#include "PlayerTestContext.h"
#include "tests/Runtime/Settings/RecordingScreenManager.h"
#include "Support/LogCapture.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Texture/RenderBufferManager.h"
#include "Runtime/Texture/TextureServices.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/Player/FrameStageTimer.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Settings/ScreenManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Seconds the clock moves per frame. The expected traces rely on this giving one fixed step in a
// frame.
const double kFixedStep = 0.02;

// Writes the same entry at each call; the loop calls its hook twice in a rendered frame, so "hook"
// appears twice in the expected order.
class CountingHook : public PlayerLoopHook
{
public:
    void Update() override { FrameTrace().push_back("hook"); }
};

// A world of one recording behaviour "b", recording managers in the physics
// and both networking slots, recording delayed-call and time managers, and a
// recording device; the world is playing.
class PlayerLoopTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Kept so that TearDown can put the manager shared by other tests back into its slot.
        m_PreviousTime = GetManagerFromTable(kTimeManagerIndex);
        m_Time = ORREX_NEW(RecordingTimeManager, kMemBaseObject)();
        Object::AssignRuntimeInstanceID(m_Time);
        ResetAndPostLoadObject(*m_Time);
        // Time comes from the manual clock, so the number of fixed steps does not depend on how
        // fast the test runs.
        m_Time->SetTimeSource(&PlayerTestContext::Clock());
        SetManagerInTable(kTimeManagerIndex, m_Time);
        PlayerTestContext::RestartTime();

        m_DelayedCalls = ORREX_NEW(RecordingDelayedCallManager, kMemBaseObject)();
        Object::AssignRuntimeInstanceID(m_DelayedCalls);
        SetManagerInTable(kDelayedCallManagerIndex, m_DelayedCalls);
        m_Input = PlayerTestContext::Create<InputManager>();
        SetManagerInTable(kInputManagerIndex, m_Input);
        // These three slots hold the same recording class under different names, so the prefix in
        // the trace tells which slot the loop called.
        SetManagerInTable(kPhysicsManagerIndex, RecordingManager::Create("physics"));
        SetManagerInTable(kNetworkManagerIndex, RecordingManager::Create("network"));
        SetManagerInTable(kMasterServerInterfaceIndex, RecordingManager::Create("masterServer"));

        m_Device = new RecordingDevice();
        SetGfxDevice(m_Device);
        InstallFrameSubsystemRecorders();
        SetIsPlaying(true);
        // Makes the next frame count as the first one again, which the test of the first frame's
        // presentation needs.
        ResetPlayerFrameState();
        m_Behaviour = &FrameBehaviour::CreateOnNewGameObject("b");
        // Anything written while the world was set up is dropped, so a test starts with an empty
        // trace.
        FrameTrace().clear();
    }

    // Takes the world down in an order that keeps everything still in use alive: the behaviour's
    // game object first, then the managers, and the device last of the recorders.
    void TearDown() override
    {
        DestroyObjectImmediateChecked(m_Behaviour->GetGameObjectPtr(), false);
        // Holds every slot SetUp filled. What is destroyed is whatever sits in the slot now, so a
        // test that replaces a manager must take care of the old one itself.
        const int slots[] = {kDelayedCallManagerIndex, kInputManagerIndex, kPhysicsManagerIndex,
                             kNetworkManagerIndex, kMasterServerInterfaceIndex, kTimeManagerIndex};
        for (int slot : slots)
            Object::DestroyLocked(GetManagerFromTable(slot));
        // Only after the loop has destroyed the recording time manager can the earlier one go back
        // into the slot.
        SetManagerInTable(kTimeManagerIndex, m_PreviousTime);
        ClearFrameSubsystems();
        // The device is detached before it is deleted, so the engine is never left with a pointer
        // to freed memory.
        SetGfxDevice(nullptr);
        delete m_Device;
        ReleasePreloadManager();
        SetIsPlaying(false);
    }

    // Runs one frame a fixed step after the last one; its trace.
    Trace Frame(bool batchMode = false, bool performRendering = true, PlayerLoopHook* hook = nullptr)
    {
        // The clock moves before the loop runs, so the time manager sees a full step. A test can
        // add to the clock beforehand to make the frame longer or shorter.
        PlayerTestContext::Clock().now += kFixedStep;
        FrameTrace().clear();
        EXPECT_TRUE(PlayerLoop(batchMode, performRendering, hook));
        // Returned as a copy, so a test can keep one frame's trace while running the next.
        return FrameTrace();
    }

    // Matches whole entries, so "animation" does not count a longer entry that contains it.
    static int Count(const Trace& trace, const std::string& entry)
    {
        return int(std::count(trace.begin(), trace.end(), entry));
    }

    Object* m_PreviousTime = nullptr;
    RecordingTimeManager* m_Time = nullptr;
    RecordingDelayedCallManager* m_DelayedCalls = nullptr;
    InputManager* m_Input = nullptr;
    RecordingDevice* m_Device = nullptr;
    FrameBehaviour* m_Behaviour = nullptr;
};

// The reference order for an ordinary frame with one fixed step. A step moved, doubled or lost in
// the loop shows up here first.
TEST_F(PlayerLoopTest, OneFrameRunsEveryStepInItsOrder)
{
    // Uses up the first frame, which does not begin with presenting.
    Frame();
    CountingHook hook;
    // Delayed calls run under four masks: 4 before the fixed steps, 1 inside each fixed step, 2
    // after the update and again after the late update, and 32 once rendering is done. Animation
    // appears twice, once in the fixed step and once after the update.
    const Trace expected = {
        "gfx.PresentFrame", "gfx.ResetFrameStats", "gfx.BeginFrame", "time.Update", "webStreams",
        "uploadTextures", "sceneVisibility", "renderBuffers", "textMeshes", "delayed(4)",
        "physics.BeforeFixedSteps", "audio.FixedUpdate", "b.FixedUpdate", "animation", "physics.FixedStep",
        "delayed(1)", "physics.AfterFixedSteps", "guiEvents", "mouseEvents", "navMesh", "b.Update", "delayed(2)", "animation",
        "physics.UpdateAfterScripts", "network.NetworkUpdate", "masterServer.NetworkUpdate", "particleSystems",
        "b.LateUpdate", "delayed(2)", "audio.Update", "legacyParticles", "physics.UpdateBeforeRendering",
        "renderers", "hook", "skinnedMeshes", "pluginMessages", "hook", "videoTextures", "cameras", "guiRepaint",
        "delayed(32)", "sceneEndOfFrame", "gfx.EndFrame", "gameCenter"};
    EXPECT_EQ(expected, Frame(false, true, &hook));
}

// Uses the real render-texture steps in place of the recorders, and counts collections by the
// manager's own frame counter: three frames must raise it by exactly 3.
TEST_F(PlayerLoopTest, TheTemporaryRenderTexturePoolIsCollectedOncePerFrame)
{
    EngineServices& services = GetEngineServices();
    InstallRenderTextureSteps(services, GetFrameSubsystems());
    RunEngineStep(services.createRenderBufferManager);
    ASSERT_NE(nullptr, GetRenderBufferManagerPtr());
    const uint32_t before = GetRenderBufferManager().GetFrameCounter();
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(before + 3, GetRenderBufferManager().GetFrameCounter());
    // Has to run before the services are reset, because the reset drops the function that destroys
    // the manager.
    RunEngineStep(services.destroyRenderBufferManager);
    EXPECT_EQ(nullptr, GetRenderBufferManagerPtr());
    services = EngineServices();
}

// Nothing has been drawn when the first frame starts, so it presents at its end and then draws
// again. The second frame presents that picture at its start.
TEST_F(PlayerLoopTest, FirstFrameIsPresentedAtItsEndAndRedrawnTheSecondAtItsStart)
{
    const Trace first = Frame();
    EXPECT_EQ(0, Count(first, "gfx.ResetFrameStats"));
    // Takes the last 8 entries; the comparison below leaves out the first of them and checks 7.
    const Trace firstTail(first.end() - 8, first.end());
    const Trace expectedTail = {"gfx.EndFrame", "gfx.PresentFrame", "gfx.BeginFrame", "cameras",
                                "guiRepaint", "gfx.EndFrame", "gameCenter"};
    EXPECT_EQ(expectedTail, Trace(firstTail.begin() + 1, firstTail.end()));
    // The extra drawing at the end must not lead to a second presentation in the same frame.
    EXPECT_EQ(1, Count(first, "gfx.PresentFrame"));

    const Trace second = Frame();
    EXPECT_EQ("gfx.PresentFrame", second.front());
    EXPECT_EQ(1, Count(second, "gfx.PresentFrame"));
    // The last entry is "gameCenter", so the one before it shows that the second frame ends
    // without presenting.
    EXPECT_EQ("gfx.EndFrame", second[second.size() - 2]);
}

// Batch mode and switched-off rendering are different cases: batch mode still runs the calls with
// mask 32, while a frame without rendering leaves them out.
TEST_F(PlayerLoopTest, BatchModeNeitherPresentsNorRendersButRunsEndOfFrameCalls)
{
    Frame();
    const Trace batch = Frame(true, true);
    EXPECT_EQ(0, Count(batch, "gfx.PresentFrame"));
    EXPECT_EQ(1, Count(batch, "gfx.ResetFrameStats"));
    EXPECT_EQ(0, Count(batch, "cameras"));
    EXPECT_EQ(1, Count(batch, "delayed(32)"));

    // Rendering is refused by the second argument here, with batch mode off.
    const Trace noRendering = Frame(false, false);
    for (const char* gated : {"skinnedMeshes", "videoTextures", "cameras", "delayed(32)",
                              "physics.UpdateBeforeRendering"})
        EXPECT_EQ(0, Count(noRendering, gated)) << gated;
}

// A lost device costs the frame its rendering steps, but scripts go on: the behaviour is still
// updated once.
TEST_F(PlayerLoopTest, InvalidDeviceSkipsRenderingWithALogLine)
{
    Frame();
    m_Device->valid = false;
    LogCapture log;
    const Trace frame = Frame();
    for (const char* gated : {"skinnedMeshes", "videoTextures", "cameras", "guiRepaint", "delayed(32)",
                              "physics.UpdateBeforeRendering"})
        EXPECT_EQ(0, Count(frame, gated)) << gated;
    // The recording device answers false when asked to handle the state, so the frame stays
    // unrendered and one plain log line is written.
    EXPECT_EQ(1, Count(frame, "gfx.HandleInvalidState"));
    EXPECT_EQ(1, Count(frame, "b.Update"));
    ASSERT_EQ(1u, log.Entries().size());
    EXPECT_EQ("Skipped rendering frame because GfxDevice is in invalid state (device lost)", log.Entries()[0].message);
    EXPECT_EQ(kLogMode, log.Entries()[0].mode);
}

// Calls the loop from inside the loop. The flag keeps it to one attempt, since the hook is called
// twice in a frame.
class NestedLoopHook : public PlayerLoopHook
{
public:
    void Update() override
    {
        if (!ran)
        {
            ran = true;
            nestedResult = PlayerLoop(false, true, nullptr);
        }
    }
    bool ran = false;
    // Starts as false, so a true result proves that the nested call returned.
    bool nestedResult = false;
};

TEST_F(PlayerLoopTest, NestedCallIsRefusedAndTheOuterFrameCompletes)
{
    Frame();
    NestedLoopHook hook;
    LogCapture log;
    const Trace frame = Frame(false, true, &hook);
    // The refused call still returns true; the refusal shows only in the error line.
    EXPECT_TRUE(hook.nestedResult);
    ASSERT_EQ(1u, log.Entries().size());
    EXPECT_EQ("PlayerLoop called recursively!", log.Entries()[0].message);
    EXPECT_EQ(kErrorMode, log.Entries()[0].mode);
    EXPECT_EQ("Runtime/Misc/Player", log.Entries()[0].file);
    // One update of the behaviour and of the time manager means the nested call ran no step of its
    // own.
    EXPECT_EQ(1, Count(frame, "b.Update"));
    EXPECT_EQ(1, Count(frame, "time.Update"));
    EXPECT_EQ("gameCenter", frame.back());
    // The guard is clear again.
    EXPECT_EQ(1, Count(Frame(), "b.Update"));
}

// At time scale 0 the fixed part is replaced by one ZeroTimeScaleStep per frame. AfterFixedSteps
// still runs, though BeforeFixedSteps does not.
TEST_F(PlayerLoopTest, ZeroTimeScaleStopsFixedStepsButNotUpdate)
{
    Frame();
    m_Time->SetTimeScale(0.0f);
    Frame(); // the fixed clock catches up with the last real step
    // Three frames in a row show that the state is steady and that no fixed step slips in later.
    for (int i = 0; i < 3; ++i)
    {
        const Trace frame = Frame();
        EXPECT_EQ(1, Count(frame, "physics.ZeroTimeScaleStep"));
        EXPECT_EQ(0, Count(frame, "b.FixedUpdate"));
        EXPECT_EQ(0, Count(frame, "physics.BeforeFixedSteps"));
        EXPECT_EQ(1, Count(frame, "physics.AfterFixedSteps"));
        EXPECT_EQ(1, Count(frame, "b.Update"));
    }
    m_Time->SetTimeScale(1.0f);
    EXPECT_EQ(0, Count(Frame(), "physics.ZeroTimeScaleStep"));
}

// Fixed time must keep advancing although no fixed step reaches the behaviour, physics or
// animation. The ordinary update runs even in this state.
TEST_F(PlayerLoopTest, WorldNotPlayingStillStepsTimeButRunsNoPlayingStep)
{
    Frame();
    SetIsPlaying(false);
    const double fixedBefore = m_Time->GetFixedTime();
    const Trace frame = Frame();
    EXPECT_GT(m_Time->GetFixedTime(), fixedBefore);
    for (const char* playingOnly : {"b.FixedUpdate", "physics.FixedStep", "physics.BeforeFixedSteps",
                                    "physics.AfterFixedSteps", "animation", "network.NetworkUpdate",
                                    "physics.UpdateAfterScripts", "physics.UpdateBeforeRendering"})
        EXPECT_EQ(0, Count(frame, playingOnly)) << playingOnly;
    EXPECT_EQ(1, Count(frame, "b.Update"));
}

// The loop clears held keys in the frame in which a text field gains the focus. The behaviour asks
// for the focus in each update, so the later frames check that keeping it clears nothing.
TEST_F(PlayerLoopTest, FocusGivenToATextFieldResetsTheInputStateOnce)
{
    Frame();
    m_Input->SetKeyState('a', true);
    m_Behaviour->textFieldInput = m_Input;
    Frame();
    EXPECT_FALSE(m_Input->GetKey('a'));

    // Focus kept: no reset.
    m_Input->SetKeyState('a', true);
    // The key was pressed again with the focus already held, so it must still be down after this
    // frame.
    Frame();
    EXPECT_TRUE(m_Input->GetKey('a'));
}

// The window is 480 by 320 and both ends count as inside: x = 480 is in, while 480.5 and -0.5 are
// out.
TEST_F(PlayerLoopTest, CursorIsInsideTheWindowUpToItsEdges)
{
    RecordingScreenManager* screen = ORREX_NEW(RecordingScreenManager, kMemDefault)();
    InstallScreenManager(screen);
    screen->SetResolutionImmediate(480, 320, false, 60);
    struct Case
    {
        const char* name;
        float x, y;
        bool inside;
    };
    const Case cases[] = {
        {"origin", 0.0f, 0.0f, true},         {"far corner", 480.0f, 320.0f, true},
        {"left of it", -0.5f, 10.0f, false},  {"right of it", 480.5f, 10.0f, false},
        {"below it", 10.0f, -1.0f, false},    {"above it", 10.0f, 320.25f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set before the frame, because the loop compares the position with the window while it
        // runs.
        m_Input->SetMousePosition(Vector2f(c.x, c.y));
        Frame();
        EXPECT_EQ(c.inside, screen->GetCursorInsideWindow());
    }
    m_Input->SetMousePosition(Vector2f(-5.0f, -5.0f));
    // The flag is set against the position on purpose: the cursor is outside, so a frame that
    // tracked it would turn the flag to false.
    screen->SetCursorInsideWindow(true);
    Frame(true);
    EXPECT_TRUE(screen->GetCursorInsideWindow()) << "batch mode does not track the cursor";
    ReleaseScreenManager();
}

// Writes "stage <Name>" into the frame's trace, between the steps it times.
class TracingStageTimer : public FrameStageTimer
{
public:
    // The measured time is ignored; the test is about when and how often a stage is reported.
    void RecordStage(FrameStage stage, double) override
    {
        FrameTrace().push_back(std::string("stage ") + GetFrameStageName(stage));
        ++records;
    }
    int records = 0;
};

// Keeps the entries that begin with the six characters "stage ", in their order, and drops the
// steps between them.
Trace StagesOf(const Trace& frame)
{
    Trace stages;
    for (const std::string& entry : frame)
        if (entry.compare(0, 6, "stage ") == 0)
            stages.push_back(entry);
    return stages;
}

// Checks first where each stage entry falls among the steps, then that the list of stages stays
// the same whichever steps a frame leaves out.
TEST_F(PlayerLoopTest, AnAttachedStageTimerGetsEveryStageOnceAfterItsSteps)
{
    Frame();
    TracingStageTimer timer;
    SetFrameStageTimer(&timer);
    CountingHook hook;
    // The stages inside the fixed loop are reported together after it has ended, not once per
    // step. That is why two fixed steps, or none, still give one entry for each of them.
    const Trace expected = {
        "gfx.PresentFrame", "gfx.ResetFrameStats", "gfx.BeginFrame", "stage Present", "time.Update", "stage Time",
        "webStreams", "uploadTextures", "stage Preload", "sceneVisibility", "renderBuffers", "textMeshes",
        "stage Input", "delayed(4)", "stage DelayedCallsBeforeFixedLoop", "physics.BeforeFixedSteps",
        "audio.FixedUpdate", "b.FixedUpdate", "animation", "physics.FixedStep", "delayed(1)",
        "physics.AfterFixedSteps", "stage FixedBehaviours", "stage FixedAnimation", "stage FixedPhysics",
        "stage FixedDelayedCalls", "stage FixedLoop", "guiEvents", "mouseEvents", "navMesh", "b.Update", "stage BehaviourUpdate",
        "delayed(2)", "stage DelayedCallsAfterUpdate", "animation", "stage Animation", "physics.UpdateAfterScripts",
        "stage PhysicsAfterScripts", "network.NetworkUpdate", "masterServer.NetworkUpdate", "stage Networking",
        "particleSystems", "b.LateUpdate", "stage LateUpdate", "delayed(2)", "stage DelayedCallsAfterLateUpdate",
        "audio.Update", "stage Audio", "legacyParticles", "physics.UpdateBeforeRendering",
        "stage PhysicsBeforeRendering", "renderers", "stage Renderers", "hook", "skinnedMeshes", "pluginMessages",
        "stage UpdateManager", "hook", "videoTextures", "cameras", "stage Rendering", "guiRepaint", "stage GUI",
        "delayed(32)", "stage EndOfFrameCalls", "sceneEndOfFrame", "gfx.EndFrame", "stage EndFrame",
        "stage ScreenAndInputEnd", "stage MemoryMaintenance", "gameCenter", "stage Other"};
    EXPECT_EQ(expected, Frame(false, true, &hook));

    // Every stage once, in the loop's order, also when steps are left out:
    // two fixed steps, none, batch mode, no rendering, a lost device.
    Trace allStages;
    // Built from the enum, so its order has to match the order in which the loop reports the
    // stages.
    for (int stage = 0; stage < kFrameStageCount; ++stage)
        allStages.push_back(std::string("stage ") + GetFrameStageName(FrameStage(stage)));
    struct Case
    {
        const char* name;
        double extraTime;
        bool batchMode;
        bool performRendering;
        bool valid;
        int fixedSteps;
    };
    // The extra time comes on top of the 0.02 that Frame adds: 0.02 + 0.02 = 0.04 gives two steps,
    // and 0.02 - 0.015 = 0.005 gives none. The last three cases get the usual single step.
    const Case cases[] = {
        {"two fixed steps", kFixedStep, false, true, true, 2},
        {"no fixed step", -kFixedStep * 0.75, false, true, true, 0},
        {"batch mode", 0.0, true, true, true, 1},
        {"no rendering", 0.0, false, false, true, 1},
        {"lost device", 0.0, false, true, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Device->valid = c.valid;
        PlayerTestContext::Clock().now += c.extraTime;
        // The lost-device case writes a log line, which is captured here and not checked again.
        LogCapture log;
        const Trace frame = Frame(c.batchMode, c.performRendering);
        EXPECT_EQ(allStages, StagesOf(frame));
        EXPECT_EQ(c.fixedSteps, Count(frame, "physics.FixedStep"));
    }
    // The last frame should be an ordinary one, so the device is made valid again.
    m_Device->valid = true;

    // The timer is a local, so it is detached before it goes out of scope. The frame after that
    // must neither write a stage nor raise the count.
    SetFrameStageTimer(nullptr);
    const int records = timer.records;
    EXPECT_TRUE(StagesOf(Frame()).empty());
    EXPECT_EQ(records, timer.records);
}
} // namespace
