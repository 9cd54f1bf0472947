#pragma once
// The mouse made out of touches, at the end of every touch frame: the
// number of fingers down holds mouse buttons 0 to 2, the visible touches'
// average is the mouse position, and move, drag, down and up events are
// queued for the GUI. Main thread only.

class GUIEventQueue;
class InputManager;
class TouchTable;

class MouseEmulation
{
public:
    // frame is the input frame counter after the touch frame ended.
    // [Units: pixels] screenHeight turns the mouse y to a top-left origin for
    // the GUI's events.
    void Update(const TouchTable& touches, unsigned frame, float screenHeight, InputManager& input,
                GUIEventQueue& events);

private:
    void SendMouseMoveEvents(int clickCount, float screenHeight, InputManager& input, GUIEventQueue& events);
    void SendMouseButtonEvent(int clickCount, float screenHeight, InputManager& input, GUIEventQueue& events,
                              int button, bool down);

    int m_PreviousActiveCount = 0;
    float m_LastX = 0.0f;
    float m_LastY = 0.0f;
    bool m_ButtonReported[2] = {false, false};
};

MouseEmulation& GetMouseEmulation();
