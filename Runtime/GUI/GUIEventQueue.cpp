/*
 * Gathers GUI input in arrival order and tracks the mouse buttons left down. Queuing updates the
 * held mask before the event is stored. Taking the events leaves the mask, last event and flash
 * time standing, while Clear resets them too.
 */
#include "Runtime/GUI/GUIEventQueue.h"

#include "Runtime/Input/TimeManager.h"

void GUIEventQueue::QueueEvent(const InputEvent& event)
{
    // A button outside 0 to 31 gives no bit, because shifting by it would be undefined; button 1
    // gives 2.
    const uint32_t bit = event.button >= 0 && event.button < 32 ? 1u << event.button : 0u;
    switch (event.type)
    {
    case InputEvent::kMouseDown:
        m_HeldButtons |= bit;
        break;
    case InputEvent::kMouseUp:
        m_HeldButtons &= ~bit;
        break;
    case InputEvent::kMouseMove:
        // Moves are never dispatched; the next repaint carries the position.
        m_LastEvent = event;
        return;
    case InputEvent::kIgnore:
        return;
    default:
        break;
    }
    if (event.type == InputEvent::kMouseDown || event.type == InputEvent::kMouseUp ||
        event.type == InputEvent::kKeyDown)
    {
        TimeManager* time = GetTimeManagerPtr();
        m_CursorFlashOffset = time != nullptr ? float(time->GetRealtime()) : 0.0f;
    }
    m_LastEvent = event;
    m_Events.push_back(event);
}

std::vector<InputEvent> GUIEventQueue::TakeEvents()
{
    std::vector<InputEvent> events(m_Events.begin(), m_Events.end());
    m_Events.clear();
    return events;
}

void GUIEventQueue::Clear()
{
    m_Events.clear();
    m_HeldButtons = 0;
    m_LastEvent = InputEvent();
    m_CursorFlashOffset = 0.0f;
}

GUIEventQueue& GetGUIEventQueue()
{
    static GUIEventQueue queue;
    return queue;
}
