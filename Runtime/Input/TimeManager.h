#pragma once
// TimeManager (class 5, manager slot 7): the game clock. Each frame Update
// advances the dynamic (frame) clock from the real time elapsed, scaled by the
// time scale and capped by the maximum step; during the fixed-step loop
// StepFixedTime advances the fixed clock in whole timesteps until it has
// caught up. The clock that is active is what the engine and scripts read as
// the current time and delta time. Main thread only; nothing is locked.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"

class TimeSource;

// One clock. Times in seconds.
struct TimeHolder
{
    double m_CurFrameTime;
    double m_LastFrameTime;
    float m_DeltaTime;
    float m_SmoothDeltaTime;
    // 1 / m_DeltaTime; the dynamic clock uses 1 when its delta is 0.00001 or less.
    float m_InvDeltaTime;
};

class TimeManager : public GlobalGameManager
{
public:
    DECLARE_OBJECT_CLASS(TimeManager, GlobalGameManager)

    TimeManager(MemLabelId label, ObjectCreationMode mode);

    // The three settings read from "mainData", in file order.
    DECLARE_OBJECT_SERIALIZE()

    // Fixed clock: smoothed and inverse delta follow the loaded timestep. A
    // loaded timestep that is not a finite number from 0.0001 to 10 becomes
    // the default 0.02, with a warning; the maximum step is raised to it.
    void PostLoad(int mode) override;
    // Fixed timestep clamped to [0.0001, 10]; the maximum step raised to it.
    void CheckConsistency() override;

    // Advances the dynamic clock; once per frame.
    virtual void Update();
    // One fixed step when one is due: the fixed clock advances and becomes
    // the active clock (true); otherwise the dynamic clock is active again (false).
    bool StepFixedTime();
    // Holds the frame rate to targetFrameRate by waiting; <= 0 does not wait.
    void Sync(int targetFrameRate);

    // Both clocks back to 0, frame counts 0, zero time = now.
    void ResetTime();
    // Makes time the dynamic clock's current time; game time runs on from it
    // at real speed.
    void SetTime(double time);
    // Time since level load starts again at 0.
    void DidFinishLoadingLevel();
    // The player's pause state changed: the next frame is a nominal 0.02 s step.
    void SetFirstFrameAfterPause() { m_FirstFrameAfterPause = true; }

    // Below 100 is stored (0 stops the game clock); 100 and above logs and
    // keeps the old scale.
    void SetTimeScale(float scale);
    // Clamped to [0.0001, 10] (NaN: the default 0.02, with a warning);
    // raises the maximum step to it when needed.
    void SetFixedDeltaTime(float delta);
    // Never below the fixed timestep.
    void SetMaximumDeltaTime(float maximum);
    // Stored unchecked; above 0, each frame advances exactly 1/rate scaled seconds.
    void SetCaptureFramerate(int rate) { m_CaptureFramerate = rate; }

    // Null restores the system source. The source must outlive its use. A
    // source of fixed frames sets the step of the frames after a reset or a
    // pause, the next one included.
    void SetTimeSource(TimeSource* source);

    // The active clock.
    const TimeHolder& GetActiveTime() const { return m_ActiveTime; }
    double GetCurTime() const { return m_ActiveTime.m_CurFrameTime; }
    float GetDeltaTime() const { return m_ActiveTime.m_DeltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.m_SmoothDeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.m_InvDeltaTime; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.m_CurFrameTime + m_LevelLoadOffset; }

    const TimeHolder& GetDynamicTime() const { return m_DynamicTime; }
    const TimeHolder& GetFixedTimeHolder() const { return m_FixedTime; }
    double GetFixedTime() const { return m_FixedTime.m_CurFrameTime; }
    float GetFixedDeltaTime() const { return m_FixedTime.m_DeltaTime; }
    bool IsUsingFixedTimeStep() const { return m_InFixedStep; }

    int GetFrameCount() const { return m_FrameCount; }
    int GetRenderFrameCount() const { return m_RenderFrameCount; }
    float GetTimeScale() const { return m_TimeScale; }
    float GetMaximumDeltaTime() const { return m_MaximumTimestep; }
    int GetCaptureFramerate() const { return m_CaptureFramerate; }
    // Real seconds since the last ResetTime.
    double GetRealtime();
    // Real time that corresponds to game time 0.
    double GetZeroTime() const { return m_ZeroTime; }
    double GetLastSyncEnd() const { return m_LastSyncEnd; }

protected:
    ~TimeManager() override;

private:
    double RealTimeNow();
    // The step of the frames after a reset or a pause.
    float NominalFrameStep();
    // Copies the five fields of the holder into the active clock.
    void ActivateClock(const TimeHolder& holder) { m_ActiveTime = holder; }
    // Inverse and smoothed delta of the dynamic clock from its delta.
    void UpdateDerivedDynamicTime();

    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;
    bool m_FirstFrameAfterReset;
    bool m_FirstFrameAfterPause;
    bool m_FirstFixedFrameAfterReset;
    int m_FrameCount;
    int m_RenderFrameCount;
    int m_CaptureFramerate;
    double m_ZeroTime;
    double m_RealZeroTime;
    double m_LevelLoadOffset;
    bool m_InFixedStep;
    float m_TimeScale;
    float m_MaximumTimestep;
    double m_LastSyncEnd;
    TimeSource* m_TimeSource;
};

// Meta flags of the three serialized settings.
constexpr int kTimeSettingMetaFlags = 0x800;

template<class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedTime.m_DeltaTime, "Fixed Timestep", kTimeSettingMetaFlags);
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep", kTimeSettingMetaFlags);
    transfer.Transfer(m_TimeScale, "m_TimeScale", kTimeSettingMetaFlags);
}

// The manager in slot 7; GetTimeManagerPtr is null before it is loaded.
TimeManager& GetTimeManager();
inline TimeManager* GetTimeManagerPtr()
{
    return static_cast<TimeManager*>(GetManagerFromTable(kTimeManagerIndex));
}
