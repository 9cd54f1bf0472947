#pragma once
// Where a frame goes: PlayerLoop hands an attached timer the time of each of
// its steps, once per frame, in the loop's order. Without a timer the loop
// only tests one pointer per stage: it reads no clock, allocates nothing and
// logs nothing. Main thread only, like the loop.

// The stages in the order PlayerLoop records them. The fixed-loop stages add
// up every fixed step of the frame and are recorded once, after the loop.
enum FrameStage
{
    // Cursor check, presentation of the previous frame, start of the graphics frame.
    kFrameStagePresent,
    // Frame-rate wait and the clock.
    kFrameStageTime,
    kFrameStagePreload,
    kFrameStageInput,
    kFrameStageDelayedCallsBeforeFixedLoop,
    kFrameStageFixedBehaviours,
    kFrameStageFixedAnimation,
    kFrameStageFixedPhysics,
    kFrameStageFixedDelayedCalls,
    // The rest of the fixed loop: stepping the clock, audio's fixed update,
    // physics before the first step, interpolation after the last.
    kFrameStageFixedLoop,
    kFrameStageBehaviourUpdate,
    kFrameStageDelayedCallsAfterUpdate,
    kFrameStageAnimation,
    kFrameStagePhysicsAfterScripts,
    kFrameStageNetworking,
    kFrameStageLateUpdate,
    kFrameStageDelayedCallsAfterLateUpdate,
    kFrameStageAudio,
    kFrameStagePhysicsBeforeRendering,
    // Renderers whose registration changed refresh it in the scene registry.
    kFrameStageRenderers,
    kFrameStageUpdateManager,
    // Every camera's cull and draw.
    kFrameStageRendering,
    kFrameStageGUI,
    kFrameStageEndOfFrameCalls,
    // End of the graphics frame; the first frame's presentation and redraw.
    kFrameStageEndFrame,
    kFrameStageScreenAndInputEnd,
    kFrameStageMemoryMaintenance,
    // The frame less every stage above: the steps no stage names.
    kFrameStageOther,
    kFrameStageCount
};

// "Present", "Time", ..., "Other".
const char* GetFrameStageName(FrameStage stage);

class FrameStageTimer
{
public:
    virtual ~FrameStageTimer() {}
    // Once per stage and frame, in the loop's order; Other comes last. [Units: s]
    virtual void RecordStage(FrameStage stage, double seconds) = 0;
};

// Null detaches. The timer must outlive its attachment.
void SetFrameStageTimer(FrameStageTimer* timer);
FrameStageTimer* GetFrameStageTimer();
