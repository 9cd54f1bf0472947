/*
 * Runs one frame as a table of small steps. PlayerLoop builds a PlayerFrame on its stack and hands
 * it to each row of kFrameRows in turn, while a FrameStageClock charges the elapsed time to the
 * row's stage. Early rows fill fields that later rows read, so the table's order matters for
 * correctness as well as for behaviour. The flag firstFramePending decides whether a frame is
 * presented at the start of the next one (outside batch mode) or at its own end. That flag, the
 * re-entry flag and the frame count outlive the frame as file-wide state.
 */
#include "Runtime/Player/Player.h"

#include "Platform/posix/SystemInfo.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Player/FrameStageTimer.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Player/GlobalManagers.h"
#include "Runtime/Player/PlayerState.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Settings/ScreenManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cmath>

namespace
{
const char* const kPlayerSourceFile = "Runtime/Misc/Player";
// The 32-bit float 9.9999997e-07.
const float kZeroTimeScale = 0.000001f;

// State that lasts from one frame to the next. inPlayerLoop is set while the rows run, so that a
// nested PlayerLoop call can be refused. firstFramePending is cleared by EndGraphicsFrame and set
// again by each RedrawFrame.
struct FrameState
{
    bool inPlayerLoop;
    bool firstFramePending;
};
FrameState g_FrameState = {false, true};
int g_PlayerFrameCount = 0;

// Draws cameras, then GUI, for RedrawFrame. The frame table runs the same two steps as separate
// rows so that each gets its own stage time.
void RenderCamerasAndGUI()
{
    FrameSubsystems& subsystems = GetFrameSubsystems();
    RunFrameStep(subsystems.renderCameras);
    RunFrameStep(subsystems.repaintGUI);
}

// Coroutines whose managed wrappers the collector finalised meanwhile are
// released first, on this thread, where coroutine records live.
void RunPerFrameDelayedCalls()
{
    ReleaseCoroutinesFinalizedByManaged();
    GetDelayedCallManager().Update(DelayedCallManager::kRunAfterUpdate);
}

// Marks the end of each stage of one frame for the attached timer; with none
// every mark is one pointer test.
class FrameStageClock
{
public:
    // The timer may be null: then the clock is never read and the fields below keep their zeros.
    explicit FrameStageClock(FrameStageTimer* timer) : m_Timer(timer)
    {
        if (m_Timer != nullptr)
            m_Start = m_Last = GetTimeSinceStartup();
    }

    // The time since the last mark was the stage's.
    void End(FrameStage stage)
    {
        if (m_Timer != nullptr)
            Record(stage, Lap());
    }
    // The time since the last mark belongs to no stage (it counts as Other).
    void Skip()
    {
        if (m_Timer != nullptr)
            m_Last = GetTimeSinceStartup();
    }
    // Inside the fixed loop: the time since the last mark adds to the stage.
    void Add(FrameStage stage)
    {
        // Fixed-loop stages index m_Fixed by their distance from kFrameStageFixedBehaviours, so
        // their enumerators must stay contiguous, with kFrameStageFixedLoop last. Sums are kept
        // here because a frame may run several fixed steps, while each stage is to be recorded
        // once.
        if (m_Timer != nullptr)
            m_Fixed[stage - kFrameStageFixedBehaviours] += Lap();
    }
    // The rest adds to FixedLoop; every fixed-loop stage is recorded.
    void EndFixedLoop()
    {
        if (m_Timer == nullptr)
            return;
        // Must come before the recording below, or the time since the last mark would be missing
        // from FixedLoop. In a frame without any fixed step the other fixed stages are recorded as
        // zero.
        Add(kFrameStageFixedLoop);
        for (int stage = kFrameStageFixedBehaviours; stage <= kFrameStageFixedLoop; ++stage)
            Record(FrameStage(stage), m_Fixed[stage - kFrameStageFixedBehaviours]);
    }
    // Other: the frame so far less every stage recorded.
    void Finish()
    {
        // For example, a frame of 16 ms whose stages recorded 14 ms in total leaves 2 ms for
        // Other. This goes straight to the timer, not through Record, as it is the remainder and
        // not a lap.
        if (m_Timer != nullptr)
            m_Timer->RecordStage(kFrameStageOther, GetTimeSinceStartup() - m_Start - m_Recorded);
    }

private:
    // Returns the seconds since the last mark and moves the mark to now. One clock reading serves
    // both, so no time is lost between neighbouring stages.
    double Lap()
    {
        const double now = GetTimeSinceStartup();
        const double seconds = now - m_Last;
        m_Last = now;
        return seconds;
    }
    void Record(FrameStage stage, double seconds)
    {
        m_Recorded += seconds;
        m_Timer->RecordStage(stage, seconds);
    }

