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

struct FrameState
{
    bool inPlayerLoop;
    bool firstFramePending;
};
FrameState g_FrameState = {false, true};
int g_PlayerFrameCount = 0;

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
        if (m_Timer != nullptr)
            m_Fixed[stage - kFrameStageFixedBehaviours] += Lap();
    }
    // The rest adds to FixedLoop; every fixed-loop stage is recorded.
    void EndFixedLoop()
    {
        if (m_Timer == nullptr)
            return;
        Add(kFrameStageFixedLoop);
        for (int stage = kFrameStageFixedBehaviours; stage <= kFrameStageFixedLoop; ++stage)
            Record(FrameStage(stage), m_Fixed[stage - kFrameStageFixedBehaviours]);
    }
    // Other: the frame so far less every stage recorded.
    void Finish()
    {
        if (m_Timer != nullptr)
            m_Timer->RecordStage(kFrameStageOther, GetTimeSinceStartup() - m_Start - m_Recorded);
    }

private:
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

    FrameStageTimer* m_Timer;
    double m_Start = 0.0;
    double m_Last = 0.0;
    double m_Recorded = 0.0;
    double m_Fixed[kFrameStageFixedLoop - kFrameStageFixedBehaviours + 1] = {};
};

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
            if (step == 0 && physics != nullptr)
                physics->BeforeFixedSteps();
            RunFrameStep(subsystems.audioFixedUpdate);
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
} // namespace

int GetPlayerFrameCount()
{
    return g_PlayerFrameCount;
}

void ResetPlayerFrameState()
{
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
    const bool inside = mouse.x >= 0.0f && mouse.x <= float(screen->GetWidth()) && mouse.y >= 0.0f &&
                        mouse.y <= float(screen->GetHeight());
    screen->SetCursorInsideWindow(inside);
}

void PresentPreviousFrame(bool batchMode)
{
    GfxDevice& device = GetGfxDevice();
    if (!batchMode)
        device.PresentFrame();
    device.ResetFrameStats();
}

