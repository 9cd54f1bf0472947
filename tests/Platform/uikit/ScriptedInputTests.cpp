/*
 * Plays scripts through ScriptedInput and checks what comes out at the far end. Events take two
 * ways: ApplyFrame hands keys and mouse straight to the input manager, while PostSystemEvents
 * queues touches, motion and location events on the main run loop, from which they reach a view or
 * a sink once the loop is served. The key and mouse tests therefore step through frames with
 * BeginFrame and FinishFrame, and the others post a frame and then drain the loop. View and sinks
 * must be set before their events are served.
 */
#include "Platform/uikit/ScriptedInput.h"

#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/UIView.h"

#include "InputTestContext.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// A real input manager fed by a scripted file, frame by frame as the host
// and the player loop run it: the feed, the time step, the input step, the
// checks of the frame, the end of the frame.
class ScriptedInputTest : public InputManagerTest
{
protected:
    // Replaces the feed and starts again at frame 0. It has to come first in a test, since m_Feed
    // is null until then and BeginFrame uses it unchecked.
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
        // The feed goes before the input step, so that a key of frame 1 already reads as pressed
        // in frame 1 and not one frame later.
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
        // The "Jump" button is expected to follow the space key, which shows that scripted keys
        // reach the named buttons too.
        EXPECT_EQ(expected.down, m_Input->GetButtonDown("Jump"));
        FinishFrame();
    }
}

// What a view's touch handlers were given, copied as they ran.
class RecordingView : public UIView
{
public:
    struct Call
    {
        std::string handler;
        // A copy, because the sender updates one UITouch through the whole life of a touch: in the
        // test below the same object is first at x 100 and then at 110.
        UITouch touch;
        // Kept to compare identity between calls; the state at the time of the call is in the copy
        // above.
        const UITouch* object;
        std::vector<const UITouch*> all;
    };
    RecordingView() : UIView(CGRectMake(0.0f, 0.0f, 320.0f, 480.0f)) {}
    void TouchesBegan(const UITouchSet& t, const UIEvent& e) override { Record("began", t, e); }
    void TouchesMoved(const UITouchSet& t, const UIEvent& e) override { Record("moved", t, e); }
    void TouchesEnded(const UITouchSet& t, const UIEvent& e) override { Record("ended", t, e); }
    void TouchesCancelled(const UITouchSet& t, const UIEvent& e) override { Record("cancelled", t, e); }

    std::vector<Call> calls;

private:
    void Record(const char* handler, const UITouchSet& touches, const UIEvent& event)
    {
        // Each handler call is expected to bring one touch. If not, the assertion leaves this
        // function and the call is not recorded, so the count checked in the test is wrong as
        // well.
        ASSERT_EQ(1u, touches.size());
        calls.push_back(Call{handler, *touches[0], touches[0],
                             std::vector<const UITouch*>(event.allTouches.begin(), event.allTouches.end())});
    }
};

// Drains the main run loop. Each pass returns after one served source, so it goes on until a pass
// has nothing to serve, which costs a wait of about a millisecond.
void ServeRunLoop()
{
    while (GetMainRunLoop().RunInMode(0.001, true) == RunLoop::kRunHandledSource)
    {
    }
}

