/*
 * Exercises a TimeManager frame by frame on a clock that the tests move by hand: how real time
 * becomes the frame delta, how fixed steps catch up with the frame clock, how settings are limited
 * and loaded, and how Sync waits for a target frame rate. The fixture leaves the frame clock at
 * 0.02, after two nominal frames, so many expectations are relative to a value read just before
 * the frame. The fixed steps due by then have not been run; a test that counts steps drains them
 * first.
 */
#include "ManualTimeSource.h"
#include "Support/ObjectBytes.h"
#include "PlayerTestContext.h"

#include "Runtime/Input/TimeManager.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
// A time manager of its own on a manual clock, reset at real time 10 and
// taken through the two nominal frames after a reset, so that the next
// Update follows the clock.
class TimeManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Time = PlayerTestContext::Create<TimeManager>();
        m_Clock.now = 10.0;
        // The source goes in before the reset, so that the reset is taken at real time 10 on this
        // clock.
        m_Time->SetTimeSource(&m_Clock);
        m_Time->ResetTime();
        m_Time->Update();
        m_Time->Update();
    }
    void TearDown() override { Object::Destroy(m_Time); }

    // One frame that took the given real time.
    void Frame(double seconds)
    {
        m_Clock.Advance(seconds);
        m_Time->Update();
    }
    // Calls StepFixedTime until it returns false. That last call matters: it also makes the frame
    // clock the active one again.
    int RunFixedSteps()
    {
        int steps = 0;
        while (m_Time->StepFixedTime())
            ++steps;
        return steps;
    }

    // The manager gets the address of this clock, so the clock has to live as long as the manager;
    // TearDown destroys the manager before the fixture's members go.
    ManualTimeSource m_Clock;
    TimeManager* m_Time = nullptr;
};

// None of the real time that passes here counts. The first Update leaves the time at 0, and the
// second adds the nominal step times the scale, 3 * 0.02 = 0.06.
TEST_F(TimeManagerTest, FramesAfterAResetAreNominal)
{
    m_Time->SetTimeScale(3.0f);
    m_Clock.Advance(5.0);
    m_Time->ResetTime();
    EXPECT_EQ(0, m_Time->GetFrameCount());
    EXPECT_FLOAT_EQ(0.02f, m_Time->GetDeltaTime());

    m_Clock.Advance(1.0);
    m_Time->Update();
    EXPECT_EQ(0.0, m_Time->GetCurTime());
    m_Clock.Advance(1.0);
    m_Time->Update();
    EXPECT_DOUBLE_EQ(double(3.0f * 0.02f), m_Time->GetCurTime());
    EXPECT_EQ(2, m_Time->GetFrameCount());
    EXPECT_EQ(2, m_Time->GetRenderFrameCount());
}

TEST_F(TimeManagerTest, LongFrameAdvancesByTheMaximumAndDropsTheRest)
{
    // The fixture sets no maximum, so the cap of 1/3 s is the manager's initial one. Of the 0.5 s,
    // 0.5 - 1/3 = 1/6 s is dropped.
    const double before = m_Time->GetCurTime();
    Frame(0.5);
    EXPECT_DOUBLE_EQ(before + double(1.0f / 3.0f), m_Time->GetCurTime());
    EXPECT_FLOAT_EQ(1.0f / 3.0f, m_Time->GetDeltaTime());
    // The lost sixth of a second is not made up by the next frame.
    Frame(0.016);
    EXPECT_NEAR(0.016, m_Time->GetDeltaTime(), 1e-6);
    EXPECT_NEAR(before + 1.0 / 3.0 + 0.016, m_Time->GetCurTime(), 1e-6);
}

