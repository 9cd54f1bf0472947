#include "Platform/uikit/ScriptedInput.h"

#include "InputTestContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// A real input manager fed by a scripted file, frame by frame as the host
// and the player loop run it: the feed, the time step, the input step, the
// checks of the frame, the end of the frame.
class ScriptedInputTest : public InputManagerTest
{
protected:
    void Play(const std::string& script)
    {
        ScriptedInputFile file;
        file.Parse(script, "test.txt");
        m_Feed.reset(new ScriptedInput(std::move(file)));
        m_Frame = 0;
    }
    // Runs the next frame up to the point scripts would read input.
    void BeginFrame()
    {
        m_Feed->ApplyFrame(m_Frame, *m_Input);
        Frame(0.1);
    }
    void FinishFrame()
    {
        EndFrame();
        ++m_Frame;
    }

    std::unique_ptr<ScriptedInput> m_Feed;
    int m_Frame = 0;
};

TEST_F(ScriptedInputTest, KeyPressedAndReleasedTwoFramesLater)
{
    Play("frame 1\n"
         "key down space\n"
         "frame 3\n"
         "key up space\n");
    struct Expected
    {
        bool down, held, up;
    };
    const Expected frames[] = {
        {false, false, false}, // 0
        {true, true, false},   // 1: pressed
        {false, true, false},  // 2: held
        {false, false, true},  // 3: released
        {false, false, false}, // 4
    };
    const int space = StringToKey("space");
    for (const Expected& expected : frames)
    {
        SCOPED_TRACE(m_Frame);
        BeginFrame();
        EXPECT_EQ(expected.down, m_Input->GetKeyDown(space));
        EXPECT_EQ(expected.held, m_Input->GetKey(space));
        EXPECT_EQ(expected.up, m_Input->GetKeyUp(space));
        EXPECT_EQ(expected.down, m_Input->GetButtonDown("Jump"));
        FinishFrame();
    }
}

TEST_F(ScriptedInputTest, TouchesDriveTheMouseThroughTheEmulation)
{
    Play("frame 0\n"
         "touch 4 began 100 100\n"
         "frame 1\n"
         "touch 9 began 200 300\n"
         "frame 2\n"
         "touch 4 moved 110 100\n"
         "frame 3\n"
         "touch 9 ended\n"
         "frame 4\n"
         "touch 4 ended\n"
         "touch 5 began 0 0\n"
         "touch 5 ended\n");
    const int mouse0 = MouseButtonKey(0);
    const int mouse1 = MouseButtonKey(1);

    BeginFrame();
    EXPECT_TRUE(m_Input->GetKeyDown(mouse0));
    EXPECT_TRUE(m_Input->GetButtonDown("Fire1"));
    EXPECT_FALSE(m_Input->GetKey(mouse1));
    EXPECT_EQ(Vector2f(100.0f, 100.0f), m_Input->GetMousePosition());
    FinishFrame();

    BeginFrame();
    EXPECT_FALSE(m_Input->GetKeyDown(mouse0));
    EXPECT_TRUE(m_Input->GetKeyDown(mouse1));
    EXPECT_EQ(Vector2f(150.0f, 200.0f), m_Input->GetMousePosition());
    EXPECT_EQ(Vector3f(50.0f, 100.0f, 0.0f), m_Input->GetMouseDelta());
    FinishFrame();

    BeginFrame(); // a touch that does not move still counts in the average
    EXPECT_EQ(Vector2f(155.0f, 200.0f), m_Input->GetMousePosition());
    EXPECT_NEAR(0.5f, m_Input->GetAxis("Mouse X"), 1e-6f);
    FinishFrame();

    BeginFrame();
    EXPECT_TRUE(m_Input->GetKeyUp(mouse1));
    EXPECT_TRUE(m_Input->GetKey(mouse0));
    EXPECT_EQ(Vector2f(110.0f, 100.0f), m_Input->GetMousePosition());
    FinishFrame();

    // The last finger lifts; a tap begun and ended within the frame is never down.
    BeginFrame();
    EXPECT_TRUE(m_Input->GetKeyUp(mouse0));
    EXPECT_FALSE(m_Input->GetKey(mouse0));
    EXPECT_FALSE(m_Input->GetKeyDown(mouse0));
    EXPECT_EQ(Vector2f(110.0f, 100.0f), m_Input->GetMousePosition());
    FinishFrame();
}

TEST_F(ScriptedInputTest, MouseLinesMoveTheMouseWhenNoTouchIsDown)
{
    Play("frame 0\n"
         "mouse move 10 20\n"
         "mouse move 15 18\n"
         "frame 1\n"
         "mouse wheel 2\n"
         "mouse wheel 0.5\n"
         "frame 2\n"
         "touch 0 began 50 50\n"
         "mouse move 0 0\n");
    BeginFrame();
    EXPECT_EQ(Vector2f(15.0f, 18.0f), m_Input->GetMousePosition());
    EXPECT_EQ(Vector3f(15.0f, 18.0f, 0.0f), m_Input->GetMouseDelta());
    FinishFrame();

    BeginFrame();
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 2.5f), m_Input->GetMouseDelta());
    EXPECT_NEAR(0.25f, m_Input->GetAxis("Mouse ScrollWheel"), 1e-6f);
    EXPECT_EQ(Vector2f(15.0f, 18.0f), m_Input->GetMousePosition());
    FinishFrame();

    // The touch decides; the first touch of a run has nothing to move from.
    BeginFrame();
    EXPECT_EQ(Vector2f(50.0f, 50.0f), m_Input->GetMousePosition());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), m_Input->GetMouseDelta());
    FinishFrame();
}
} // namespace