TEST_F(ScriptedInputTest, TouchesReachTheViewThroughTheRunLoopAsUIKitSendsThem)
{
    Play("frame 0\n"
         "touch 4 began 100 120 taps 2\n"
         "touch 9 began 200 300\n"
         "frame 1\n"
         "touch 4 moved 110 100\n"
         "touch 9 lost\n"
         "touch 4 cancelled\n"
         "frame 2\n"
         "touch 5 began 0 0\n"
         "touch 5 ended\n");
    RecordingView view;
    m_Feed->SetTouchView(&view);

    EXPECT_TRUE(m_Feed->PostSystemEvents(0));
    // Posting just queues the touches; the view hears of them when the loop is served.
    EXPECT_TRUE(view.calls.empty());
    ServeRunLoop();
    ASSERT_EQ(2u, view.calls.size());
    EXPECT_EQ("began", view.calls[0].handler);
    EXPECT_EQ(2, view.calls[0].touch.tapCount);
    EXPECT_EQ(100.0f, view.calls[0].touch.location.x);
    EXPECT_EQ(120.0f, view.calls[0].touch.location.y);
    EXPECT_EQ(&view, view.calls[0].touch.view);
    // The event lists the touches that are down when it is sent, not when the frame ends: one at
    // the first began, two at the second, although both were posted together.
    EXPECT_EQ(1u, view.calls[0].all.size());
    EXPECT_EQ(1, view.calls[1].touch.tapCount);
    EXPECT_EQ(2u, view.calls[1].all.size());
    // Taken out before the calls are cleared, to check later that a touch keeps its object and
    // that a new touch gets another.
    const UITouch* four = view.calls[0].object;
    const UITouch* nine = view.calls[1].object;

    view.calls.clear();
    m_Feed->PostSystemEvents(1);
    ServeRunLoop();
    ASSERT_EQ(2u, view.calls.size());
    EXPECT_EQ("moved", view.calls[0].handler);
    EXPECT_EQ(four, view.calls[0].object);
    EXPECT_EQ(110.0f, view.calls[0].touch.location.x);
    // The previous location is where the touch was at its last event, here its start at 100, 120.
    EXPECT_EQ(100.0f, view.calls[0].touch.previousLocation.x);
    EXPECT_EQ(120.0f, view.calls[0].touch.previousLocation.y);
    EXPECT_EQ(2u, view.calls[0].all.size());
    // The lost touch sends nothing and is gone from the event's touches.
    EXPECT_EQ("cancelled", view.calls[1].handler);
    EXPECT_EQ(kUITouchPhaseCancelled, view.calls[1].touch.phase);
    EXPECT_EQ(std::vector<const UITouch*>{four}, view.calls[1].all);

    view.calls.clear();
    m_Feed->PostSystemEvents(2);
    ServeRunLoop();
    ASSERT_EQ(2u, view.calls.size());
    EXPECT_EQ("began", view.calls[0].handler);
    EXPECT_EQ("ended", view.calls[1].handler);
    // Beginning and ending in one frame still gives two calls, both with the same object. That
    // object is neither of the two used by the earlier, finished touches.
    EXPECT_EQ(view.calls[0].object, view.calls[1].object);
    EXPECT_NE(four, view.calls[0].object);
    EXPECT_NE(nine, view.calls[0].object);
    // Equal times are allowed, as both events may be sent within one tick of the clock.
    EXPECT_GE(view.calls[1].touch.timestamp, view.calls[0].touch.timestamp);
    // The script has no frame 3, so nothing was posted and the result says so.
    EXPECT_FALSE(m_Feed->PostSystemEvents(3));
}

struct RecordedSamples
{
    std::vector<std::vector<double>> samples;
};
// The sink callbacks below capture nothing and report through this global, which each test clears
// before it posts. The first number of a sample names the callback: in the motion test 0 is
// accelerate, 1 rotate and 2 motion; in the location test 0 is a fix, 1 a heading and 2 a failure.
RecordedSamples g_Samples;

TEST_F(ScriptedInputTest, MotionSamplesGoToTheSinkInFileOrder)
{
    Play("frame 0\n"
         "accel 0.5 -1 0 at 2.5\n"
         "gyro 1 2 3\n"
         "motion attitude 0 0.6 0 0.8\n"
         "motion gravity 0 -1 0\n"
         "motion user 0.1 0 0\n"
         "motion rotation 0.2 0 0\n"
         "accel 0 0 -1\n");
    g_Samples.samples.clear();
    ScriptedMotionSink sink;
    sink.accelerate = [](float x, float y, float z, double t) {
        g_Samples.samples.push_back({0, x, y, z, t});
    };
    sink.rotate = [](float x, float y, float z) { g_Samples.samples.push_back({1, x, y, z}); };
    sink.motion = [](int part, float x, float y, float z, float w) {
        g_Samples.samples.push_back({2, double(part), x, y, z, w});
    };
    m_Feed->SetMotionSink(sink);
    EXPECT_TRUE(m_Feed->PostSystemEvents(0));
    ServeRunLoop();
    ASSERT_EQ(7u, g_Samples.samples.size());
    EXPECT_EQ((std::vector<double>{0, 0.5, -1, 0, 2.5}), g_Samples.samples[0]);
    EXPECT_EQ((std::vector<double>{1, 1, 2, 3}), g_Samples.samples[1]);
    // Written as 0.6f and 0.8f because the sink receives floats: widened to double they differ
    // slightly from 0.6 and 0.8, and the comparison is exact.
    EXPECT_EQ((std::vector<double>{2, ScriptedInputEvent::kAttitude, 0, 0.6f, 0, 0.8f}), g_Samples.samples[2]);
    EXPECT_EQ(ScriptedInputEvent::kGravity, g_Samples.samples[3][1]);
    EXPECT_EQ(ScriptedInputEvent::kUserAcceleration, g_Samples.samples[4][1]);
    EXPECT_EQ(ScriptedInputEvent::kRotation, g_Samples.samples[5][1]);
    // Without a time the sample takes the clock's.
    EXPECT_GT(g_Samples.samples[6][4], 0.0);
}

