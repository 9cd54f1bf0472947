/*
 * Keeps a frame clock and a fixed-step clock and publishes one of them at a time as a copy, the
 * active clock, which is what the general time getters read. A frame's game time comes from real
 * time minus a stored zero time, and SetTime moves that zero time whenever game time departs from
 * real time, through scaling, capping or a nominal step. StepFixedTime then lets the fixed clock
 * chase the frame clock; its caller has to repeat it until it returns false, since only that last
 * call makes the frame clock active again. Sync is separate: it delays the frame and changes
 * neither clock.
 */
#include "Runtime/Input/TimeManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/TimeSource.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <cmath>

IMPLEMENT_CLASS(TimeManager)
IMPLEMENT_OBJECT_SERIALIZE(TimeManager)

namespace
{
const float kMinimumFixedTimestep = 0.0001f;
const float kMaximumFixedTimestep = 10.0f;
const float kDefaultFixedTimestep = 0.02f;
// The nominal step of the frame after a reset or a pause, unless the time
// source's frames all last the same.
const float kNominalFrameStep = 0.02f;
// A frame shorter than this still advances the clock by it, so that time
// never stands still between two frames.
const float kMinimumFrameStep = 0.00001f;
const float kMinimumInvertibleDelta = 0.00001f;
const int kSyncStallCheckInterval = 1000;

bool IsUsableFixedTimestep(float delta)
{
    return std::isfinite(delta) && delta >= kMinimumFixedTimestep && delta <= kMaximumFixedTimestep;
}

// A timestep the fixed loop cannot run on (NaN never catches up; a tiny one
// spins): the default, with one warning.
float UsableFixedTimestep(float delta)
{
    if (IsUsableFixedTimestep(delta))
        return delta;
    WarningString(FormatString("The fixed timestep %g is not a number from %g to %g; the default %g is used.",
                               double(delta), double(kMinimumFixedTimestep), double(kMaximumFixedTimestep),
                               double(kDefaultFixedTimestep)));
    return kDefaultFixedTimestep;
}

// Out-of-range values move to the nearest limit, so 20 becomes 10, whereas UsableFixedTimestep
// turns 20 into 0.02. NaN would fail both comparisons below and pass through unchanged, so it is
// handled first.
float ClampFixedTimestep(float delta)
{
    if (std::isnan(delta))
        return UsableFixedTimestep(delta);
    if (delta < kMinimumFixedTimestep)
        return kMinimumFixedTimestep;
    if (delta > kMaximumFixedTimestep)
        return kMaximumFixedTimestep;
    return delta;
}

// Leaves the deltas alone: the fixed clock's delta is a setting that has to survive a reset.
void ZeroClock(TimeHolder& holder)
{
    holder.m_CurFrameTime = 0.0;
    holder.m_LastFrameTime = 0.0;
}
} // namespace

TimeManager::TimeManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_FixedTime()
    , m_DynamicTime()
    , m_ActiveTime()
    , m_FirstFrameAfterReset(true)
    , m_FirstFrameAfterPause(true)
    , m_FirstFixedFrameAfterReset(true)
    , m_FrameCount(0)
    , m_RenderFrameCount(0)
    , m_CaptureFramerate(0)
    , m_ZeroTime(0.0)
    , m_RealZeroTime(0.0)
    , m_LevelLoadOffset(0.0)
    , m_InFixedStep(false)
    , m_TimeScale(1.0f)
    , m_MaximumTimestep(1.0f / 3.0f)
    , m_LastSyncEnd(0.0)
    , m_TimeSource(&GetSystemTimeSource())
{
    // Has to be set before ResetTime, which divides by it.
    m_FixedTime.m_DeltaTime = kDefaultFixedTimestep;
    m_FixedTime.m_SmoothDeltaTime = kDefaultFixedTimestep;
    ResetTime();
}

TimeManager::~TimeManager()
{
}

void TimeManager::SetTimeSource(TimeSource* source)
{
    m_TimeSource = source != nullptr ? source : &GetSystemTimeSource();
    // Until the first Update after a reset, the frame delta is still the nominal one from the
    // previous source, so it is replaced here and published again.
    if (m_FirstFrameAfterReset && IsPlaying())
    {
        m_DynamicTime.m_DeltaTime = NominalFrameStep();
        m_DynamicTime.m_InvDeltaTime = 1.0f / m_DynamicTime.m_DeltaTime;
        ActivateClock(m_DynamicTime);
    }
}

float TimeManager::NominalFrameStep()
{
    const float fixed = m_TimeSource->GetFixedFrameStep();
    return fixed > 0.0f ? fixed : kNominalFrameStep;
}

double TimeManager::RealTimeNow()
{
    return m_TimeSource->GetRealTime();
}

double TimeManager::GetRealtime()
{
    return RealTimeNow() - m_RealZeroTime;
}