    // Not owned. m_Start stays at the frame's beginning, m_Last moves with every mark, and
    // m_Recorded sums what Record has passed on, which Finish subtracts from the whole frame.
    FrameStageTimer* m_Timer;
    double m_Start = 0.0;
    double m_Last = 0.0;
    double m_Recorded = 0.0;
    double m_Fixed[kFrameStageFixedLoop - kFrameStageFixedBehaviours + 1] = {};
};

// Runs fixed steps until the time manager grants no more. When not playing, the steps are still
// taken from the time manager but no subsystem is run for them.
void RunFixedStepLoop(bool playing, FrameStageClock& stages)
{
    TimeManager& time = GetTimeManager();
    FrameSubsystems& subsystems = GetFrameSubsystems();
    int step = 0;
    while (time.StepFixedTime())
    {
        if (playing)
        {
            GameManager* physics = GetGameManagerInSlot(kPhysicsManagerIndex);
            // Only ahead of the frame's first step: with three steps it runs once, with none not
            // at all. AfterFixedSteps, called by RunFixedLoop, does not depend on a step having
            // run.
            if (step == 0 && physics != nullptr)
                physics->BeforeFixedSteps();
            RunFrameStep(subsystems.audioFixedUpdate);
            // Charges the audio update and the loop's own overhead to FixedLoop, so that the next
            // mark measures the behaviours alone.
            stages.Add(kFrameStageFixedLoop);
            GetFixedBehaviourManager().Update();
            stages.Add(kFrameStageFixedBehaviours);
            RunFrameStep(subsystems.animationUpdate);
            stages.Add(kFrameStageFixedAnimation);
            if (physics != nullptr)
                physics->FixedStep();
            stages.Add(kFrameStageFixedPhysics);
            GetDelayedCallManager().Update(DelayedCallManager::kRunAfterFixedStep);
            stages.Add(kFrameStageFixedDelayedCalls);
        }
        ++step;
    }
}

// What the steps of one frame share.
struct PlayerFrame
{
    // The first six members are given by PlayerLoop; the rest start as false or null and are
    // filled by the rows. PlayerLoop initialises the struct by position, so a new or moved member
    // needs the same change there.
    bool batchMode;
    bool performRendering;
    PlayerLoopHook* hook;
    FrameSubsystems& subsystems;
    GfxDevice& device;
    FrameStageClock& stages;
    // Taken by the steps as the frame goes: playing and time with the
    // clock, input before it is processed, the text-field state before the
    // events.
    bool playing;
    TimeManager* time;
    InputManager* input;
    bool wasTextFieldInput;
    // Whether the device could draw when the rendering began, and whether
    // the frame draws.
    bool valid;
    bool render;
};

void PresentAndBeginFrame(PlayerFrame& frame)
{
    if (!frame.batchMode)
        UpdateCursorInsideWindow();
    // With the first frame pending there is no earlier frame to show here; EndGraphicsFrame
    // presents that one itself.
    if (!g_FrameState.firstFramePending)
        PresentPreviousFrame(frame.batchMode);
    frame.device.BeginFrame(false);
}

void UpdateTime(PlayerFrame& frame)
{
    // Read once: a change of the playing state later in the frame reaches the rows that test this
    // field only in the next frame.
    frame.playing = IsPlaying();
    frame.time = &GetTimeManager();
    frame.time->Sync(GetEffectiveTargetFrameRate());
    frame.time->Update();
}

void UpdateWebStreams(PlayerFrame& frame)
{
    RunFrameStep(frame.subsystems.updateAllWebStreams);
}

void UpdatePreloading(PlayerFrame&)
{
    GetPreloadManager().Update();
}

void CleanUpRenderingCaches(PlayerFrame& frame)
{
    RunFrameStep(frame.subsystems.ageSceneVisibility);
    RunFrameStep(frame.subsystems.cleanUpRenderBuffers);
    RunFrameStep(frame.subsystems.cleanUpTextMeshCache);
}

void ProcessInput(PlayerFrame& frame)
{
    // Fetched also when not playing, since the later rows use this pointer for the text-field test
    // and the end-of-frame call. It may be null, which each of them checks.
    frame.input = GetInputManagerPtr();
    if (frame.playing && frame.input != nullptr)
        frame.input->ProcessInput();
}

void RunDelayedCallsBeforeFixedLoop(PlayerFrame&)
{
    GetDelayedCallManager().Update(DelayedCallManager::kRunBeforeFixedLoop);
}

void RunFixedLoop(PlayerFrame& frame)
{
    // A scale counts as zero by magnitude: 0.0000005 does, 0.00001 does not. This call does not
    // depend on playing, unlike the one after the loop.
    if (std::fabs(frame.time->GetTimeScale()) < kZeroTimeScale)
    {
        if (GameManager* physics = GetGameManagerInSlot(kPhysicsManagerIndex))
            physics->ZeroTimeScaleStep();
    }
    RunFixedStepLoop(frame.playing, frame.stages);
    if (frame.playing)
    {
        if (GameManager* physics = GetGameManagerInSlot(kPhysicsManagerIndex))
            physics->AfterFixedSteps();
    }
}

void DispatchEventsAndMoveAgents(PlayerFrame& frame)
{
    // Has to be read before the GUI events, which may change it; EndScreenAndInput compares it
    // with the state at the end of the frame.
    frame.wasTextFieldInput = frame.input != nullptr && frame.input->GetTextFieldInput();
    RunFrameStep(frame.subsystems.dispatchGUIEvents);
    RunFrameStep(frame.subsystems.dispatchMouseEvents);
    RunFrameStep(frame.subsystems.updateNavMeshAgents);
}

void UpdateBehaviours(PlayerFrame&)
{
    GetBehaviourManager().Update();
}

// After the behaviours' Update and again after their LateUpdate.
void RunDelayedCalls(PlayerFrame&)
{
    RunPerFrameDelayedCalls();
}

void UpdateAnimation(PlayerFrame& frame)
{
    if (frame.playing)
        RunFrameStep(frame.subsystems.animationUpdate);
}

void UpdatePhysicsAfterScripts(PlayerFrame& frame)
{
    if (!frame.playing)
        return;
    if (GameManager* physics = GetGameManagerInSlot(kPhysicsManagerIndex))
        physics->UpdateAfterScripts();
}

void UpdateNetworking(PlayerFrame& frame)
{
    if (!frame.playing)
        return;
    if (GameManager* network = GetGameManagerInSlot(kNetworkManagerIndex))
        network->NetworkUpdate();
    if (GameManager* masterServer = GetGameManagerInSlot(kMasterServerInterfaceIndex))
        masterServer->NetworkUpdate();
}

void UpdateParticleSystems(PlayerFrame& frame)
{
    RunFrameStep(frame.subsystems.updateParticleSystems);
}

void UpdateLateBehaviours(PlayerFrame&)
{
    GetLateBehaviourManager().Update();
}

void UpdateAudio(PlayerFrame& frame)
{
    RunFrameStep(frame.subsystems.audioUpdate);
}

void UpdateLegacyParticles(PlayerFrame& frame)
{
    RunFrameStep(frame.subsystems.updateLegacyParticles);
}

void UpdatePhysicsBeforeRendering(PlayerFrame& frame)
{
    // Asks the device directly, because frame.valid is not filled until RenderCameras, several
    // rows later.
    if (!frame.playing || !frame.performRendering || !frame.device.IsValidState())
        return;
    if (GameManager* physics = GetGameManagerInSlot(kPhysicsManagerIndex))
        physics->UpdateBeforeRendering();
}

void UpdateRenderers(PlayerFrame& frame)
{
    RunFrameStep(frame.subsystems.updateRenderers);
}

void RunHookThenRefreshSkinsAndPlugins(PlayerFrame& frame)
{
    // The first of the hook's two calls in a frame; the second follows the update manager, so a
    // hook must expect to run twice.
    if (frame.hook != nullptr)
        frame.hook->Update();
    if (frame.performRendering && frame.device.IsValidState())
        RunFrameStep(frame.subsystems.refreshSkinnedMeshes);
    RunFrameStep(frame.subsystems.processPluginMessages);
}

void RunUpdateManager(PlayerFrame&)
{
    GetUpdateManager().Update();
}

void RunHookThenUpdateVideoTextures(PlayerFrame& frame)
{
    if (frame.hook != nullptr)
        frame.hook->Update();
    if (frame.performRendering && frame.device.IsValidState())
        RunFrameStep(frame.subsystems.updateVideoTextures);
}

// Each rendering stage is recorded also when its step does not run.
void RenderCameras(PlayerFrame& frame)
{
    // Taken once for this row and the ones that follow, so cameras, GUI, end-of-frame calls and
    // scene end agree even if the device's state changes between them.
    frame.valid = frame.device.IsValidState();
    frame.render = !frame.batchMode && frame.performRendering && frame.valid;
    if (frame.render)
        RunFrameStep(frame.subsystems.renderCameras);
}

void RepaintGUI(PlayerFrame& frame)
{
    if (frame.render)
        RunFrameStep(frame.subsystems.repaintGUI);
}

void RunEndOfFrameCalls(PlayerFrame& frame)
{
    // The second half admits batch mode, where render is false: the calls run whenever the device
    // was valid and rendering was asked for, though no camera draws.
    if (frame.render || (frame.valid && frame.batchMode && frame.performRendering))
        RunEndOfFrameDelayedCalls();
}

void EndSceneFrame(PlayerFrame& frame)
{
    if (frame.render)
    {
        RunFrameStep(frame.subsystems.endSceneFrame);
    }
    else if (!frame.valid)
    {
        // The origin is the log line's own name, not this source file.
        LogMessage("Skipped rendering frame because GfxDevice is in invalid state (device lost)", 0,
                   kPlayerSourceFile, __LINE__, kLogMode, 0, 0);
        frame.device.HandleInvalidState();
    }
}

void EndGraphicsFrame(PlayerFrame& frame)
{
    // Closes the BeginFrame of the table's first row, whether or not anything was drawn between
    // them.
    frame.device.EndFrame();
    if (g_FrameState.firstFramePending)
    {
        frame.device.PresentFrame();
        RedrawFrame(false);
        // Must follow RedrawFrame, which sets the flag to true; cleared earlier, it would stay set
        // and every frame would count as the first. The redrawn picture is left for
        // PresentPreviousFrame in the next frame.
        g_FrameState.firstFramePending = false;
    }
}

void EndScreenAndInput(PlayerFrame& frame)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->Update();
    if (frame.input != nullptr)
        frame.input->InputEndFrame();
    ++g_PlayerFrameCount;
    // True only when text input was off before this frame's GUI events and is on now, so the check
    // runs on the frame that turns it on and not while it stays on.
    if (frame.input != nullptr && frame.input->GetTextFieldInput() && !frame.wasTextFieldInput)
        frame.input->CheckConsistency();
}

