/*
 * Runs one player frame in a fixed order: present the previous frame, advance time, read input,
 * take the fixed steps, update scripts, late scripts and effects, render, then do the end-of-frame
 * work. Optional parts are reached through the frame subsystem table and the manager slots.
 * Presenting lags by one call: what a frame draws is shown at the start of the next one, except
 * for a first frame, which is shown at once and drawn again. One shared record holds the flag that
 * refuses nested calls and the flag that marks such a first frame.
 */
#include "Runtime/Misc/Player.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/FrameSubsystems.h"
#include "Runtime/Misc/GlobalManagers.h"
#include "Runtime/Misc/PlayerState.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Utilities/LogAssert.h"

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

// Takes as many fixed steps as the time manager grants, possibly none. While not playing, the
// steps are still drawn from the time manager, but nothing is simulated in them.
void RunFixedStepLoop(bool playing)
{
    TimeManager& time = GetTimeManager();
    FrameSubsystems& subsystems = GetFrameSubsystems();
    int step = 0;
    while (time.StepFixedTime())
    {
        if (playing)
        {
            GameManager* physics = GetGameManagerInSlot(kPhysicsManagerIndex);
            // Called in the first step only, so a frame that gets no fixed step skips it, while
            // PlayerLoop calls AfterFixedSteps in either case.
            if (step == 0 && physics != nullptr)
                physics->BeforeFixedSteps();
            RunFrameStep(subsystems.audioFixedUpdate);
            GetFixedBehaviourManager().Update();
            RunFrameStep(subsystems.animationUpdate);
            if (physics != nullptr)
                physics->FixedStep();
            // These calls come after the physics step, so they see its results, whereas the fixed
            // behaviours above run ahead of it.
            GetDelayedCallManager().Update(DelayedCallManager::kRunAfterFixedStep);
        }
        ++step;
    }
}
} // namespace

int GetPlayerFrameCount()
{
    return g_PlayerFrameCount;
}

// Makes the next PlayerLoop a first frame: it presents nothing at its start and shows its own
// image at its end. The frame count is left as it is.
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
    // Both edges count as inside: on a screen 960 wide, x = 0 and x = 960 pass and x = 961 does
    // not.
    const bool inside = mouse.x >= 0.0f && mouse.x <= float(screen->GetWidth()) && mouse.y >= 0.0f &&
                        mouse.y <= float(screen->GetHeight());
    screen->SetCursorInsideWindow(inside);
}

void PresentPreviousFrame(bool batchMode)
{
    GfxDevice& device = GetGfxDevice();
    if (!batchMode)
        device.PresentFrame();
    // The statistics start afresh in batch mode too, although nothing is presented there.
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
    // With present set the image is already on screen, so the next PlayerLoop must not present it
    // again at its start. PlayerLoop itself clears the flag after its own call.
    g_FrameState.firstFramePending = true;
}

void RunEndOfFrameDelayedCalls()
{
    GetDelayedCallManager().Update(DelayedCallManager::kRunAtEndOfFrame);
}

