/*
 * Plays the events of a parsed script into the application, frame by frame. ApplyFrame writes key
 * and mouse events straight into the InputManager; PostSystemEvents passes on the system's events,
 * most kinds as a Delivery queued on the main run loop. Deliver later unpacks each one and routes
 * it to a view, the keyboard, the push service or a sink, and an event whose sink function is null
 * is dropped silently. Touches keep state between events in m_TouchesDown, through which a move or
 * an end finds the touch that its began created.
 */
#include "Platform/uikit/ScriptedInput.h"

#include "Platform/uikit/SystemScreenDrawing.h"
#include "Platform/uikit/SystemScreenTouches.h"

#include "Platform/posix/SystemInfo.h"
#include "Platform/uikit/Application.h"
#include "Platform/uikit/PushService.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/UIDevice.h"
#include "Platform/uikit/UIKeyboard.h"
#include "Platform/uikit/UIView.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace
{
double GetTimeSince1970()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
} // namespace

// One queued event with the object that posted it. The event is a copy, but feed is a plain
// pointer, so the ScriptedInput has to outlive the deliveries it has posted.
struct ScriptedInput::Delivery
{
    ScriptedInput* feed;
    ScriptedInputEvent event;
};

ScriptedInput::ScriptedInput(ScriptedInputFile file) : m_File(std::move(file))
{
}

ScriptedInput::~ScriptedInput()
{
}

void ScriptedInput::ApplyFrame(int frame, InputManager& input)
{
    for (const ScriptedInputEvent& event : m_File.GetFrameEvents(frame))
    {
        switch (event.kind)
        {
        case ScriptedInputEvent::kKeyDown:
        case ScriptedInputEvent::kKeyUp:
            input.SetKeyState(event.key, event.kind == ScriptedInputEvent::kKeyDown);
            break;
        case ScriptedInputEvent::kMouseMove:
        {
            // The delta must be worked out before SetMousePosition, as it is measured from the old
            // position. It is added to what the frame has gathered so far: from (10,10), moves to
            // (15,12) and then (20,12) leave a delta of (10,2).
            const Vector2f& from = input.GetMousePosition();
            Vector3f delta = input.GetMouseDelta();
            delta.x += event.x - from.x;
            delta.y += event.y - from.y;
            input.SetMouseDelta(delta);
            input.SetMousePosition(Vector2f(event.x, event.y));
            break;
        }
        case ScriptedInputEvent::kMouseWheel:
        {
            Vector3f delta = input.GetMouseDelta();
            // The wheel shares the mouse delta, using its z, and the event carries the amount in
            // x. Reading the delta first keeps the x and y of moves made in the same frame.
            delta.z += event.x;
            input.SetMouseDelta(delta);
            break;
        }
        default:
            break;
        }
    }
}

