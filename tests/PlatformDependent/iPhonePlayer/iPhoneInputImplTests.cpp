/*
 * Checks how the touch table turns finger events into the touches seen in each frame.
 * TouchScenario feeds in events with a finger number, a position in points and a time, closes a
 * frame with EndFrame, and lists that frame's touches with Visible. Events of one frame are merged
 * into one touch per finger, and a touch stays listed until its end or cancellation has been seen
 * once. Touches live in 16 slots, and a touch's id is its slot, not its finger number.
 */
#include "PlatformDependent/iPhonePlayer/TouchScenario.h"

#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
TEST(TouchTableTest, ATapBetweenTwoFramesIsSeenBeganThenEndedThenGone)
{
    TouchScenario scenario;
    // Both events come before the first frame ends. The end has to be held back for a frame, or a
    // quick tap would never be seen to begin.
    scenario.Began(1, 10.0f, 20.0f, 5.0);
    scenario.Ended(1, 5.05);
    scenario.EndFrame();
    std::vector<Touch> touches = scenario.Visible();
    ASSERT_EQ(1u, touches.size());
    EXPECT_EQ(kUITouchPhaseBegan, touches[0].phase);
    // The y axis is turned over: on the default screen, 480 high, 20 from the top becomes 460 from
    // the bottom.
    EXPECT_EQ(Vector2f(10.0f, 460.0f), touches[0].pos);
    EXPECT_EQ(1, scenario.table.GetActiveCount());

    scenario.EndFrame();
    touches = scenario.Visible();
    ASSERT_EQ(1u, touches.size());
    EXPECT_EQ(kUITouchPhaseEnded, touches[0].phase);
    // The active count drops as soon as the end is shown, one frame before the touch leaves the
    // visible list.
    EXPECT_EQ(0, scenario.table.GetActiveCount());

    scenario.EndFrame();
    EXPECT_TRUE(scenario.Visible().empty());
    EXPECT_EQ(0, scenario.table.GetVisibleCount(scenario.frame));
}

TEST(TouchTableTest, AHeldFingerTurnsStationaryAndKeepsItsTimeAndTaps)
{
    TouchScenario scenario;
    scenario.Began(0, 50.0f, 50.0f, 1.0, 2);
    scenario.EndFrame();
    scenario.Moved(0, 60.0f, 45.0f, 1.25);
    scenario.EndFrame();
    // No events arrive in these frames. The movement falls to zero, but the delta time keeps the
    // last update's 1.25 - 1.0 = 0.25.
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        scenario.EndFrame();
        const std::vector<Touch> touches = scenario.Visible();
        ASSERT_EQ(1u, touches.size());
        EXPECT_EQ(kUITouchPhaseStationary, touches[0].phase);
        EXPECT_EQ(Vector2f(0.0f, 0.0f), touches[0].deltaPos);
        EXPECT_EQ(Vector2f(60.0f, 435.0f), touches[0].pos);
        EXPECT_FLOAT_EQ(0.25f, touches[0].deltaTime);
        EXPECT_EQ(2, touches[0].tapCount);
    }
}

TEST(TouchTableTest, UpdatesWithinOneFrameAddUp)
{
    TouchScenario scenario;
    scenario.Began(0, 100.0f, 100.0f, 1.0);
    scenario.EndFrame();
    scenario.Moved(0, 110.0f, 90.0f, 1.1);
    scenario.Moved(0, 130.0f, 95.0f, 1.3);
    scenario.EndFrame();
    std::vector<Touch> touches = scenario.Visible();
    ASSERT_EQ(1u, touches.size());
    EXPECT_EQ(kUITouchPhaseMoved, touches[0].phase);
    // The position is that of the last move, 480 - 95 = 385, while x movement adds up to 10 + 20 =
    // 30 and time to 0.3.
    EXPECT_EQ(Vector2f(130.0f, 385.0f), touches[0].pos);
    // y grows upwards: the finger went up 10 points, then down 5.
    EXPECT_EQ(Vector2f(30.0f, 5.0f), touches[0].deltaPos);
    EXPECT_FLOAT_EQ(0.3f, touches[0].deltaTime);
}

