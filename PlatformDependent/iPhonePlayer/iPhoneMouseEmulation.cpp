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

InputEvent InitMouseEvent(const TouchTable& touches, unsigned frame, float screenHeight, const InputManager& input)
{
    InputEvent event;
    const Vector2f& mouse = input.GetMousePosition();
    event.mousePosition = Vector2f(mouse.x, screenHeight - mouse.y);
    event.pressure = 1.0f;
    const int considered = std::max(1, touches.GetActiveCount());
    int clickCount = 1;
    Touch touch;
    for (int i = 0; i < considered && touches.GetVisible(frame, i, &touch); ++i)
        clickCount = std::max(clickCount, touch.tapCount);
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
        if (i < active)
            input.SetKeyState(MouseButtonKey(i), true);
        else if (i < m_PreviousActiveCount)
            input.SetKeyState(MouseButtonKey(i), false);
    }
    m_PreviousActiveCount = active;

    const int visible = touches.GetVisibleCount(frame);
    if (visible > 0)
    {
        float sumX = 0.0f;
        float sumY = 0.0f;
        Touch touch;
        for (int i = 0; touches.GetVisible(frame, i, &touch); ++i)
        {
            sumX += touch.pos.x;
            sumY += touch.pos.y;
        }
        const float x = sumX / float(visible);
        const float y = sumY / float(visible);
        input.SetMousePosition(Vector2f(x, y));
        input.SetMouseDelta(Vector3f(x - m_LastX, y - m_LastY, 0.0f));
        m_LastX = x;
        m_LastY = y;
    }
    SendMouseMoveEvents(touches, frame, screenHeight, input, events);
}

void MouseEmulation::SendMouseMoveEvents(const TouchTable& touches, unsigned frame, float screenHeight,
                                         InputManager& input, GUIEventQueue& events)
{
    const Vector3f& delta = input.GetMouseDelta();
    const bool held0 = input.GetKey(MouseButtonKey(0));
    const bool held1 = input.GetKey(MouseButtonKey(1));
    if (delta.x * delta.x + delta.y * delta.y + delta.z * delta.z > 1e-6f)
    {
        InputEvent event = InitMouseEvent(touches, frame, screenHeight, input);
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
    const bool held[2] = {held0, held1};
    for (int button = 0; button < 2; ++button)
    {
        if (held[button] == m_ButtonReported[button])
            continue;
        SendMouseButtonEvent(touches, frame, screenHeight, input, events, button, held[button]);
        m_ButtonReported[button] = held[button];
    }
}

void MouseEmulation::SendMouseButtonEvent(const TouchTable& touches, unsigned frame, float screenHeight,
                                          InputManager& input, GUIEventQueue& events, int button, bool down)
{
    InputEvent event = InitMouseEvent(touches, frame, screenHeight, input);
    event.button = button;
    event.type = down ? InputEvent::kMouseDown : InputEvent::kMouseUp;
    events.QueueEvent(event);
    if (down)
        return;
    // A second release far away, so that nothing stays hovered.
    const float far = std::numeric_limits<float>::max();
    event.mousePosition = Vector2f(far, far);
    events.QueueEvent(event);
}

MouseEmulation& GetMouseEmulation()
{
    static MouseEmulation emulation;
    return emulation;
}
