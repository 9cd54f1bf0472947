#pragma once
// Stand-ins that write every frame step they see into one trace, so that a
// test can compare a frame with the exact order it must have: a graphics
// device, the delayed-call and time managers, a game manager for the
// physics and networking hooks, a behaviour in the three update passes, and
// every entry of the frame-subsystem table.

#include "Support/TestGfxDevice.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"

class InputManager;

#include <string>
#include <vector>

typedef std::vector<std::string> Trace;
Trace& FrameTrace();

class RecordingDevice : public TestGfxDevice
{
public:
    bool valid = true;

    void BeginFrame(bool) override { FrameTrace().push_back("gfx.BeginFrame"); }
    void EndFrame() override { FrameTrace().push_back("gfx.EndFrame"); }
    void PresentFrame() override { FrameTrace().push_back("gfx.PresentFrame"); }
    bool IsValidState() override { return valid; }
    bool HandleInvalidState() override
    {
        FrameTrace().push_back("gfx.HandleInvalidState");
        return false;
    }
    void ResetFrameStats() override { FrameTrace().push_back("gfx.ResetFrameStats"); }
};

// Records its frame hooks as "<name>.<Hook>".
class RecordingManager : public GlobalGameManager
{
public:
    static RecordingManager* Create(const char* name);
    explicit RecordingManager(const char* name);

    void UpdateAfterScripts() override { Record("UpdateAfterScripts"); }
    void BeforeFixedSteps() override { Record("BeforeFixedSteps"); }
    void UpdateBeforeRendering() override { Record("UpdateBeforeRendering"); }
    void FixedStep() override { Record("FixedStep"); }
    void AfterFixedSteps() override { Record("AfterFixedSteps"); }
    void ZeroTimeScaleStep() override { Record("ZeroTimeScaleStep"); }
    void NetworkUpdate() override { Record("NetworkUpdate"); }

protected:
    ~RecordingManager() override {}

private:
    void Record(const char* hook) { FrameTrace().push_back(m_Name + "." + hook); }
    std::string m_Name;
};

// Records "delayed(<mask>)" and runs the passes.
class RecordingDelayedCallManager : public DelayedCallManager
{
public:
    RecordingDelayedCallManager();
    void Update(int mask) override;

protected:
    ~RecordingDelayedCallManager() override {}
};

// Records "time.Update" and advances the clock.
class RecordingTimeManager : public TimeManager
{
public:
    RecordingTimeManager();
    void Update() override;

protected:
    ~RecordingTimeManager() override {}
};

// A behaviour of the update, fixed-update and late-update passes that
// records "<name>.Update", "<name>.FixedUpdate" and "<name>.LateUpdate".
// The benchmark uses it with recording off.
class FrameBehaviour : public Behaviour
{
public:
    // On a new active game object with a transform.
    static FrameBehaviour& CreateOnNewGameObject(const char* name, bool record = true);
    FrameBehaviour(const char* name, bool record);

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    int updates = 0;
    // When set, Update gives a text field the input focus, as the GUI does.
    InputManager* textFieldInput = nullptr;

protected:
    ~FrameBehaviour() override {}
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedNode;
    BehaviourListNode m_LateNode;
    std::string m_Name;
    bool m_Record;
};

// Fills every entry of the frame-subsystem table with a recorder named after
// it ("webStreams", "cameras", ...), or empties them all.
void InstallFrameSubsystemRecorders();
void ClearFrameSubsystems();