void MaintainMemory(PlayerFrame&)
{
    GetMemoryManager().FrameMaintenance();
}

void DeliverGameCenterResult(PlayerFrame& frame)
{
    RunFrameStep(frame.subsystems.deliverGameCenterResult);
}

// One step of the frame and the stage its time goes to: Other for a step
// no stage names; FixedLoop takes the rest of the fixed loop and records
// its stages.
struct FrameRow
{
    void (*run)(PlayerFrame& frame);
    FrameStage stage;
};

// The frame, in order.
const FrameRow kFrameRows[] = {
    {PresentAndBeginFrame, kFrameStagePresent},
    {UpdateTime, kFrameStageTime},
    {UpdateWebStreams, kFrameStageOther},
    {UpdatePreloading, kFrameStagePreload},
    {CleanUpRenderingCaches, kFrameStageOther},
    {ProcessInput, kFrameStageInput},
    {RunDelayedCallsBeforeFixedLoop, kFrameStageDelayedCallsBeforeFixedLoop},
    {RunFixedLoop, kFrameStageFixedLoop},
    {DispatchEventsAndMoveAgents, kFrameStageOther},
    {UpdateBehaviours, kFrameStageBehaviourUpdate},
    {RunDelayedCalls, kFrameStageDelayedCallsAfterUpdate},
    {UpdateAnimation, kFrameStageAnimation},
    {UpdatePhysicsAfterScripts, kFrameStagePhysicsAfterScripts},
    {UpdateNetworking, kFrameStageNetworking},
    {UpdateParticleSystems, kFrameStageOther},
    {UpdateLateBehaviours, kFrameStageLateUpdate},
    {RunDelayedCalls, kFrameStageDelayedCallsAfterLateUpdate},
    {UpdateAudio, kFrameStageAudio},
    {UpdateLegacyParticles, kFrameStageOther},
    {UpdatePhysicsBeforeRendering, kFrameStagePhysicsBeforeRendering},
    {UpdateRenderers, kFrameStageRenderers},
    {RunHookThenRefreshSkinsAndPlugins, kFrameStageOther},
    {RunUpdateManager, kFrameStageUpdateManager},
    {RunHookThenUpdateVideoTextures, kFrameStageOther},
    {RenderCameras, kFrameStageRendering},
    {RepaintGUI, kFrameStageGUI},
    {RunEndOfFrameCalls, kFrameStageEndOfFrameCalls},
    {EndSceneFrame, kFrameStageOther},
    {EndGraphicsFrame, kFrameStageEndFrame},
    {EndScreenAndInput, kFrameStageScreenAndInputEnd},
    {MaintainMemory, kFrameStageMemoryMaintenance},
    {DeliverGameCenterResult, kFrameStageOther},
};
} // namespace

