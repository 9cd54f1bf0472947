/*
 * Drives the player's frame rate, pause and run-in-background functions and checks what they leave
 * behind. Effects are observed in three places: script messages through TakeMessages, service
 * hooks through Trace, and cursor changes through the recording screen manager. TakeMessages
 * empties its list, so each call shows only what arrived since the last one. The state under test
 * is global: the fixture puts the pause state back, while tests that set a target frame rate
 * restore -1 themselves.
 */
#include "PlayerStateWorld.h"
#include "Support/LogCapture.h"
#include "tests/Runtime/Input/ManualTimeSource.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Player/PlayerState.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Settings/ScreenManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
typedef std::vector<std::string> Lines;

TEST_F(PlayerStateTest, EffectiveFrameRateFollowsVSyncOverTheScriptedTarget)
{
    // One object serves all the cases. The last case has to leave it in the table, because
    // TearDown destroys only the managers it finds there.
    QualitySettings* quality =
        static_cast<QualitySettings*>(Object::CreateByClassID(ClassID::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
    quality->Reset();
    struct Case
    {
        const char* name;
        bool hasQuality;
        int vSyncCount;
        int refreshRate;
        int target;
        int effective;
    };
    // With vsync on, the rate is the refresh rate divided by the count, and the scripted target is
    // ignored: 75 Hz at count 2 gives 37, rounded down. A refresh rate of zero or below counts as
    // 60, so count 2 gives 30. With vsync off the target decides: 30 stays 30, 2000 is cut to
    // 1000, and 0 or -1 also mean 1000.
    const Case cases[] = {
        {"no quality settings", false, 0, 60, 45, 45},
        {"default target, no vsync", true, 0, 60, -1, 1000},
        {"target 0", true, 0, 60, 0, 1000},
        {"target 30", true, 0, 60, 30, 30},
        {"target above the cap", true, 0, 60, 2000, 1000},
        {"vsync 1, refresh unknown", true, 1, 0, 30, 60},
        {"vsync 2, refresh unknown", true, 2, 0, 500, 30},
        {"vsync 2, negative refresh", true, 2, -5, -1, 30},
        {"vsync 1 at 75 Hz", true, 1, 75, 10, 75},
        {"vsync 2 at 75 Hz", true, 2, 75, 10, 37},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetManagerInTable(kQualitySettingsIndex, c.hasQuality ? quality : nullptr);
        quality->SetVSyncCount(c.vSyncCount);
        // Confirms that the count reached the current quality level; otherwise the result below
        // would say nothing about vsync.
        ASSERT_EQ(c.vSyncCount, quality->GetCurrent().vSyncCount);
        m_Screen->refreshRate = c.refreshRate;
        SetTargetFrameRate(c.target);
        EXPECT_EQ(c.target, GetTargetFrameRate());
        EXPECT_EQ(c.effective, GetEffectiveTargetFrameRate());
    }
    // The target outlives the fixture, so it is put back for the tests that follow.
    SetTargetFrameRate(-1);
}

TEST_F(PlayerStateTest, SettingTheTargetTellsTheHostsFrameDriver)
{
    // A lambda can use a static without capturing it, which lets the listener be a plain function.
    // The vector survives the test, so it is cleared for repeated runs in one process.
    static std::vector<int> told;
    told.clear();
    SetTargetFrameRateListener([](int fps) { told.push_back(fps); });
    SetTargetFrameRate(20);
    SetTargetFrameRate(-1);
    SetTargetFrameRateListener(nullptr);
    // With the listener gone, 15 must not show up in the list, which stays at 20 and -1.
    SetTargetFrameRate(15);
    EXPECT_EQ((std::vector<int>{20, -1}), told);
    SetTargetFrameRate(-1);
}

// Each request in turn, with the state and the messages it must leave. The
// messages go in ascending instance-ID order, and run-time IDs count down:
// "b", made last, comes first.
TEST_F(PlayerStateTest, PauseStateMachineSendsOneMessagePerChangeToActiveObjects)
{
    AddScriptObject("a");
    AddScriptObject("b");
    AddScriptObject("asleep", false);
    struct Step
    {
        int request;
        int state;
        Lines messages;
        Lines hooks;
    };
    // Request 2 sends messages and pauses audio, from state 0 as well as from state 1. Request 1
    // pauses audio without a message, but does nothing when the state is already 2. Request 0
    // after 2 sends the resume message and restarts audio. Repeating the current state has no
    // effect. "asleep" appears in none of the lists.
    const Step steps[] = {
        {2, 2, {"OnApplicationPause(true) to b", "OnApplicationPause(true) to a"}, {"audio(paused)"}},
        {2, 2, {}, {}},
        {1, 2, {}, {}},
        {0, 0, {"OnApplicationPause(false) to b", "OnApplicationPause(false) to a"}, {"audio(playing)"}},
        {0, 0, {}, {}},
        {1, 1, {}, {"audio(paused)"}},
        {2, 2, {"OnApplicationPause(true) to b", "OnApplicationPause(true) to a"}, {"audio(paused)"}},
        {0, 0, {"OnApplicationPause(false) to b", "OnApplicationPause(false) to a"}, {"audio(playing)"}},
    };
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i)
    {
        const Step& step = steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + ": request " + std::to_string(step.request));
        // The trace is cleared here and the messages by TakeMessages below, so each step is
        // compared with its own effects only.
        Trace().clear();
        SetPlayerPause(step.request);
        EXPECT_EQ(step.state, GetPlayerPause());
        EXPECT_EQ(step.messages, TakeMessages());
        EXPECT_EQ(step.hooks, Trace());
    }
}