TEST_F(TimeManagerTest, ScaledFrameRebasesTheZeroTime)
{
    m_Time->SetTimeScale(2.0f);
    const double zero = m_Time->GetZeroTime();
    const double before = m_Time->GetCurTime();
    Frame(0.01);
    EXPECT_NEAR(0.02, m_Time->GetDeltaTime(), 1e-6);
    EXPECT_NEAR(before + 0.02, m_Time->GetCurTime(), 1e-6);
    // The zero time is the real time at which the game time would have been 0. At scale 2 the
    // clock moves 0.01 and the game 0.02, so it has to move back by 0.01 for clock minus zero time
    // to stay the game time.
    EXPECT_DOUBLE_EQ(m_Clock.now - m_Time->GetCurTime(), m_Time->GetZeroTime());
    EXPECT_NE(zero, m_Time->GetZeroTime());
}

TEST_F(TimeManagerTest, RealSpeedFrameFollowsTheClockWithoutRebasing)
{
    const double zero = m_Time->GetZeroTime();
    Frame(0.016);
    EXPECT_FLOAT_EQ(float(0.016), m_Time->GetDeltaTime());
    EXPECT_EQ(zero, m_Time->GetZeroTime());
    // With the zero time left alone, the game time is the clock minus it, so rounding does not
    // build up from one frame to the next.
    EXPECT_DOUBLE_EQ(m_Clock.now - zero, m_Time->GetCurTime());
    EXPECT_FLOAT_EQ(1.0f / float(0.016), m_Time->GetInvDeltaTime());
}

// A frame without real time still adds 0.00001 s, and the scale is not applied to it: scales 1, 3
// and 0 give the same advance.
TEST_F(TimeManagerTest, NoRealTimeStillAdvancesTheClockUnscaled)
{
    for (float scale : {1.0f, 3.0f, 0.0f})
    {
        SCOPED_TRACE(scale);
        m_Time->SetTimeScale(scale);
        const double before = m_Time->GetCurTime();
        Frame(0.0);
        EXPECT_DOUBLE_EQ(before + double(0.00001f), m_Time->GetCurTime());
        // A delta this small has no usable inverse.
        EXPECT_EQ(1.0f, m_Time->GetInvDeltaTime());
    }
}

// The real times are one above the maximum step, none at all and a very short one. Each frame
// still adds 1/25 = 0.04 s, so neither the maximum nor the smallest step applies while capturing.
TEST_F(TimeManagerTest, CaptureFramerateStepsExactlyWhateverTheRealTime)
{
    m_Time->SetCaptureFramerate(25);
    for (double real : {0.5, 0.0, 0.001})
    {
        const double before = m_Time->GetCurTime();
        Frame(real);
        EXPECT_DOUBLE_EQ(before + double(0.04f), m_Time->GetCurTime());
        EXPECT_FLOAT_EQ(0.04f, m_Time->GetDeltaTime());
    }
}

TEST_F(TimeManagerTest, ZeroScaleHoldsBothClocks)
{
    Frame(0.1);
    // Drains the steps already due, so that a step counted below could only come from the frames
    // at scale 0.
    RunFixedSteps();
    m_Time->SetTimeScale(0.0f);
    Frame(0.05);
    // Read after one frame at scale 0, so what that first frame adds is not part of the check.
    const double held = m_Time->GetCurTime();
    const double fixed = m_Time->GetFixedTime();
    for (int frame = 0; frame < 3; ++frame)
    {
        Frame(0.05);
        EXPECT_EQ(held, m_Time->GetCurTime());
        EXPECT_EQ(0.0f, m_Time->GetDeltaTime());
        EXPECT_EQ(0, RunFixedSteps());
    }
    EXPECT_EQ(fixed, m_Time->GetFixedTime());
}

TEST_F(TimeManagerTest, TimeScaleOfOneHundredIsRefused)
{
    LogCapture log;
    m_Time->SetTimeScale(100.0f);
    // A refused value leaves the earlier scale in place instead of being clamped to the limit.
    EXPECT_EQ(1.0f, m_Time->GetTimeScale());
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Time.timeScale is out of range. Needs to be between 0.01 and 100.", log.Entries()[0].message);
    EXPECT_EQ(kErrorMode, log.Entries()[0].mode);

    m_Time->SetTimeScale(99.9f);
    EXPECT_EQ(99.9f, m_Time->GetTimeScale());
    m_Time->SetTimeScale(-1.0f);
    EXPECT_EQ(-1.0f, m_Time->GetTimeScale());
    // Still the one message from the refused 100, so neither of the two later calls logged.
    EXPECT_EQ(1u, log.Count());
}