void RedrawFrame(bool present)
{
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame(false);
    if (device.IsValidState())
        RenderCamerasAndGUI();
    device.EndFrame();
    if (present)
        device.PresentFrame();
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
        LogMessage("PlayerLoop called recursively!", 0, kPlayerSourceFile, __LINE__, kErrorMode, 0, 0);
        return true;
    }
    g_FrameState.inPlayerLoop = true;
    FrameSubsystems& subsystems = GetFrameSubsystems();
    FrameStageClock stages(GetFrameStageTimer());

    if (!batchMode)
        UpdateCursorInsideWindow();
    GfxDevice& device = GetGfxDevice();
    if (!g_FrameState.firstFramePending)
        PresentPreviousFrame(batchMode);
    device.BeginFrame(false);
    stages.End(kFrameStagePresent);

    const bool playing = IsPlaying();
    TimeManager& time = GetTimeManager();
    time.Sync(GetEffectiveTargetFrameRate());
    time.Update();
    stages.End(kFrameStageTime);

    RunFrameStep(subsystems.updateAllWebStreams);
    stages.Skip();
    GetPreloadManager().Update();
    stages.End(kFrameStagePreload);
    RunFrameStep(subsystems.ageSceneVisibility);
    RunFrameStep(subsystems.cleanUpRenderBuffers);
    RunFrameStep(subsystems.cleanUpTextMeshCache);
    stages.Skip();
    InputManager* input = GetInputManagerPtr();
    if (playing && input != nullptr)
        input->ProcessInput();
    stages.End(kFrameStageInput);
    GetDelayedCallManager().Update(DelayedCallManager::kRunBeforeFixedLoop);
    stages.End(kFrameStageDelayedCallsBeforeFixedLoop);

    if (std::fabs(time.GetTimeScale()) < kZeroTimeScale)
    {
        if (GameManager* physics = GetGameManagerInSlot(kPhysicsManagerIndex))
            physics->ZeroTimeScaleStep();
    }
    RunFixedStepLoop(playing, stages);
    if (playing)
    {
        if (GameManager* physics = GetGameManagerInSlot(kPhysicsManagerIndex))
            physics->AfterFixedSteps();
    }
    stages.EndFixedLoop();

    const bool wasTextFieldInput = input != nullptr && input->GetTextFieldInput();
    RunFrameStep(subsystems.dispatchGUIEvents);
    RunFrameStep(subsystems.dispatchMouseEvents);
    RunFrameStep(subsystems.updateNavMeshAgents);
    stages.Skip();
    GetBehaviourManager().Update();
    stages.End(kFrameStageBehaviourUpdate);
    RunPerFrameDelayedCalls();
    stages.End(kFrameStageDelayedCallsAfterUpdate);

    if (playing)
        RunFrameStep(subsystems.animationUpdate);
    stages.End(kFrameStageAnimation);
    if (playing)
    {
        if (GameManager* physics = GetGameManagerInSlot(kPhysicsManagerIndex))
            physics->UpdateAfterScripts();
    }
    stages.End(kFrameStagePhysicsAfterScripts);
    if (playing)
    {
        if (GameManager* network = GetGameManagerInSlot(kNetworkManagerIndex))
            network->NetworkUpdate();
        if (GameManager* masterServer = GetGameManagerInSlot(kMasterServerInterfaceIndex))
            masterServer->NetworkUpdate();
    }
    stages.End(kFrameStageNetworking);

    RunFrameStep(subsystems.updateParticleSystems);
    stages.Skip();
    GetLateBehaviourManager().Update();
    stages.End(kFrameStageLateUpdate);
    RunPerFrameDelayedCalls();
    stages.End(kFrameStageDelayedCallsAfterLateUpdate);
    RunFrameStep(subsystems.audioUpdate);
    stages.End(kFrameStageAudio);
    RunFrameStep(subsystems.updateLegacyParticles);
    stages.Skip();

    if (playing && performRendering && device.IsValidState())
    {
        if (GameManager* physics = GetGameManagerInSlot(kPhysicsManagerIndex))
            physics->UpdateBeforeRendering();
    }
    stages.End(kFrameStagePhysicsBeforeRendering);

    RunFrameStep(subsystems.updateRenderers);
    stages.End(kFrameStageRenderers);
    if (hook != nullptr)
        hook->Update();

    if (performRendering && device.IsValidState())
        RunFrameStep(subsystems.refreshSkinnedMeshes);
    RunFrameStep(subsystems.processPluginMessages);
    stages.Skip();
    GetUpdateManager().Update();
    stages.End(kFrameStageUpdateManager);
    if (hook != nullptr)
        hook->Update();

    if (performRendering && device.IsValidState())
        RunFrameStep(subsystems.updateVideoTextures);
    stages.Skip();

    // Each rendering stage is recorded also when its step does not run.
    const bool valid = device.IsValidState();
    const bool render = !batchMode && performRendering && valid;
    if (render)
        RunFrameStep(subsystems.renderCameras);
    stages.End(kFrameStageRendering);
    if (render)
        RunFrameStep(subsystems.repaintGUI);
    stages.End(kFrameStageGUI);
    if (render || (valid && batchMode && performRendering))
        RunEndOfFrameDelayedCalls();
    stages.End(kFrameStageEndOfFrameCalls);
    if (render)
    {
        RunFrameStep(subsystems.endSceneFrame);
    }
    else if (!valid)
    {
        LogMessage("Skipped rendering frame because GfxDevice is in invalid state (device lost)", 0,
                   kPlayerSourceFile, __LINE__, kLogMode, 0, 0);
        device.HandleInvalidState();
    }
    stages.Skip();

    device.EndFrame();
    if (g_FrameState.firstFramePending)
    {
        device.PresentFrame();
        RedrawFrame(false);
        g_FrameState.firstFramePending = false;
    }
    stages.End(kFrameStageEndFrame);

    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->Update();
    if (input != nullptr)
        input->InputEndFrame();
    ++g_PlayerFrameCount;
    if (input != nullptr && input->GetTextFieldInput() && !wasTextFieldInput)
        input->CheckConsistency();
    stages.End(kFrameStageScreenAndInputEnd);
    GetMemoryManager().FrameMaintenance();
    stages.End(kFrameStageMemoryMaintenance);
    RunFrameStep(subsystems.deliverGameCenterResult);
    stages.Finish();

    g_FrameState.inPlayerLoop = false;
    return true;
}
