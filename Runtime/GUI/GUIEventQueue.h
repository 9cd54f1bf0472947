#pragma once
// The input events waiting for the GUI, in the order they were queued, with
// the mouse buttons they leave held, the last event (the next repaint is made
// from it) and the time of the last press, release or key. The GUI manager
// takes them during the player loop. Main thread only.

#include "Runtime/GUI/InputEvent.h"

#include <cstdint>
#include <deque>
#include <vector>

class GUIEventQueue
{
public:
    // A mouse down sets its button's bit in the held mask, a mouse up clears
    // it; a mouse move only becomes the last event and an ignored event is
    // dropped. Downs, ups and key downs stamp the cursor flash offset.
    void QueueEvent(const InputEvent& event);

    bool IsEmpty() const { return m_Events.empty(); }
    size_t GetCount() const { return m_Events.size(); }
    InputEvent& Front() { return m_Events.front(); }
    void PopFront() { m_Events.pop_front(); }
    // Hands the waiting events over and empties the queue.
    std::vector<InputEvent> TakeEvents();
    void Clear();

    uint32_t GetHeldButtonMask() const { return m_HeldButtons; }
    const InputEvent& GetLastEvent() const { return m_LastEvent; }
    // [Units: seconds] real time since start-up.
    float GetCursorFlashOffset() const { return m_CursorFlashOffset; }

private:
    std::deque<InputEvent> m_Events;
    uint32_t m_HeldButtons = 0;
    InputEvent m_LastEvent;
    float m_CursorFlashOffset = 0.0f;
};

GUIEventQueue& GetGUIEventQueue();