TEST_F(TimeManagerTest, FixedTimestepLimits)
{
    // The setter clamps to the range 0.0001 to 10: 0 becomes 0.0001, with the inverse 10000, and
    // the 20 below becomes 10.
    m_Time->SetFixedDeltaTime(0.0f);
    EXPECT_EQ(0.0001f, m_Time->GetFixedDeltaTime());
    EXPECT_EQ(10000.0f, m_Time->GetFixedTimeHolder().m_InvDeltaTime);

    // The maximum step may not be shorter than one fixed step, so it is raised to 0.5 along with
    // it. For the same reason the maximum of 0.01 asked for below ends up as 0.02.
    m_Time->SetFixedDeltaTime(0.5f);
    EXPECT_EQ(0.5f, m_Time->GetFixedDeltaTime());
    EXPECT_EQ(0.5f, m_Time->GetMaximumDeltaTime());
    m_Time->SetFixedDeltaTime(20.0f);
    EXPECT_EQ(10.0f, m_Time->GetFixedDeltaTime());

    m_Time->SetFixedDeltaTime(0.02f);
    m_Time->SetMaximumDeltaTime(0.01f);
    EXPECT_EQ(0.02f, m_Time->GetMaximumDeltaTime());
    m_Time->SetMaximumDeltaTime(0.25f);
    EXPECT_EQ(0.25f, m_Time->GetMaximumDeltaTime());
}

TEST_F(TimeManagerTest, TenthOfASecondRunsFiveFixedSteps)
{
    // The step at 0 after the reset and one for the nominal frame bring the
    // fixed clock in phase.
    EXPECT_EQ(2, RunFixedSteps());
    EXPECT_EQ(m_Time->GetDynamicTime().m_CurFrameTime, m_Time->GetFixedTime());
    // With the fixed clock in phase, 0.1 s of frame time holds 0.1 / 0.02 = 5 steps.
    Frame(0.1);
    int steps = 0;
    while (m_Time->StepFixedTime())
    {
        ++steps;
        // Inside a step the fixed clock is the active one.
        EXPECT_TRUE(m_Time->IsUsingFixedTimeStep());
        EXPECT_EQ(m_Time->GetFixedTime(), m_Time->GetCurTime());
        EXPECT_EQ(0.02f, m_Time->GetDeltaTime());
    }
    EXPECT_EQ(5, steps);
    EXPECT_FALSE(m_Time->IsUsingFixedTimeStep());
    // The call that returned false put the frame clock back, with its own time and the frame's
    // delta of 0.1.
    EXPECT_EQ(m_Time->GetDynamicTime().m_CurFrameTime, m_Time->GetCurTime());
    EXPECT_FLOAT_EQ(float(0.1), m_Time->GetDeltaTime());
}

TEST_F(TimeManagerTest, FirstFixedStepAfterAResetStaysAtZero)
{
    m_Time->ResetTime();
    ASSERT_TRUE(m_Time->StepFixedTime());
    EXPECT_EQ(0.0, m_Time->GetFixedTime());
    EXPECT_EQ(0.0, m_Time->GetCurTime());
    EXPECT_EQ(0.02f, m_Time->GetDeltaTime());
    // The dynamic clock is still at 0, so no further step is due.
    EXPECT_FALSE(m_Time->StepFixedTime());
}

TEST_F(TimeManagerTest, TimeSinceLevelLoadRestartsAtTheLoad)
{
    Frame(0.25);
    m_Time->DidFinishLoadingLevel();
    EXPECT_EQ(0.0, m_Time->GetTimeSinceLevelLoad());
    Frame(0.125);
    EXPECT_NEAR(0.125, m_Time->GetTimeSinceLevelLoad(), 1e-9);
    // The load moves only the start of the level time. The game time keeps the nominal frame and
    // both others: 0.02 + 0.25 + 0.125 = 0.395.
    EXPECT_NEAR(0.125 + 0.25 + 0.02, m_Time->GetCurTime(), 1e-6);
}