bool PlayerLoop(bool batchMode, bool performRendering, PlayerLoopHook* hook)
{
    // The nested call returns without touching the flag, which the outer call still needs and
    // clears at its end.
    if (g_FrameState.inPlayerLoop)
    {
        LogMessage("PlayerLoop called recursively!", 0, kPlayerSourceFile, __LINE__, kErrorMode, 0, 0);
        return true;
    }
    g_FrameState.inPlayerLoop = true;
    FrameSubsystems& subsystems = GetFrameSubsystems();

    if (!batchMode)
        UpdateCursorInsideWindow();
    GfxDevice& device = GetGfxDevice();
    if (!g_FrameState.firstFramePending)
        PresentPreviousFrame(batchMode);
    device.BeginFrame(false);

    const bool playing = IsPlaying();
    TimeManager& time = GetTimeManager();
    // Sync holds the frame to the target rate before Update runs, so the wait falls ahead of this
    // frame's time update.
    time.Sync(GetEffectiveTargetFrameRate());
    time.Update();

    RunFrameStep(subsystems.updateAllWebStreams);
    GetPreloadManager().Update();
    RunFrameStep(subsystems.ageSceneVisibility);
    RunFrameStep(subsystems.cleanUpRenderBuffers);
    RunFrameStep(subsystems.cleanUpTextMeshCache);
    InputManager* input = GetInputManagerPtr();
    if (playing && input != nullptr)
        input->ProcessInput();
    GetDelayedCallManager().Update(DelayedCallManager::kRunBeforeFixedLoop);

    // A tolerance rather than a test for exactly 0: 0.0000005 counts as stopped, 0.01 does not.
    // This step does not depend on playing.
    if (std::fabs(time.GetTimeScale()) < kZeroTimeScale)
    {
        if (GameManager* physics = GetGameManagerInSlot(kPhysicsManagerIndex))
            physics->ZeroTimeScaleStep();
    }
    RunFixedStepLoop(playing);
    if (playing)
    {
        if (GameManager* physics = GetGameManagerInSlot(kPhysicsManagerIndex))
            physics->AfterFixedSteps();
    }

    // Taken before GUI events and scripts run, as they can open a text field. The comparison at
    // the end of the frame then finds a field that was opened during this frame.
    const bool wasTextFieldInput = input != nullptr && input->GetTextFieldInput();
    RunFrameStep(subsystems.dispatchGUIEvents);
    RunFrameStep(subsystems.updateNavMeshAgents);
    GetBehaviourManager().Update();
    RunPerFrameDelayedCalls();

    if (playing)
    {
        RunFrameStep(subsystems.animationUpdate);
        if (GameManager* physics = GetGameManagerInSlot(kPhysicsManagerIndex))
            physics->UpdateAfterScripts();
        if (GameManager* network = GetGameManagerInSlot(kNetworkManagerIndex))
            network->NetworkUpdate();
        if (GameManager* masterServer = GetGameManagerInSlot(kMasterServerInterfaceIndex))
            masterServer->NetworkUpdate();
    }

    RunFrameStep(subsystems.updateParticleSystems);
    GetLateBehaviourManager().Update();
    // Second run in the frame: calls that came due or were added during the late update need not
    // wait for the next frame.
    RunPerFrameDelayedCalls();
    RunFrameStep(subsystems.audioUpdate);
    RunFrameStep(subsystems.updateLegacyParticles);

    if (playing && performRendering && device.IsValidState())
    {
        if (GameManager* physics = GetGameManagerInSlot(kPhysicsManagerIndex))
            physics->UpdateBeforeRendering();
    }

    RunFrameStep(subsystems.updateRenderers);
    if (hook != nullptr)
        hook->Update();

    if (performRendering && device.IsValidState())
        RunFrameStep(subsystems.refreshSkinnedMeshes);
    RunFrameStep(subsystems.processPluginMessages);
    GetUpdateManager().Update();
    // The hook runs twice a frame, here and before the skinned meshes are refreshed, so its Update
    // must not assume one call per frame.
    if (hook != nullptr)
        hook->Update();

    if (performRendering && device.IsValidState())
        RunFrameStep(subsystems.updateVideoTextures);

    // Read once so that the branches below agree on one answer. An invalid device is handled even
    // in batch mode or without rendering, and the end-of-frame calls are then skipped. Batch mode
    // with rendering requested draws nothing but still runs those calls. A valid device without
    // rendering takes none of the branches.
    const bool valid = device.IsValidState();
    if (!batchMode && performRendering && valid)
    {
        RenderCamerasAndGUI();
        RunEndOfFrameDelayedCalls();
        RunFrameStep(subsystems.endSceneFrame);
    }
    else if (!valid)
    {
        LogMessage("Skipped rendering frame because GfxDevice is in invalid state (device lost)", 0,
                   kPlayerSourceFile, __LINE__, kLogMode, 0, 0);
        device.HandleInvalidState();
    }
    else if (batchMode && performRendering)
    {
        RunEndOfFrameDelayedCalls();
    }

    device.EndFrame();
    // There was no earlier image to show, so this one is presented at once. The redraw without a
    // present then leaves an image ready for the next call to present at its start.
    if (g_FrameState.firstFramePending)
    {
        device.PresentFrame();
        RedrawFrame(false);
        // Must follow RedrawFrame, which sets the flag; otherwise the next frame would count as a
        // first frame again.
        g_FrameState.firstFramePending = false;
    }

    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->Update();
    if (input != nullptr)
        input->InputEndFrame();
    ++g_PlayerFrameCount;
    if (input != nullptr && input->GetTextFieldInput() && !wasTextFieldInput)
        input->CheckConsistency();
    GetMemoryManager().FrameMaintenance();
    RunFrameStep(subsystems.deliverGameCenterResult);

    g_FrameState.inPlayerLoop = false;
    return true;
}