TEST(TouchTableTest, PhasesOfASecondUpdateInOneFrame)
{
    struct Case
    {
        const char* name;
        UITouchPhase first;
        UITouchPhase second;
        int expected;
    };
    // Moved wins over stationary in either order, and an ended or cancelled touch wins over the
    // phase before it.
    const Case cases[] = {
        {"moved after stationary", kUITouchPhaseStationary, kUITouchPhaseMoved, kUITouchPhaseMoved},
        {"stationary after moved", kUITouchPhaseMoved, kUITouchPhaseStationary, kUITouchPhaseMoved},
        {"ended after moved", kUITouchPhaseMoved, kUITouchPhaseEnded, kUITouchPhaseEnded},
        {"cancelled after stationary", kUITouchPhaseStationary, kUITouchPhaseCancelled, kUITouchPhaseCancelled},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TouchScenario scenario;
        scenario.Began(0, 10.0f, 10.0f);
        // The frame showing Began is closed first, because Began would otherwise take precedence
        // over the phases being tested.
        scenario.EndFrame();
        for (UITouchPhase phase : {c.first, c.second})
        {
            if (phase == kUITouchPhaseMoved)
                scenario.Moved(0, 20.0f, 20.0f);
            else if (phase == kUITouchPhaseStationary)
                scenario.Stationary(0);
            else if (phase == kUITouchPhaseEnded)
                scenario.Ended(0);
            else
                scenario.Cancelled(0);
        }
        scenario.EndFrame();
        const std::vector<Touch> touches = scenario.Visible();
        ASSERT_EQ(1u, touches.size());
        EXPECT_EQ(c.expected, touches[0].phase);
    }
}

TEST(TouchTableTest, PointsBecomePixelsFromTheBottomLeft)
{
    TouchScenario retina(960.0f, 2.0f);
    retina.Began(0, 10.0f, 20.0f);
    retina.EndFrame();
    ASSERT_EQ(1u, retina.Visible().size());
    // At 2 pixels per point, (10, 20) becomes (20, 40), and y is then 960 - 40 = 920.
    EXPECT_EQ(Vector2f(20.0f, 920.0f), retina.Visible()[0].pos);
}

TEST(TouchTableTest, ASeventeenthFingerIsIgnoredUntilASlotIsFree)
{
    TouchScenario scenario;
    // Fingers 0 to 15 fill the 16 slots, so finger 16 finds none and is ignored.
    for (int finger = 0; finger < 17; ++finger)
        scenario.Began(finger, float(finger), 0.0f);
    scenario.EndFrame();
    EXPECT_EQ(16, scenario.table.GetVisibleCount(scenario.frame));
    EXPECT_EQ(16, scenario.table.GetActiveCount());
    Touch touch;
    EXPECT_TRUE(scenario.table.GetVisible(scenario.frame, 15, &touch));
    EXPECT_EQ(15, touch.id);
    EXPECT_FALSE(scenario.table.GetVisible(scenario.frame, 16, &touch));
    EXPECT_FALSE(scenario.table.GetVisible(scenario.frame, -1, &touch));

    // Once a finger has been seen lifted, its slot takes the next new touch.
    scenario.Ended(3);
    // This frame shows finger 3 as ended, which frees slot 3. Finger 17 then takes it and is
    // reported with id 3.
    scenario.EndFrame();
    scenario.Began(17, 99.0f, 0.0f);
    scenario.EndFrame();
    const std::vector<Touch> touches = scenario.Visible();
    ASSERT_EQ(16u, touches.size());
    EXPECT_EQ(3, touches[3].id);
    EXPECT_EQ(kUITouchPhaseBegan, touches[3].phase);
    EXPECT_EQ(99.0f, touches[3].pos.x);
}