TEST_F(TimeManagerTest, PauseMakesTheNextFrameNominal)
{
    Frame(0.1);
    const double before = m_Time->GetCurTime();
    m_Time->SetFirstFrameAfterPause();
    // The 30 s are dropped altogether: the frame adds the nominal 0.02, not the maximum of 1/3.
    // The frame after it follows the clock again.
    Frame(30.0);
    EXPECT_DOUBLE_EQ(before + double(0.02f), m_Time->GetCurTime());
    Frame(0.016);
    EXPECT_NEAR(before + 0.02 + 0.016, m_Time->GetCurTime(), 1e-6);
}

TEST_F(TimeManagerTest, ASourceOfFixedFramesGivesTheFramesAfterAResetOrAPauseItsStep)
{
    // A source that returns a step here replaces the nominal 0.02 wherever the manager would use
    // it: after a reset, after a pause and when the time is set to 0.
    struct FixedFrames : ManualTimeSource
    {
        float GetFixedFrameStep() override { return 0.01f; }
    } fixed;
    fixed.now = m_Clock.now;
    // Installed after the reset, before the first frame: that frame takes the step too.
    m_Time->ResetTime();
    m_Time->SetTimeSource(&fixed);
    EXPECT_FLOAT_EQ(0.01f, m_Time->GetDeltaTime());
    fixed.Advance(0.01);
    m_Time->Update();
    EXPECT_EQ(0.0, m_Time->GetCurTime());
    EXPECT_FLOAT_EQ(0.01f, m_Time->GetDeltaTime());
    fixed.Advance(0.01);
    m_Time->Update();
    EXPECT_DOUBLE_EQ(double(0.01f), m_Time->GetCurTime());
    fixed.Advance(0.01);
    m_Time->Update();
    EXPECT_NEAR(0.02, m_Time->GetCurTime(), 1e-6);

    m_Time->SetFirstFrameAfterPause();
    fixed.Advance(30.0);
    m_Time->Update();
    EXPECT_NEAR(0.03, m_Time->GetCurTime(), 1e-6);
    m_Time->SetTime(0.0);
    EXPECT_FLOAT_EQ(0.01f, m_Time->GetDeltaTime());
    // The source is a local of this test, so the manager has to let go of it before it goes out of
    // scope.
    m_Time->SetTimeSource(nullptr);
}

TEST_F(TimeManagerTest, SetTimeRebasesAndSmoothsTheDelta)
{
    m_Time->SetTime(4.0);
    EXPECT_EQ(4.0, m_Time->GetCurTime());
    EXPECT_DOUBLE_EQ(m_Clock.now - 4.0, m_Time->GetZeroTime());
    const float previousSmooth = m_Time->GetSmoothDeltaTime();
    m_Time->SetTime(4.5);
    // The delta is the distance between the two set times, 4.5 - 4.0. A fifth of it, 0.1, goes
    // into the smoothed delta, with four fifths of the earlier smoothed value.
    EXPECT_EQ(0.5f, m_Time->GetDeltaTime());
    EXPECT_FLOAT_EQ(0.2f * 0.5f + 0.8f * previousSmooth, m_Time->GetSmoothDeltaTime());
    // Going back to 0 gives the nominal delta, not the difference of -4.5.
    m_Time->SetTime(0.0);
    EXPECT_EQ(0.02f, m_Time->GetDeltaTime());
}

TEST_F(TimeManagerTest, RealtimeCountsFromTheReset)
{
    m_Clock.Advance(2.5);
    // The fixture reset at 10 and its nominal frames did not move the clock, so this is 12.5 - 10.
    EXPECT_DOUBLE_EQ(2.5, m_Time->GetRealtime());
}

// Fixed Timestep, Maximum Allowed Timestep, m_TimeScale.
std::string SettingsHex(float fixed, float maximum, float scale)
{
    std::vector<uint8_t> bytes(12);
    // Copies the floats in the machine's byte order, which is the stored order on a little-endian
    // one: 0.5 becomes 0000003f.
    std::memcpy(&bytes[0], &fixed, 4);
    std::memcpy(&bytes[4], &maximum, 4);
    std::memcpy(&bytes[8], &scale, 4);
    return ToHex(bytes);
}