// The run loop's callback for what PostSystemEvents queued. The range tests below rest on the
// order of the Kind enum: a kind inserted between two ends of a range is routed with that range,
// and a kind that no test takes is treated as a touch.
void ScriptedInput::Deliver(void* userData)
{
    // Takes over the Delivery allocated when the event was posted and frees it on return, so each
    // one can be delivered just once.
    std::unique_ptr<Delivery> delivery(static_cast<Delivery*>(userData));
    const ScriptedInputEvent& event = delivery->event;
    if (event.kind == ScriptedInputEvent::kAcceleration || event.kind == ScriptedInputEvent::kGyro ||
        event.kind == ScriptedInputEvent::kMotion)
        delivery->feed->DeliverSample(event);
    else if (event.kind >= ScriptedInputEvent::kLocation && event.kind <= ScriptedInputEvent::kLocationFailure)
        delivery->feed->DeliverLocation(event);
    else if (event.kind >= ScriptedInputEvent::kKeyboardText && event.kind <= ScriptedInputEvent::kKeyboardOffScreen)
        DeliverKeyboard(event);
    else if (event.kind == ScriptedInputEvent::kCall)
    {
        if (delivery->feed->m_CallSink.run != nullptr)
            delivery->feed->m_CallSink.run(event.call);
    }
    else if (event.kind == ScriptedInputEvent::kGameKitError)
    {
        if (delivery->feed->m_GameKitSink.setError != nullptr)
            delivery->feed->m_GameKitSink.setError(event.operation, event.hasText, event.text);
    }
    else if (event.kind == ScriptedInputEvent::kGameKitFinish)
    {
        if (delivery->feed->m_GameKitSink.finish != nullptr)
            delivery->feed->m_GameKitSink.finish();
    }
    else if (event.kind == ScriptedInputEvent::kAd)
    {
        if (delivery->feed->m_AdSink.serve != nullptr)
            delivery->feed->m_AdSink.serve(event.ad);
    }
    else if (event.kind >= ScriptedInputEvent::kPushToken && event.kind <= ScriptedInputEvent::kPushPayload)
        DeliverPush(event);
    else if (event.kind == ScriptedInputEvent::kScreen)
    {
        if (delivery->feed->m_ScreenSink.serve != nullptr)
            delivery->feed->m_ScreenSink.serve(event.screen, event.line);
    }
    else
        delivery->feed->DeliverTouch(event);
}

void ScriptedInput::DeliverPush(const ScriptedInputEvent& event)
{
    // Stays true for a payload, which answers no registration; a payload that cannot be read has
    // its own message and does not reach the warning at the end.
    bool answered = true;
    if (event.kind == ScriptedInputEvent::kPushToken)
        answered = AnswerPushRegistration(event.data);
    else if (event.kind == ScriptedInputEvent::kPushError)
    {
        NSError error;
        error.domain = kPushServiceErrorDomain;
        error.code = 3000;
        if (event.hasText)
            error.localizedDescription = event.text;
        answered = FailPushRegistration(error);
    }
    else
    {
        // Parsed only now, at delivery, so a malformed payload is reported when its turn comes and
        // the script goes on after it.
        PropertyListValue payload;
        std::string reason;
        if (ReadPushPayload(event.text, &payload, &reason))
            ReceivePushPayload(payload);
        else
            ErrorString(FormatString("Scripted input line %d: push payload dropped: %s", event.line, reason.c_str()));
    }
    // The file cannot know whether a script will have registered by then.
    if (!answered)
        WarningString(FormatString("Scripted input line %d: push %s ignored: no registration is pending", event.line,
                                   event.kind == ScriptedInputEvent::kPushToken ? "token" : "error"));
}