void TimeManager::PostLoad(int mode)
{
    Super::PostLoad(mode);
    m_FixedTime.m_DeltaTime = UsableFixedTimestep(m_FixedTime.m_DeltaTime);
    // Written as a negated >= so that a NaN maximum is replaced as well.
    if (!(m_MaximumTimestep >= m_FixedTime.m_DeltaTime))
        m_MaximumTimestep = m_FixedTime.m_DeltaTime;
    m_FixedTime.m_SmoothDeltaTime = m_FixedTime.m_DeltaTime;
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;
}

void TimeManager::CheckConsistency()
{
    Super::CheckConsistency();
    m_FixedTime.m_DeltaTime = ClampFixedTimestep(m_FixedTime.m_DeltaTime);
    if (m_MaximumTimestep < m_FixedTime.m_DeltaTime)
        m_MaximumTimestep = m_FixedTime.m_DeltaTime;
}

void TimeManager::ResetTime()
{
    ZeroClock(m_DynamicTime);
    ZeroClock(m_FixedTime);
    m_FrameCount = 0;
    m_RenderFrameCount = 0;
    if (IsPlaying())
    {
        m_DynamicTime.m_DeltaTime = NominalFrameStep();
        m_DynamicTime.m_InvDeltaTime = 1.0f / m_DynamicTime.m_DeltaTime;
    }
    else
    {
        m_DynamicTime.m_DeltaTime = 0.0f;
        m_DynamicTime.m_InvDeltaTime = 0.0f;
    }
    // Zero marks the average as empty; UpdateDerivedDynamicTime then starts it from the next delta
    // instead of blending with an old one.
    m_DynamicTime.m_SmoothDeltaTime = 0.0f;
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;
    ActivateClock(m_DynamicTime);
    // With both flags set and no capture rate, the first Update leaves the clock at 0, the second
    // adds a nominal step, and the third is the first to measure real time. Time spent loading
    // before the second Update therefore never enters the game clock.
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
    m_FirstFixedFrameAfterReset = true;
    m_LevelLoadOffset = 0.0;
    m_CaptureFramerate = 0;
    m_ZeroTime = RealTimeNow();
    m_RealZeroTime = m_ZeroTime;
}

void TimeManager::UpdateDerivedDynamicTime()
{
    TimeHolder& clock = m_DynamicTime;
    clock.m_InvDeltaTime = clock.m_DeltaTime > kMinimumInvertibleDelta ? 1.0f / clock.m_DeltaTime : 1.0f;
    if (clock.m_SmoothDeltaTime == 0.0f)
        clock.m_SmoothDeltaTime = clock.m_DeltaTime;
    else
        clock.m_SmoothDeltaTime = 0.2f * clock.m_DeltaTime + 0.8f * clock.m_SmoothDeltaTime;
}

void TimeManager::SetTime(double time)
{
    m_DynamicTime.m_LastFrameTime = m_DynamicTime.m_CurFrameTime;
    m_DynamicTime.m_CurFrameTime = time;
    // A jump to exactly 0 has no meaningful distance from the last frame, so it gets the nominal
    // step.
    m_DynamicTime.m_DeltaTime = time == 0.0 ? NominalFrameStep() : float(time - m_DynamicTime.m_LastFrameTime);
    UpdateDerivedDynamicTime();
    ActivateClock(m_DynamicTime);
    // Makes the next Update measure from this moment: at real time 100, SetTime(5) stores 95, and
    // at real time 100.1 Update finds 5.1, an elapsed 0.1.
    m_ZeroTime = RealTimeNow() - m_DynamicTime.m_CurFrameTime;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderFrameCount;

    const double current = m_DynamicTime.m_CurFrameTime;
    // Real time plays no part here: at rate 50 and scale 1 each frame adds 0.02, however long it
    // took. The test comes before the first-frame checks, so their flags stay set during capture.
    if (m_CaptureFramerate > 0)
    {
        SetTime(current + m_TimeScale * (1.0f / float(m_CaptureFramerate)));
        return;
    }
    if (m_FirstFrameAfterReset)
    {
        m_FirstFrameAfterReset = false;
        return;
    }
    if (m_FirstFrameAfterPause)
    {
        m_FirstFrameAfterPause = false;
        SetTime(current + m_TimeScale * NominalFrameStep());
        return;
    }

    // Elapsed is in unscaled real seconds, because every scaled step ends in SetTime, which
    // rebases the zero time.
    const double time = RealTimeNow() - m_ZeroTime;
    const double elapsed = time - current;
    if (elapsed > m_MaximumTimestep)
    {
        // The real time lost is not made up later: SetTime rebases the zero time.
        SetTime(current + m_MaximumTimestep * m_TimeScale);
    }
    else if (elapsed < double(kMinimumFrameStep))
    {
        SetTime(current + double(kMinimumFrameStep));
    }
    else if (std::fabs(m_TimeScale - 1.0f) < 0.000001f)
    {
        // Real speed: follow the real clock without rebasing, so no rounding
        // accumulates in the zero time.
        m_DynamicTime.m_LastFrameTime = current;
        m_DynamicTime.m_CurFrameTime = time;
        m_DynamicTime.m_DeltaTime = float(elapsed);
        UpdateDerivedDynamicTime();
        ActivateClock(m_DynamicTime);
    }
    else
    {
        // At scale 0.5, a real 0.1 s moves the clock from 4 to 4.05.
        SetTime(current + float(elapsed) * m_TimeScale);
    }
}