int GetPlayerFrameCount()
{
    return g_PlayerFrameCount;
}

void ResetPlayerFrameState()
{
    // The completed-frame count is not part of this state and keeps its value.
    g_FrameState.inPlayerLoop = false;
    g_FrameState.firstFramePending = true;
}

void UpdateCursorInsideWindow()
{
    InputManager* input = GetInputManagerPtr();
    ScreenManager* screen = GetScreenManagerPtr();
    if (input == nullptr || screen == nullptr)
        return;
    const Vector2f& mouse = input->GetMousePosition();
    // Both edges count as inside: in a window 640 wide, x from 0 to 640 passes and 640.5 does not.
    const bool inside = mouse.x >= 0.0f && mouse.x <= float(screen->GetWidth()) && mouse.y >= 0.0f &&
                        mouse.y <= float(screen->GetHeight());
    screen->SetCursorInsideWindow(inside);
}

void PresentPreviousFrame(bool batchMode)
{
    GfxDevice& device = GetGfxDevice();
    if (!batchMode)
        device.PresentFrame();
    // Done in batch mode too, where only the present is left out.
    device.ResetFrameStats();
}

void RedrawFrame(bool present)
{
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame(false);
    // BeginFrame and EndFrame stay paired even when an invalid device makes the drawing between
    // them drop out.
    if (device.IsValidState())
        RenderCamerasAndGUI();
    device.EndFrame();
    if (present)
        device.PresentFrame();
    // After a call from outside the loop, the next PlayerLoop therefore skips PresentPreviousFrame
    // and presents at its own end.
    g_FrameState.firstFramePending = true;
}