TEST_F(TimeManagerTest, SettingsAreStoredAsThreeFloats)
{
    // 0.02, 0.4 and 0.5.
    const ObjectReadResult read = ReadObjectHex(*m_Time, "0ad7a33c cdcccc3e 0000003f");
    EXPECT_FALSE(read.outOfBounds);
    EXPECT_EQ(12u, read.consumed);
    EXPECT_EQ(0.02f, m_Time->GetFixedDeltaTime());
    EXPECT_EQ(0.4f, m_Time->GetMaximumDeltaTime());
    EXPECT_EQ(0.5f, m_Time->GetTimeScale());
    // Compared with its spaces, so ToHex has to group the bytes in fours, as in the text read
    // above.
    EXPECT_EQ("0ad7a33c cdcccc3e 0000003f", WriteObjectHex(*m_Time));
}

TEST_F(TimeManagerTest, ConsistencyClampsTheLoadedSettings)
{
    struct Case
    {
        const char* name;
        float fixed, maximum;
        float expectedFixed, expectedMaximum;
    };
    const Case cases[] = {
        {"in range", 0.02f, 0.25f, 0.02f, 0.25f},
        {"fixed too small", 0.0f, 0.25f, 0.0001f, 0.25f},
        {"fixed too large, maximum raised", 50.0f, 0.25f, 10.0f, 10.0f},
        {"maximum below fixed", 0.05f, 0.01f, 0.05f, 0.05f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(ReadObjectHex(*m_Time, SettingsHex(c.fixed, c.maximum, 1.0f)).outOfBounds);
        // Runs between the read and PostLoad. It clamps a loaded 0 to 0.0001, so PostLoad finds a
        // step in range and does not put the default in its place, as it does in the next test.
        m_Time->CheckConsistency();
        m_Time->PostLoad(1);
        EXPECT_EQ(c.expectedFixed, m_Time->GetFixedDeltaTime());
        EXPECT_EQ(c.expectedMaximum, m_Time->GetMaximumDeltaTime());
        EXPECT_EQ(c.expectedFixed, m_Time->GetFixedTimeHolder().m_SmoothDeltaTime);
        // The derived values have to follow the clamped step, not the loaded one: a loaded 50
        // gives the inverse 1/10.
        EXPECT_EQ(1.0f / c.expectedFixed, m_Time->GetFixedTimeHolder().m_InvDeltaTime);
    }
}

TEST_F(TimeManagerTest, ALoadedFixedTimestepTheLoopCannotRunOnBecomesTheDefaultWithOneWarning)
{
    struct Case
    {
        const char* name;
        float fixed;
        float expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"zero", 0.0f, 0.02f},       {"NaN", nan, 0.02f},         {"1e-30", 1e-30f, 0.02f},
        {"negative", -0.5f, 0.02f},  {"infinite", infinity, 0.02f}, {"above 10", 50.0f, 0.02f},
        {"the smallest", 0.0001f, 0.0001f}, {"the largest", 10.0f, 10.0f}, {"usual", 0.01f, 0.01f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(ReadObjectHex(*m_Time, SettingsHex(c.fixed, nan, 1.0f)).outOfBounds);
        LogCapture log;
        // Without CheckConsistency before it, PostLoad sees the raw value. A step outside 0.0001
        // to 10, or one that is no number, becomes 0.02; the two limits themselves are kept.
        m_Time->PostLoad(1);
        EXPECT_EQ(c.expected, m_Time->GetFixedDeltaTime());
        EXPECT_EQ(1.0f / c.expected, m_Time->GetFixedTimeHolder().m_InvDeltaTime);
        // A NaN maximum step is raised to the timestep too.
        EXPECT_EQ(c.expected, m_Time->GetMaximumDeltaTime());
        // A case that keeps its value expects no warning, the others exactly one. NaN is unequal
        // to everything, so it counts as replaced.
        EXPECT_EQ(c.expected == c.fixed ? 0u : 1u, log.CountContaining("the default 0.02 is used")) << c.name;
    }

    // The fixed loop then runs its steps and ends.
    m_Time->ResetTime();
    m_Time->Update();
    m_Time->Update();
    Frame(0.1);
    EXPECT_GT(RunFixedSteps(), 0);

    LogCapture log;
    // The setter treats NaN as the load does, with the default and a message, whereas it clamps a
    // 0 to 0.0001.
    m_Time->SetFixedDeltaTime(nan);
    EXPECT_EQ(0.02f, m_Time->GetFixedDeltaTime());
    EXPECT_EQ(1u, log.CountContaining("The fixed timestep nan is not a number from 0.0001 to 10"));
}

TEST_F(TimeManagerTest, TheFixedLoopEndsOnANaNClock)
{
    m_Time->SetTimeScale(std::numeric_limits<float>::quiet_NaN());
    Frame(0.1);
    int steps = 0;
    // The limit of 10 only keeps the test from hanging. StepFixedTime comes first in the
    // condition, so if the loop ends below the limit, its last call returned false.
    while (m_Time->StepFixedTime() && steps < 10)
        ++steps;
    EXPECT_LT(steps, 10);
    EXPECT_FALSE(m_Time->IsUsingFixedTimeStep());
}

// Frame-rate waits at 30 frames per second: a frame time of 1/30 - 0.0001 s.
const double kFrameTime30 = 1.0 / 30 - 0.0001;

TEST_F(TimeManagerTest, SyncSleepsTheRestOfTheFrameAndPlansFromTheEnd)
{
    // The first call only sets the starting point: the single sleep recorded below belongs to the
    // second call.
    m_Time->Sync(30);
    const double start = m_Time->GetLastSyncEnd();
    EXPECT_EQ(m_Clock.now, start);

    m_Clock.Advance(0.01);
    m_Time->Sync(30);
    ASSERT_EQ(1u, m_Clock.sleeps.size());
    // The frame has used 0.01 s of about 0.03323 s, so about 0.02323 s is left to sleep.
    EXPECT_NEAR(kFrameTime30 - 0.01, m_Clock.sleeps[0], 1e-9);
    // Measured from the planned end, not from when the sleep woke up.
    EXPECT_DOUBLE_EQ(start + kFrameTime30, m_Time->GetLastSyncEnd());
}

TEST_F(TimeManagerTest, SyncDoesNotWaitWhenLateOrUnlimited)
{
    m_Time->Sync(30);
    m_Clock.Advance(0.05);
    m_Time->Sync(30);
    EXPECT_TRUE(m_Clock.sleeps.empty());
    // 0.05 s is past the frame time, so the next frame is measured from now. Planning from the
    // missed end would make later frames shorter to catch up.
    EXPECT_EQ(m_Clock.now, m_Time->GetLastSyncEnd());

    m_Clock.Advance(0.001);
    // Targets of 0 and -1 set no limit: Sync does not sleep and only moves the end of the last
    // wait to now.
    for (int target : {0, -1})
    {
        m_Time->Sync(target);
        EXPECT_TRUE(m_Clock.sleeps.empty());
        EXPECT_EQ(m_Clock.now, m_Time->GetLastSyncEnd());
    }
}

TEST_F(TimeManagerTest, SyncGivesUpOnAClockThatDoesNotMove)
{
    m_Time->Sync(30);
    m_Clock.Advance(0.01);
    m_Clock.sleepAdvances = false;
    m_Clock.reads = 0;
    m_Time->Sync(30);
    EXPECT_EQ(1u, m_Clock.sleeps.size());
    EXPECT_EQ(m_Clock.now, m_Time->GetLastSyncEnd());
    // On a stalled clock Sync reads the time again and again after its sleep, and has to stop
    // after about 1000 reads instead of looping for good. The range leaves room for a few reads
    // outside that loop.
    EXPECT_GE(m_Clock.reads, 1000);
    EXPECT_LT(m_Clock.reads, 1010);
}
} // namespace