// Updates the touch's record, builds the event from all touches down, and then calls the view the
// touch began on. The bookkeeping is finished before the view is called.
void ScriptedInput::DeliverTouch(const ScriptedInputEvent& event)
{
    if (event.kind == ScriptedInputEvent::kTouchLost)
    {
        // A lost touch is forgotten without telling its view. Later moves or ends with this ID
        // find no entry and are ignored, until a new began uses the ID again.
        m_TouchesDown.erase(event.touchID);
        return;
    }
    const double now = GetTimeSinceStartup();
    UITouch* touch;
    if (event.kind == ScriptedInputEvent::kTouchBegan)
    {
        // The address of the new element is kept in m_TouchesDown and handed to views, so
        // m_TouchObjects must be a container that does not move its elements when it grows.
        m_TouchObjects.emplace_back();
        touch = &m_TouchObjects.back();
        touch->location = CGPoint{event.x, event.y};
        touch->previousLocation = touch->location;
        touch->tapCount = event.taps;
        touch->phase = kUITouchPhaseBegan;
        m_TouchesDown[event.touchID] = touch;
    }
    else
    {
        auto down = m_TouchesDown.find(event.touchID);
        if (down == m_TouchesDown.end())
            return;
        touch = down->second;
        // Saved before the location changes: a move from (10,10) to (15,10) reports (10,10) as the
        // previous one. An ended or cancelled touch keeps its last location, so the two become
        // equal.
        touch->previousLocation = touch->location;
        if (event.kind == ScriptedInputEvent::kTouchMoved)
            touch->location = CGPoint{event.x, event.y};
        touch->phase = event.kind == ScriptedInputEvent::kTouchMoved   ? kUITouchPhaseMoved
                       : event.kind == ScriptedInputEvent::kTouchEnded ? kUITouchPhaseEnded
                                                                       : kUITouchPhaseCancelled;
    }
    touch->timestamp = now;
    // The view is chosen once, from the starting point, and kept for the rest of the touch, so a
    // drag that leaves the view still reports to it.
    if (event.kind == ScriptedInputEvent::kTouchBegan)
        touch->view = TouchedView(touch->location);

    UIEvent uiEvent;
    for (const auto& down : m_TouchesDown)
        uiEvent.allTouches.push_back(down.second);
    const UITouchSet changed{touch};
    // An ended or cancelled touch is still among the event's touches.
    if (touch->phase == kUITouchPhaseEnded || touch->phase == kUITouchPhaseCancelled)
        m_TouchesDown.erase(event.touchID);
    // A touch that began with no view to hit is still tracked and removed like the others; it just
    // has nobody to tell.
    UIView* view = touch->view;
    if (view == nullptr)
        return;
    switch (touch->phase)
    {
    case kUITouchPhaseBegan:
        view->TouchesBegan(changed, uiEvent);
        break;
    case kUITouchPhaseMoved:
        view->TouchesMoved(changed, uiEvent);
        break;
    case kUITouchPhaseEnded:
        view->TouchesEnded(changed, uiEvent);
        break;
    default:
        view->TouchesCancelled(changed, uiEvent);
        break;
    }
}

// Picks the receiver in order: a system screen at the point, then the deepest match of a hit test
// from the top of the view tree, and last the touch view itself when the test finds nothing. Null
// only when no touch view is set.
UIView* ScriptedInput::TouchedView(const CGPoint& location) const
{
    if (m_TouchView == nullptr)
        return nullptr;
    // The system's screens lie in front of every view of the application.
    if (UIView* screen = SystemScreenTouchView(location, SystemScreenArea(m_TouchView)))
        return screen;
    // Touch positions are the GL view's points, which fill its window.
    UIView* window = m_TouchView;
    // Climbs to the topmost view, so that views lying beside or over the touch view can be hit as
    // well as its own children.
    while (window->GetSuperview() != nullptr)
        window = window->GetSuperview();
    UIView* hit = window->HitTest(location);
    return hit != nullptr ? hit : m_TouchView;
}

void ScriptedInput::DeliverSample(const ScriptedInputEvent& event)
{
    if (event.kind == ScriptedInputEvent::kAcceleration)
    {
        // A sample without its own time gets the time since startup, the clock that touches are
        // stamped with too; locations use the time since 1970 instead.
        if (m_MotionSink.accelerate != nullptr)
            m_MotionSink.accelerate(event.x, event.y, event.z, event.hasTime ? event.time : GetTimeSinceStartup());
    }
    else if (event.kind == ScriptedInputEvent::kGyro)
    {
        if (m_MotionSink.rotate != nullptr)
            m_MotionSink.rotate(event.x, event.y, event.z);
    }
    else if (m_MotionSink.motion != nullptr)
    {
        m_MotionSink.motion(event.motionPart, event.x, event.y, event.z, event.w);
    }
}

