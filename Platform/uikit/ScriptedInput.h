#pragma once
// The host's scripted input feed: plays a scripted input file one frame at a
// time. Before a frame it posts the frame's system events to the main run
// loop in file order: the life cycle, the device turning, touches (to the
// touch view's handlers, as UIKit delivers them), motion samples (to the
// motion sink), location fixes and headings (to the location sink) and what
// the user does on the system keyboard (to its first responder). During the frame's input step it applies keys and the mouse
// to the input manager. Main thread only.

#include "Platform/uikit/ScriptedInputFile.h"
#include "Platform/uikit/UITouch.h"

#include <deque>
#include <map>

class InputManager;
class UIView;

// Where motion samples go; an empty entry drops them.
struct ScriptedMotionSink
{
    // [Units: g, seconds]
    void (*accelerate)(float x, float y, float z, double timestamp) = nullptr;
    // [Units: radians per second]
    void (*rotate)(float x, float y, float z) = nullptr;
    // part: a ScriptedInputEvent::MotionPart; w only for the attitude.
    void (*motion)(int part, float x, float y, float z, float w) = nullptr;
};

// Where the location manager's fixes, headings and failures go; an empty
// entry drops them.
struct ScriptedLocationSink
{
    // [Units: degrees, metres; seconds since 1970]
    void (*locate)(double latitude, double longitude, double altitude, double horizontalAccuracy,
                   double verticalAccuracy, double timestamp) = nullptr;
    // The magnetometer's raw field and, when known, the declination in
    // degrees; false when no heading can be made of the sample (the line is
    // then warned about). [Units: seconds since 1970]
    bool (*head)(double x, double y, double z, bool hasDeclination, double declination, double timestamp) = nullptr;
    void (*fail)() = nullptr;
};

// Runs the file's `call` lines; without one they are dropped. The host
// gives the operation table (PlatformDependent/iPhonePlayer/ServiceCalls.h).
struct ScriptedCallSink
{
    void (*run)(const ScriptedCall& call) = nullptr;
};

// Where the simulated GameKit's lines go (Platform/gamekit); without one
// they are dropped.
struct ScriptedGameKitSink
{
    // hasText false clears the operation's scripted failure.
    void (*setError)(const std::string& operation, bool hasText, const std::string& text) = nullptr;
    void (*finish)() = nullptr;
};

// Where the simulated iAd's lines go (Platform/iad); without one they are
// dropped.
struct ScriptedAdSink
{
    void (*serve)(const ScriptedAdLine& line) = nullptr;
};

// Where the user's lines on the simulated system screens go (the native
// kit's alert, picker, composer and store page); without one they are
// dropped. line: the line's number, for the warnings of a line served
// while no such screen is up.
struct ScriptedScreenSink
{
    void (*serve)(const ScriptedScreenLine& screen, int line) = nullptr;
};

class ScriptedInput
{
public:
    explicit ScriptedInput(ScriptedInputFile file);
    ~ScriptedInput();
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    // The view touches are delivered to (the GL view), unless a view in
    // front of it in its window takes them (UIView::HitTest); without one
    // they are dropped. A touch stays with the view it began on.
    void SetTouchView(UIView* view) { m_TouchView = view; }
    void SetMotionSink(const ScriptedMotionSink& sink) { m_MotionSink = sink; }
    void SetLocationSink(const ScriptedLocationSink& sink) { m_LocationSink = sink; }
    void SetCallSink(const ScriptedCallSink& sink) { m_CallSink = sink; }
    void SetGameKitSink(const ScriptedGameKitSink& sink) { m_GameKitSink = sink; }
    void SetAdSink(const ScriptedAdSink& sink) { m_AdSink = sink; }
    void SetScreenSink(const ScriptedScreenSink& sink) { m_ScreenSink = sink; }

    // Once per frame, before the input step: the frame's keys through
    // SetKeyState and mouse lines as moves, in file order. Frames count from
    // 0, the first frame the host runs; call them in order.
    void ApplyFrame(int frame, InputManager& input);

    // The frame's system events, touches and samples, posted to the main run
    // loop in file order. False when the frame has none. The feed must live
    // until the run loop has served them.
    bool PostSystemEvents(int frame);

private:
    struct Delivery;
    static void Deliver(void* delivery);
    void DeliverTouch(const ScriptedInputEvent& event);
    void DeliverSample(const ScriptedInputEvent& event);
    void DeliverLocation(const ScriptedInputEvent& event);
    static void DeliverKeyboard(const ScriptedInputEvent& event);
    static void DeliverPush(const ScriptedInputEvent& event);
    UIView* TouchedView(const CGPoint& location) const;

    ScriptedInputFile m_File;
    UIView* m_TouchView = nullptr;
    ScriptedMotionSink m_MotionSink;
    ScriptedLocationSink m_LocationSink;
    ScriptedCallSink m_CallSink;
    ScriptedGameKitSink m_GameKitSink;
    ScriptedAdSink m_AdSink;
    ScriptedScreenSink m_ScreenSink;
    // Touch objects keep their addresses for the feed's life, so a lost
    // touch is never mistaken for a new one.
    std::deque<UITouch> m_TouchObjects;
    // The touches the system lists, by touch ID.
    std::map<int, UITouch*> m_TouchesDown;
};
