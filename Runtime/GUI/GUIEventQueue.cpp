#include "Runtime/GUI/GUIEventQueue.h"

#include <utility>

void GUIEventQueue::QueueEvent(const InputEvent& event)
{
    const uint32_t bit = event.button >= 0 && event.button < 32 ? 1u << event.button : 0u;
    if (event.type == InputEvent::kMouseDown)
        m_HeldButtons |= bit;
    else if (event.type == InputEvent::kMouseUp)
        m_HeldButtons &= ~bit;
    else if (event.type == InputEvent::kMouseMove || event.type == InputEvent::kMouseDrag)
        m_LastMouseEvent = event;
    m_Events.push_back(event);
}

std::vector<InputEvent> GUIEventQueue::TakeEvents()
{
    std::vector<InputEvent> events;
    events.swap(m_Events);
    return events;
}

void GUIEventQueue::Clear()
{
    m_Events.clear();
    m_HeldButtons = 0;
    m_LastMouseEvent = InputEvent();
}

GUIEventQueue& GetGUIEventQueue()
{
    static GUIEventQueue queue;
    return queue;
}