// Hands a fix, a heading or a failure to the location sink. The meaning of the numbers in fix
// depends on the kind: a location uses the first five, a heading the first four.
void ScriptedInput::DeliverLocation(const ScriptedInputEvent& event)
{
    const double* fix = event.fix;
    const double timestamp = event.hasTime ? event.time : GetTimeSince1970();
    if (event.kind == ScriptedInputEvent::kLocation && m_LocationSink.locate != nullptr)
        m_LocationSink.locate(fix[0], fix[1], fix[2], fix[3], fix[4], timestamp);
    else if (event.kind == ScriptedInputEvent::kHeading && m_LocationSink.head != nullptr)
    {
        // fix[3] goes along in either case, and hasDeclination tells the sink whether the script
        // gave it. A false answer means the heading could not be used, which is worth a warning
        // because the script goes on regardless.
        if (!m_LocationSink.head(fix[0], fix[1], fix[2], event.hasDeclination, fix[3], timestamp))
            WarningString(FormatString("Scripted input line %d: heading ignored: no gravity in the accelerometer's "
                                       "current sample, or no horizontal part in the field",
                                       event.line));
    }
    else if (event.kind == ScriptedInputEvent::kLocationFailure && m_LocationSink.fail != nullptr)
        m_LocationSink.fail();
}

// Each case sets done to whether the action found something to act on, and what to the word used
// in the warning.
void ScriptedInput::DeliverKeyboard(const ScriptedInputEvent& event)
{
    UIKeyboard& keyboard = UIKeyboard::SystemKeyboard();
    bool done;
    const char* what;
    switch (event.kind)
    {
    case ScriptedInputEvent::kKeyboardText:
        done = keyboard.TypeText(event.text);
        what = "text";
        break;
    case ScriptedInputEvent::kKeyboardReturn:
        done = keyboard.PressReturn();
        what = "return";
        break;
    case ScriptedInputEvent::kKeyboardDone:
        // The Done button belongs to a toolbar and not to the keyboard, which is why its failure
        // has a reason of its own in the warning below.
        done = UIToolbar::TapVisibleDoneItem();
        what = "done";
        break;
    default:
        done = keyboard.MoveOffScreen();
        what = "off-screen";
        break;
    }
    // The file cannot know whether a keyboard will be up when its line comes.
    if (!done)
        WarningString(FormatString("Scripted input line %d: keyboard %s ignored: %s", event.line, what,
                                   event.kind == ScriptedInputEvent::kKeyboardDone ? "no Done button on screen"
                                                                                  : "no keyboard is up"));
}

namespace
{
// Touches, samples, location, keyboard and screen events and calls, which reach their
// receivers through the run loop.
bool IsDelivered(ScriptedInputEvent::Kind kind)
{
    // Two ranges of the Kind enum, both ends included. A new kind that Deliver handles must fall
    // inside one of them, or PostSystemEvents will skip it.
    return (kind >= ScriptedInputEvent::kTouchBegan && kind <= ScriptedInputEvent::kTouchLost) ||
           (kind >= ScriptedInputEvent::kAcceleration && kind <= ScriptedInputEvent::kScreen);
}

// The orientation travels in the pointer itself, so nothing is allocated for it and nothing has to
// be freed: 3 is posted as the pointer value 3 and read back as 3.
void TurnDevice(void* orientation)
{
    UIDevice::CurrentDevice().SetOrientation(int(reinterpret_cast<intptr_t>(orientation)));
}
} // namespace

// Goes through the frame's events in the order of the file, and the run loop serves posted events
// in posting order, so a touch's began comes before its moves. Returns whether the frame had
// anything to pass on.
bool ScriptedInput::PostSystemEvents(int frame)
{
    bool posted = false;
    for (const ScriptedInputEvent& event : m_File.GetFrameEvents(frame))
    {
        if (event.kind == ScriptedInputEvent::kApplication)
            PostApplicationEvent(ApplicationEvent(event.application));
        else if (event.kind == ScriptedInputEvent::kDeviceOrientation)
            GetMainRunLoop().PostEvent(&TurnDevice, reinterpret_cast<void*>(intptr_t(event.orientation)));
        else if (IsDelivered(event.kind))
            GetMainRunLoop().PostEvent(&Deliver, new Delivery{this, event});
        else
            continue;
        // Reached only by the branches that posted; kinds that none of them takes, such as those
        // ApplyFrame handles, have gone on to the next event.
        posted = true;
    }
    return posted;
}