TEST(TouchTableTest, ATouchTheSystemDroppedIsCancelledAndSeenOnce)
{
    LogCapture log;
    TouchScenario scenario;
    scenario.Began(1, 10.0f, 10.0f);
    scenario.EndFrame();
    scenario.EndFrame();
    scenario.Lost(1);
    // This event comes from a set of touches in which finger 1 is missing, and that is how the
    // table notices the loss.
    scenario.Began(2, 40.0f, 40.0f);
    scenario.EndFrame();

    std::vector<Touch> touches = scenario.Visible();
    ASSERT_EQ(2u, touches.size());
    EXPECT_EQ(kUITouchPhaseCancelled, touches[0].phase);
    EXPECT_EQ(kUITouchPhaseBegan, touches[1].phase);
    const std::vector<CapturedLogEntry> entries = log.Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("Stale touch detected!", entries[0].message);
    EXPECT_EQ(kErrorMode, entries[0].mode);
    EXPECT_EQ("PlatformDependent/iPhonePlayer/iPhoneInputImpl.cpp", entries[0].file);
    EXPECT_GT(entries[0].line, 0);

    scenario.Moved(2, 41.0f, 40.0f);
    scenario.EndFrame();
    touches = scenario.Visible();
    ASSERT_EQ(1u, touches.size());
    // The cancelled touch is gone after one frame. Finger 2 sits in slot 1, hence the id, and its
    // move adds no second log entry.
    EXPECT_EQ(1, touches[0].id);
    EXPECT_EQ(1u, log.Count());
}

// Events of one frame repeat the same touches; the stale check must still
// see the one that went missing among them, and only once.
TEST(TouchTableTest, ATouchDroppedBetweenEventsOfOneFrameIsCancelledOnce)
{
    LogCapture log;
    TouchScenario scenario;
    scenario.Began(1, 10.0f, 10.0f);
    scenario.Began(2, 20.0f, 10.0f);
    scenario.EndFrame();
    scenario.Moved(1, 11.0f, 10.0f);
    scenario.Moved(2, 21.0f, 10.0f);
    scenario.Moved(1, 12.0f, 10.0f);
    scenario.Began(3, 30.0f, 10.0f);
    scenario.Moved(3, 31.0f, 10.0f);
    // Several events in one frame are no sign of a loss as long as each finger is still present.
    EXPECT_EQ(0u, log.Count());
    scenario.Lost(2);
    // Two events follow the loss within the frame. The first reveals that finger 2 is missing; the
    // second must not report it again.
    scenario.Moved(1, 13.0f, 10.0f);
    scenario.Moved(3, 32.0f, 10.0f);
    scenario.EndFrame();

    const std::vector<Touch> touches = scenario.Visible();
    ASSERT_EQ(3u, touches.size());
    EXPECT_EQ(kUITouchPhaseMoved, touches[0].phase);
    EXPECT_EQ(kUITouchPhaseCancelled, touches[1].phase);
    // Finger 3 began in this frame, so it shows Began despite its later moves, but with its latest
    // position.
    EXPECT_EQ(kUITouchPhaseBegan, touches[2].phase);
    EXPECT_EQ(32.0f, touches[2].pos.x);
    EXPECT_EQ(1u, log.Count());
}

TEST(TouchTableTest, ResetCancelsAndFreesEverySlot)
{
    TouchScenario scenario;
    scenario.Began(0, 1.0f, 1.0f);
    scenario.Began(1, 2.0f, 2.0f);
    // Neither touch has been shown in a frame yet. After the reset they are dropped, with no Began
    // or Cancelled delivered later.
    scenario.table.Reset();
    scenario.EndFrame();
    EXPECT_EQ(0, scenario.table.GetVisibleCount(scenario.frame));
    EXPECT_EQ(0, scenario.table.GetActiveCount());
}
} // namespace