TEST_F(ScriptedInputTest, LocationEventsReachTheLocationSinkInFileOrder)
{
    Play("frame 0\n"
         "heading 1 2 3 declination -4.5 at 5.5\n"
         "location 1.5 2.5 3 4 5\n"
         "location fail\n"
         "heading 0 0 7\n");
    g_Samples.samples.clear();
    ScriptedLocationSink sink;
    sink.locate = [](double lat, double lon, double alt, double h, double v, double t) {
        g_Samples.samples.push_back({0, lat, lon, alt, h, v, t});
    };
    sink.head = [](double x, double y, double z, bool hasDeclination, double declination, double t) {
        // The sample is recorded before the result is worked out, so a refused heading is still
        // counted among the four.
        g_Samples.samples.push_back({1, x, y, z, double(hasDeclination), declination, t});
        // The sink cannot make a heading of a field along z.
        return x != 0.0 || y != 0.0;
    };
    sink.fail = [] { g_Samples.samples.push_back({2}); };
    m_Feed->SetLocationSink(sink);
    LogCapture log;
    EXPECT_TRUE(m_Feed->PostSystemEvents(0));
    ServeRunLoop();
    ASSERT_EQ(4u, g_Samples.samples.size());
    EXPECT_EQ((std::vector<double>{1, 1, 2, 3, 1, -4.5, 5.5}), g_Samples.samples[0]);
    EXPECT_EQ(1.5, g_Samples.samples[1][1]);
    // Without a time the fix takes the wall clock's, in seconds since 1970.
    EXPECT_GT(g_Samples.samples[1][6], 1.6e9);
    EXPECT_EQ((std::vector<double>{2}), g_Samples.samples[2]);
    // Element 4 is the hasDeclination flag, after the tag and the three parts of the field.
    EXPECT_EQ(0.0, g_Samples.samples[3][4]) << "no declination";
    EXPECT_EQ(1u, log.Count());
    EXPECT_TRUE(log.Contains("Scripted input line 5: heading ignored"));
}

TEST_F(ScriptedInputTest, MouseLinesMoveTheMouse)
{
    Play("frame 0\n"
         "mouse move 10 20\n"
         "mouse move 15 18\n"
         "frame 1\n"
         "mouse wheel 2\n"
         "mouse wheel 0.5\n"
         "frame 2\n"
         "mouse move 0 0\n");
    BeginFrame();
    EXPECT_EQ(Vector2f(15.0f, 18.0f), m_Input->GetMousePosition());
    // Two moves within a frame make one delta, from the start at 0, 0 to the last position.
    EXPECT_EQ(Vector3f(15.0f, 18.0f, 0.0f), m_Input->GetMouseDelta());
    FinishFrame();

    BeginFrame();
    // Wheel lines of one frame add up, 2 + 0.5 = 2.5, and the sum is given in z.
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 2.5f), m_Input->GetMouseDelta());
    // The axis gives a tenth of the wheel's 2.5, compared with a tolerance because it is worked
    // out in floats.
    EXPECT_NEAR(0.25f, m_Input->GetAxis("Mouse ScrollWheel"), 1e-6f);
    EXPECT_EQ(Vector2f(15.0f, 18.0f), m_Input->GetMousePosition());
    FinishFrame();

    BeginFrame();
    EXPECT_EQ(Vector2f(0.0f, 0.0f), m_Input->GetMousePosition());
    // A move to 0, 0 is a real position like the others, so the delta is the full way back from
    // 15, 18.
    EXPECT_EQ(Vector3f(-15.0f, -18.0f, 0.0f), m_Input->GetMouseDelta());
    FinishFrame();
}
} // namespace
