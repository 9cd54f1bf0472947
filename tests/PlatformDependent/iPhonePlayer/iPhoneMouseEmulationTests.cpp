/*
 * Follows touches through the mouse emulation into the input manager and the GUI event queue.
 * TouchFrame ends the touch frame, updates the mouse from the touch table, steps the input and
 * returns the queued events; the test checks the buttons and then calls EndFrame before the next
 * round. Touches and GUI events measure y from the top, the input's mouse position from the
 * bottom.
 */
#include "PlatformDependent/iPhonePlayer/TouchScenario.h"
#include "Runtime/Input/InputTestContext.h"

#include "PlatformDependent/iPhonePlayer/iPhoneMouseEmulation.h"
#include "Runtime/GUI/GUIEventQueue.h"
#include "Runtime/Input/KeyCodes.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Touch frames as the host runs them: the touch frame ends, the mouse is
// made from it, the input step runs and the frame's input ends.
class MouseEmulationTest : public InputManagerTest
{
protected:
    std::vector<InputEvent> TouchFrame()
    {
        m_Touches.EndFrame();
        // 480 is the screen height used to flip y: a touch at 20 becomes a mouse y of 460.
        m_Emulation.Update(m_Touches.table, m_Touches.frame, 480.0f, *m_Input, m_Events);
        Frame();
        // Empties the queue, so each call returns the events of its own frame.
        return m_Events.TakeEvents();
    }
    bool Held(int button) const { return m_Input->GetKey(MouseButtonKey(button)); }
    // The mouse after this frame's input step, before its end.
    Vector2f Mouse() const { return m_Input->GetMousePosition(); }

    TouchScenario m_Touches;
    MouseEmulation m_Emulation;
    GUIEventQueue m_Events;
};

// A touch that begins and ends within one frame must still hold the button for that whole frame;
// the release follows in the next. The tap count of 2 comes back as the click count.
TEST_F(MouseEmulationTest, ATapPressesOnceThenReleasesTwiceTheSecondFarAway)
{
    m_Touches.Began(0, 10.0f, 20.0f, 0.0, 2);
    m_Touches.Ended(0);
    std::vector<InputEvent> events = TouchFrame();
    EXPECT_TRUE(Held(0));
    EXPECT_EQ(Vector2f(10.0f, 460.0f), Mouse());
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(InputEvent::kMouseDrag, events[0].type);
    EXPECT_EQ(InputEvent::kMouseDown, events[1].type);
    EXPECT_EQ(0, events[1].button);
    // The GUI measures y from the top.
    EXPECT_EQ(Vector2f(10.0f, 20.0f), events[1].mousePosition);
    EXPECT_EQ(1.0f, events[1].pressure);
    EXPECT_EQ(2, events[1].clickCount);
    EXPECT_EQ(1u, m_Events.GetHeldButtonMask());
    EndFrame();

    events = TouchFrame();
    EXPECT_FALSE(Held(0));
    EXPECT_TRUE(m_Input->GetKeyUp(MouseButtonKey(0)));
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(InputEvent::kMouseUp, events[0].type);
    // The touch is over by now, yet the first release still happens where the finger was.
    EXPECT_EQ(Vector2f(10.0f, 20.0f), events[0].mousePosition);
    EXPECT_EQ(InputEvent::kMouseUp, events[1].type);
    const float far = std::numeric_limits<float>::max();
    EXPECT_EQ(Vector2f(far, far), events[1].mousePosition);
    EXPECT_EQ(0u, m_Events.GetHeldButtonMask());
    EndFrame();

    EXPECT_TRUE(TouchFrame().empty());
}

TEST_F(MouseEmulationTest, TwoFingersAverageAndLiftingOneReleasesButtonOne)
{
    m_Touches.Began(0, 100.0f, 380.0f);
    m_Touches.Began(1, 300.0f, 380.0f);
    std::vector<InputEvent> events = TouchFrame();
    // The mean of the two fingers: (100 + 300) / 2 = 200, and y is 480 - 380 = 100.
    EXPECT_EQ(Vector2f(200.0f, 100.0f), Mouse());
    EXPECT_TRUE(Held(0));
    EXPECT_TRUE(Held(1));
    EXPECT_FALSE(Held(2));
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ(InputEvent::kMouseDrag, events[0].type);
    EXPECT_EQ(1, events[0].button);
    EXPECT_EQ(InputEvent::kMouseDown, events[1].type);
    EXPECT_EQ(InputEvent::kMouseDown, events[2].type);
    EXPECT_EQ(1, events[2].button);
    EndFrame();

    // The lifted finger is still seen, ended, in this frame.
    m_Touches.Ended(1);
    events = TouchFrame();
    EXPECT_TRUE(Held(0));
    EXPECT_FALSE(Held(1));
    // The ended touch still counts in the mean, so the mouse stays put while button 1 is released.
    EXPECT_EQ(Vector2f(200.0f, 100.0f), Mouse());
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(InputEvent::kMouseUp, events[0].type);
    EXPECT_EQ(1, events[0].button);
    EndFrame();

    events = TouchFrame();
    // With one finger left the mean falls back to it, a jump of -100 without any finger moving.
    EXPECT_EQ(Vector2f(100.0f, 100.0f), Mouse());
    EXPECT_EQ(Vector3f(-100.0f, 0.0f, 0.0f), m_Input->GetMouseDelta());
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(InputEvent::kMouseDrag, events[0].type);
    EXPECT_EQ(0, events[0].button);
    EXPECT_EQ(InputEvent::kMouseDrag, m_Events.GetLastEvent().type);
}

// A press is reported once; afterwards the button stays held with no further event and no new key
// down.
TEST_F(MouseEmulationTest, AStillFingerHoldsTheButtonWithoutMoveEvents)
{
    m_Touches.Began(0, 50.0f, 50.0f);
    TouchFrame();
    EndFrame();
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(TouchFrame().empty());
        EXPECT_TRUE(Held(0));
        EXPECT_FALSE(m_Input->GetKeyDown(MouseButtonKey(0)));
        EndFrame();
    }
}

// Four fingers hold buttons 0 to 2 in the input, but only 0 and 1 reach the GUI, so its mask is 1
// + 2 = 3.
TEST_F(MouseEmulationTest, ThreeFingersHoldThreeButtonsButOnlyTwoSendEvents)
{
    for (int finger = 0; finger < 4; ++finger)
        m_Touches.Began(finger, 10.0f * float(finger), 10.0f);
    std::vector<InputEvent> events = TouchFrame();
    for (int button = 0; button < 3; ++button)
        EXPECT_TRUE(Held(button)) << button;
    EXPECT_FALSE(Held(3));
    int downs = 0;
    for (const InputEvent& event : events)
        downs += event.type == InputEvent::kMouseDown ? 1 : 0;
    EXPECT_EQ(2, downs);
    EXPECT_EQ(3u, m_Events.GetHeldButtonMask());
}
} // namespace
