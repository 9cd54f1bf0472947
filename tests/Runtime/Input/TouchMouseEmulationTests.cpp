/*
 * Checks how the touches of each frame become mouse buttons, a mouse position and a mouse delta on
 * an input manager. TouchFrame feeds the touches before the input step, and the results are read
 * before EndFrame, after which a held button no longer counts as newly pressed. The emulation
 * carries state from one frame to the next, so the order of the frames in a test matters.
 */
#include "InputTestContext.h"

#include "Runtime/Input/TouchMouseEmulation.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class TouchMouseEmulationTest : public InputManagerTest
{
protected:
    // One host frame: the touches fed in, then the input step.
    void TouchFrame(const std::vector<Vector2f>& touches)
    {
        m_Emulation.Update(*m_Input, touches.data(), touches.size());
        Frame();
    }

    TouchMouseEmulation m_Emulation;
};

TEST_F(TouchMouseEmulationTest, MouseButtonsFollowTheNumberOfTouches)
{
    struct Step
    {
        int touches;
        bool held[3];
        bool down[3];
        bool up[3];
    };
    // The number of touches is the number of buttons held, up to three. From 1 to 3 touches,
    // buttons 1 and 2 go down while button 0 stays held; a fourth touch changes nothing; from 4 to
    // 2, button 2 goes up.
    const Step steps[] = {
        {1, {true, false, false}, {true, false, false}, {false, false, false}},
        {3, {true, true, true}, {false, true, true}, {false, false, false}},
        {4, {true, true, true}, {false, false, false}, {false, false, false}},
        {2, {true, true, false}, {false, false, false}, {false, false, true}},
        {0, {false, false, false}, {false, false, false}, {true, true, false}},
        {0, {false, false, false}, {false, false, false}, {false, false, false}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.touches);
        TouchFrame(std::vector<Vector2f>(step.touches, Vector2f(1.0f, 1.0f)));
        for (int button = 0; button < 3; ++button)
        {
            SCOPED_TRACE(button);
            EXPECT_EQ(step.held[button], m_Input->GetKey(MouseButtonKey(button)));
            EXPECT_EQ(step.down[button], m_Input->GetKeyDown(MouseButtonKey(button)));
            EXPECT_EQ(step.up[button], m_Input->GetKeyUp(MouseButtonKey(button)));
        }
        EndFrame();
    }
    EXPECT_FALSE(m_Input->GetKey(MouseButtonKey(3)));
}

TEST_F(TouchMouseEmulationTest, ButtonsAreReportedOnlyWhenTheyChange)
{
    // A press from elsewhere survives frames without touches.
    m_Input->SetKeyState(MouseButtonKey(0), true);
    TouchFrame({});
    EndFrame();
    TouchFrame({});
    EXPECT_TRUE(m_Input->GetKey(MouseButtonKey(0)));
    EXPECT_FALSE(m_Input->GetKeyUp(MouseButtonKey(0)));
}

TEST_F(TouchMouseEmulationTest, MouseFollowsTheAverageTouch)
{
    TouchFrame({Vector2f(10.0f, 20.0f), Vector2f(30.0f, 40.0f)});
    EXPECT_EQ(Vector2f(20.0f, 30.0f), m_Input->GetMousePosition());
    // There is no earlier touch to measure from, so the delta is 0 and not a jump to the touch.
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), m_Input->GetMouseDelta());
    EndFrame();

    // The 9 must not survive: the emulation replaces the whole delta, with z at 0.
    m_Input->SetMouseDelta(Vector3f(0.0f, 0.0f, 9.0f));
    TouchFrame({Vector2f(12.0f, 20.0f), Vector2f(34.0f, 46.0f)});
    EXPECT_EQ(Vector2f(23.0f, 33.0f), m_Input->GetMousePosition());
    EXPECT_EQ(Vector3f(3.0f, 3.0f, 0.0f), m_Input->GetMouseDelta());
    // No axis list is loaded, so this is one the manager starts with; it turns the delta of 3 into
    // 3 * 0.1.
    EXPECT_NEAR(0.3f, m_Input->GetAxis("Mouse X"), 1e-6f);
    EndFrame();

    // Without touches the mouse stays where it was and does not move.
    TouchFrame({});
    EXPECT_EQ(Vector2f(23.0f, 33.0f), m_Input->GetMousePosition());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), m_Input->GetMouseDelta());
    EndFrame();

    // The next touch moves it from the last frame that had touches.
    TouchFrame({Vector2f(3.0f, 3.0f)});
    EXPECT_EQ(Vector2f(3.0f, 3.0f), m_Input->GetMousePosition());
    // From (23, 33) to (3, 3), across the frame without touches.
    EXPECT_EQ(Vector3f(-20.0f, -30.0f, 0.0f), m_Input->GetMouseDelta());
}
} // namespace
