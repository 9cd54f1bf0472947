/*
 * Holds the attached frame timer as a plain pointer, without owning it, and maps stage values to
 * printable names.
 */
#include "Runtime/Player/FrameStageTimer.h"

namespace
{
FrameStageTimer* g_FrameStageTimer = nullptr;

// Indexed by FrameStage, so the order must match the enum: a stage inserted there needs its name
// at the same place here.
const char* const kStageNames[kFrameStageCount] = {
    "Present",
    "Time",
    "Preload",
    "Input",
    "DelayedCallsBeforeFixedLoop",
    "FixedBehaviours",
    "FixedAnimation",
    "FixedPhysics",
    "FixedDelayedCalls",
    "FixedLoop",
    "BehaviourUpdate",
    "DelayedCallsAfterUpdate",
    "Animation",
    "PhysicsAfterScripts",
    "Networking",
    "LateUpdate",
    "DelayedCallsAfterLateUpdate",
    "Audio",
    "PhysicsBeforeRendering",
    "Renderers",
    "UpdateManager",
    "Rendering",
    "GUI",
    "EndOfFrameCalls",
    "EndFrame",
    "ScreenAndInputEnd",
    "MemoryMaintenance",
    "Other",
};
} // namespace

const char* GetFrameStageName(FrameStage stage)
{
    // Values outside the range, kFrameStageCount included, give an empty string rather than a read
    // past the table.
    return stage >= 0 && stage < kFrameStageCount ? kStageNames[stage] : "";
}

void SetFrameStageTimer(FrameStageTimer* timer)
{
    g_FrameStageTimer = timer;
}

FrameStageTimer* GetFrameStageTimer()
{
    return g_FrameStageTimer;
}