void RunEndOfFrameDelayedCalls()
{
    GetDelayedCallManager().Update(DelayedCallManager::kRunAtEndOfFrame);
}

bool PlayerLoop(bool batchMode, bool performRendering, PlayerLoopHook* hook)
{
    if (g_FrameState.inPlayerLoop)
    {
        // The origin is the log line's own name, not this source file.
        LogMessage("PlayerLoop called recursively!", 0, kPlayerSourceFile, __LINE__, kErrorMode, 0, 0);
        // Leaves without clearing the flag, which belongs to the outer call still running.
        return true;
    }
    g_FrameState.inPlayerLoop = true;
    FrameStageClock stages(GetFrameStageTimer());
    PlayerFrame frame = {batchMode, performRendering, hook, GetFrameSubsystems(), GetGfxDevice(), stages,
                         false, nullptr, nullptr, false, false, false};
    for (const FrameRow& row : kFrameRows)
    {
        row.run(frame);
        // Skip only moves the mark, so the row's time is left for Finish to find as unrecorded.
        // The fixed loop has already split its time into several stages and needs just the rest
        // added.
        if (row.stage == kFrameStageOther)
            stages.Skip();
        else if (row.stage == kFrameStageFixedLoop)
            stages.EndFixedLoop();
        else
            stages.End(row.stage);
    }
    stages.Finish();

    g_FrameState.inPlayerLoop = false;
    return true;
}
