/*
 * Turns the touch table into mouse state and GUI events once per call. Finger counts become held
 * buttons and the touches' average becomes the position; both are written to the input manager
 * first and read back from it to build the events. The object remembers the last count, position
 * and reported buttons, so it can tell changes from one call to the next.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneMouseEmulation.h"

#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/GUI/GUIEventQueue.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"

#include <algorithm>
#include <limits>

namespace
{
const int kEmulatedButtons = 3;

// Flips y for the GUI: at a screen height of 480, a mouse y of 100 becomes 380.
InputEvent InitMouseEvent(int clickCount, float screenHeight, const InputManager& input)
{
    InputEvent event;
    const Vector2f& mouse = input.GetMousePosition();
    event.mousePosition = Vector2f(mouse.x, screenHeight - mouse.y);
    event.pressure = 1.0f;
    event.clickCount = clickCount;
    return event;
}
} // namespace

void MouseEmulation::Update(const TouchTable& touches, unsigned frame, float screenHeight, InputManager& input,
                            GUIEventQueue& events)
{
    const int active = touches.GetActiveCount();
    for (int i = 0; i < kEmulatedButtons; ++i)
    {
        // Going from three fingers to one holds button 0 and releases 1 and 2. Buttons that were
        // not held before are left alone.
        if (i < active)
            input.SetKeyState(MouseButtonKey(i), true);
        else if (i < m_PreviousActiveCount)
            input.SetKeyState(MouseButtonKey(i), false);
    }
    m_PreviousActiveCount = active;

    const Touch* visible[TouchTable::kMaxTouches];
    const int visibleCount = touches.GetVisibleTouches(frame, visible);
    if (visibleCount > 0)
    {
        float sumX = 0.0f;
        float sumY = 0.0f;
        for (int i = 0; i < visibleCount; ++i)
        {
            sumX += visible[i]->pos.x;
            sumY += visible[i]->pos.y;
        }
        const float x = sumX / float(visibleCount);
        const float y = sumY / float(visibleCount);
        input.SetMousePosition(Vector2f(x, y));
        // The last position survives lifting all fingers, so a new touch elsewhere gives a delta
        // from the old spot.
        input.SetMouseDelta(Vector3f(x - m_LastX, y - m_LastY, 0.0f));
        m_LastX = x;
        m_LastY = y;
    }
    // The events' click count: the most taps among as many visible touches
    // as there are active ones (at least one).
    int clickCount = 1;
    // With the last finger just lifted, active is 0 but its touch can still be visible; the
    // minimum of one lets the release carry its tap count.
    for (int i = 0; i < std::max(1, active) && i < visibleCount; ++i)
        clickCount = std::max(clickCount, visible[i]->tapCount);
    SendMouseMoveEvents(clickCount, screenHeight, input, events);
}

void MouseEmulation::SendMouseMoveEvents(int clickCount, float screenHeight, InputManager& input,
                                         GUIEventQueue& events)
{
    const Vector3f& delta = input.GetMouseDelta();
    const bool held0 = input.GetKey(MouseButtonKey(0));
    const bool held1 = input.GetKey(MouseButtonKey(1));
    // Compares the squared length, so movements up to a thousandth of a pixel send nothing.
    if (delta.x * delta.x + delta.y * delta.y + delta.z * delta.z > 1e-6f)
    {
        InputEvent event = InitMouseEvent(clickCount, screenHeight, input);
        event.button = 0;
        event.type = InputEvent::kMouseMove;
        if (held0)
            event.type = InputEvent::kMouseDrag;
        if (held1)
        {
            event.type = InputEvent::kMouseDrag;
            event.button |= 1;
        }
        events.QueueEvent(event);
    }
    // Only changes since the last report are sent, and only for buttons 0 and 1; the third button
    // gets no GUI event.
    const bool held[2] = {held0, held1};
    for (int button = 0; button < 2; ++button)
    {
        if (held[button] == m_ButtonReported[button])
            continue;
        SendMouseButtonEvent(clickCount, screenHeight, input, events, button, held[button]);
        m_ButtonReported[button] = held[button];
    }
}

void MouseEmulation::SendMouseButtonEvent(int clickCount, float screenHeight, InputManager& input,
                                          GUIEventQueue& events, int button, bool down)
{
    InputEvent event = InitMouseEvent(clickCount, screenHeight, input);
    event.button = button;
    event.type = down ? InputEvent::kMouseDown : InputEvent::kMouseUp;
    events.QueueEvent(event);
    if (down)
        return;
    // A second release far away, so that nothing stays hovered.
    const float far = std::numeric_limits<float>::max();
    // Reuses the release event, changing only its position.
    event.mousePosition = Vector2f(far, far);
    events.QueueEvent(event);
}

MouseEmulation& GetMouseEmulation()
{
    static MouseEmulation emulation;
    return emulation;
}
