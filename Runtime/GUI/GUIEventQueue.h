#pragma once
// The input events waiting for the GUI, in the order they were queued, with
// the mouse buttons they leave held and the last mouse event. The GUI takes
// them during the player loop. Main thread only.

#include "Runtime/GUI/InputEvent.h"

#include <cstdint>
#include <vector>

class GUIEventQueue
{
public:
    // A mouse-down sets its button's bit in the held mask, a mouse-up clears
    // it; a mouse move or drag becomes the last mouse event.
    void QueueEvent(const InputEvent& event);

    const std::vector<InputEvent>& GetEvents() const { return m_Events; }
    // Hands the waiting events over and empties the queue.
    std::vector<InputEvent> TakeEvents();
    void Clear();

    uint32_t GetHeldButtonMask() const { return m_HeldButtons; }
    const InputEvent& GetLastMouseEvent() const { return m_LastMouseEvent; }

private:
    std::vector<InputEvent> m_Events;
    uint32_t m_HeldButtons = 0;
    InputEvent m_LastMouseEvent;
};

GUIEventQueue& GetGUIEventQueue();