// With a step of 0.02 and the frame clock at 0.05 after a reset, calls run steps at 0, 0.02 and
// 0.04; the next would be 0.06, so the call returns false. The remaining 0.01 counts toward the
// following frame.
bool TimeManager::StepFixedTime()
{
    const double next = m_FixedTime.m_CurFrameTime + m_FixedTime.m_DeltaTime;
    // Caught up, or never will: a clock that is NaN, or a step too small to
    // move the fixed clock, ends the loop instead of spinning it.
    const bool caughtUp = !(next <= m_DynamicTime.m_CurFrameTime) || next == m_FixedTime.m_CurFrameTime;
    // The first step after a reset runs even though the frame clock may still be at 0.
    if (caughtUp && !m_FirstFixedFrameAfterReset)
    {
        ActivateClock(m_DynamicTime);
        m_InFixedStep = false;
        return false;
    }
    m_FixedTime.m_LastFrameTime = m_FixedTime.m_CurFrameTime;
    // The first step after a reset runs at fixed time 0.
    if (!m_FirstFixedFrameAfterReset)
        m_FixedTime.m_CurFrameTime = next;
    ActivateClock(m_FixedTime);
    m_FirstFixedFrameAfterReset = false;
    m_InFixedStep = true;
    return true;
}

void TimeManager::Sync(int targetFrameRate)
{
    const double now = RealTimeNow();
    // Without a target, or when the clock has not moved since the last sync, there is nothing to
    // wait for and measuring restarts from now.
    if (targetFrameRate <= 0 || std::fabs(float(now) - float(m_LastSyncEnd)) < 0.000001f)
    {
        m_LastSyncEnd = RealTimeNow();
        return;
    }
    // For a target of 50 this is 0.0199 s; with 0.012 s already used, about 0.0079 s is slept.
    const double frameTime = 1.0 / targetFrameRate - 0.0001;
    // A late frame restarts from the present, so its delay is not recovered by shortening later
    // frames.
    if (now - m_LastSyncEnd >= frameTime)
    {
        m_LastSyncEnd = RealTimeNow();
        return;
    }

    // Sleep through the bulk of the wait, then read the clock for the rest.
    m_TimeSource->Sleep(frameTime - (now - m_LastSyncEnd));
    double lastCheck = RealTimeNow();
    int reads = 0;
    for (;;)
    {
        const double real = RealTimeNow();
        if (real - m_LastSyncEnd >= frameTime)
            break;
        // Every 1000 reads the clock is compared with its value at the previous check.
        if (++reads == kSyncStallCheckInterval)
        {
            // A clock that does not move would hold the frame forever.
            if (real == lastCheck)
            {
                m_LastSyncEnd = RealTimeNow();
                return;
            }
            lastCheck = real;
            reads = 0;
        }
    }
    // The next frame is measured from the planned end, not the actual one.
    m_LastSyncEnd += frameTime;
}

void TimeManager::DidFinishLoadingLevel()
{
    // GetTimeSinceLevelLoad adds this offset: loaded at 12, it reads 0, and at 15 it reads 3.
    m_LevelLoadOffset = -m_DynamicTime.m_CurFrameTime;
}

void TimeManager::SetTimeScale(float scale)
{
    // NaN fails this comparison too, so the old scale is kept.
    if (scale < 100.0f)
        m_TimeScale = scale;
    else
        ErrorString("Time.timeScale is out of range. Needs to be between 0.01 and 100.");
}

void TimeManager::SetFixedDeltaTime(float delta)
{
    // Clamping first keeps the division below away from zero. The active clock is a copy, so code
    // running inside a fixed step sees the new delta only after the next activation.
    delta = ClampFixedTimestep(delta);
    m_FixedTime.m_DeltaTime = delta;
    m_FixedTime.m_SmoothDeltaTime = delta;
    m_FixedTime.m_InvDeltaTime = 1.0f / delta;
    if (m_MaximumTimestep < delta)
        m_MaximumTimestep = delta;
}

void TimeManager::SetMaximumDeltaTime(float maximum)
{
    // With a fixed timestep of 0.02, a request for 0.01 stores 0.02.
    m_MaximumTimestep = maximum < m_FixedTime.m_DeltaTime ? m_FixedTime.m_DeltaTime : maximum;
}

TimeManager& GetTimeManager()
{
    // Dereferences the slot unchecked, so the manager must already be loaded; GetTimeManagerPtr
    // serves callers that may run earlier.
    return *static_cast<TimeManager*>(GetManagerFromTable(kTimeManagerIndex));
}