TEST_F(PlayerStateTest, PausingTakesTheCursorOutOfTheWindowAndForbidsLocking)
{
    m_Screen->SetCursorInsideWindow(true);
    m_Screen->SetAllowCursorLock(true);
    // Drops the calls the two setters above may have recorded, leaving only those the pause
    // requests cause.
    m_Screen->cursorCalls.clear();
    SetPlayerPause(kPlayerPausedQuietly);
    EXPECT_TRUE(m_Screen->GetCursorInsideWindow()) << "a quiet pause leaves the cursor";
    // Back to running first, so that the full pause starts from the same state as the quiet one.
    SetPlayerPause(kPlayerRunning);
    SetPlayerPause(kPlayerPaused);
    EXPECT_FALSE(m_Screen->GetCursorInsideWindow());
    EXPECT_FALSE(m_Screen->GetAllowCursorLock());
    // The list covers all three requests, so it also shows that the quiet pause and the resume
    // made no cursor calls.
    EXPECT_EQ((Lines{"show", "unlock"}), m_Screen->cursorCalls);
}

TEST_F(PlayerStateTest, TheFrameAfterAPauseAdvancesByTheNominalStep)
{
    ManualTimeSource clock;
    TimeManager* time =
        static_cast<TimeManager*>(Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    time->SetTimeSource(&clock);
    SetManagerInTable(kTimeManagerIndex, time);
    time->ResetTime();
    // Two frames with the clock standing still come first, so that the next delta is just the 0.25
    // s advance.
    time->Update();
    time->Update();

    clock.Advance(0.25);
    time->Update();
    EXPECT_FLOAT_EQ(0.25f, time->GetDeltaTime()) << "without a pause the frame takes the real time";

    SetPlayerPause(kPlayerPaused);
    // This quarter of a second passes while paused. The next frame must not be charged for it: its
    // delta is 0.02, not 0.25.
    clock.Advance(0.25);
    SetPlayerPause(kPlayerRunning);
    time->Update();
    EXPECT_FLOAT_EQ(0.02f, time->GetDeltaTime());
    // The clock is a local variable, while the manager lives on in the table until TearDown, so it
    // has to let go of the pointer here.
    time->SetTimeSource(nullptr);
}

TEST_F(PlayerStateTest, PauseRequestsBeforeStartUpAndUnknownStatesChangeNothing)
{
    AddScriptObject("a");
    // An empty build settings slot stands for a player that has not started. A valid pause request
    // is then dropped without a state change, a message or a hook call.
    Object::Destroy(GetManagerPtrFromTable(kBuildSettingsIndex));
    SetManagerInTable(kBuildSettingsIndex, nullptr);
    SetPlayerPause(kPlayerPaused);
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_TRUE(Trace().empty());

    // The slot is filled again so that the requests below are refused for their value and not for
    // the missing manager.
    SetManagerInTable(kBuildSettingsIndex,
                      Object::CreateByClassID(ClassID::BuildSettings, 0, kMemBaseObject, kCreateObjectDefault));
    for (int state : {3, -1})
    {
        SCOPED_TRACE(state);
        // A new capture for each value, so that the single message counted below belongs to this
        // request; for 3 it begins "Unknown player pause state 3".
        LogCapture log;
        SetPlayerPause(state);
        EXPECT_EQ(kPlayerRunning, GetPlayerPause());
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Unknown player pause state " + std::to_string(state) + "; ignored", log.Messages()[0]);
    }
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(PlayerStateTest, TurningRunInBackgroundOnResumesAPausedPlayer)
{
    AddScriptObject("a");
    EXPECT_FALSE(GetRunInBackground());
    SetPlayerPause(kPlayerPaused);
    // Throws away the message of the pause itself, so that the next comparison sees only the
    // resume.
    TakeMessages();

    SetRunInBackground(true);
    EXPECT_TRUE(GetRunInBackground());
    // The setter must write through to the player settings object, not just to what the getter
    // returns.
    EXPECT_TRUE(GetPlayerSettings().runInBackground);
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    EXPECT_EQ((Lines{"OnApplicationPause(false) to a"}), TakeMessages());

    // Unchanged, or turned off: the pause state is left alone.
    SetPlayerPause(kPlayerPaused);
    TakeMessages();
    SetRunInBackground(true);
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());
    SetRunInBackground(false);
    EXPECT_FALSE(GetRunInBackground());
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());
    EXPECT_TRUE(TakeMessages().empty());
}
} // namespace
