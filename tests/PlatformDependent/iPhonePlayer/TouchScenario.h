#pragma once
// Touch scenarios: fingers as UIKit reports them (each touch object lives
// while its finger is down and is updated in place), delivered to a touch
// table event by event, with frames ended as the host ends them.

#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

#include <deque>
#include <map>
#include <vector>

class TouchScenario
{
public:
    explicit TouchScenario(float screenHeight = 480.0f, float contentScale = 1.0f)
    {
        m_Screen.contentScale = contentScale;
        m_Screen.screenHeight = screenHeight;
    }

    // One event changing one finger; `lost` fingers are no longer among the
    // event's touches.
    void Began(int finger, float x, float y, double time = 0.0, int taps = 1)
    {
        m_Objects.emplace_back();
        UITouch& touch = m_Objects.back();
        touch.location = CGPoint{x, y};
        touch.previousLocation = touch.location;
        m_Down[finger] = &touch;
        Send(finger, kUITouchPhaseBegan, x, y, time, taps);
    }
    void Moved(int finger, float x, float y, double time = 0.0) { Send(finger, kUITouchPhaseMoved, x, y, time); }
    void Stationary(int finger, double time = 0.0)
    {
        const UITouch& touch = *m_Down.at(finger);
        Send(finger, kUITouchPhaseStationary, touch.location.x, touch.location.y, time);
    }
    void Ended(int finger, double time = 0.0) { Finish(finger, kUITouchPhaseEnded, time); }
    void Cancelled(int finger, double time = 0.0) { Finish(finger, kUITouchPhaseCancelled, time); }
    // Gone from the event's touches without an event of its own.
    void Lost(int finger) { m_Down.erase(finger); }

    void EndFrame() { table.EndFrame(frame++); }

    std::vector<Touch> Visible() const
    {
        std::vector<Touch> touches;
        Touch touch;
        for (int i = 0; table.GetVisible(frame, i, &touch); ++i)
            touches.push_back(touch);
        return touches;
    }

    TouchTable table;
    unsigned frame = 1;

private:
    void Finish(int finger, UITouchPhase phase, double time)
    {
        const UITouch& touch = *m_Down.at(finger);
        Send(finger, phase, touch.location.x, touch.location.y, time);
        m_Down.erase(finger);
    }
    void Send(int finger, UITouchPhase phase, float x, float y, double time, int taps = -1)
    {
        UITouch& touch = *m_Down.at(finger);
        touch.previousLocation = phase == kUITouchPhaseBegan ? CGPoint{x, y} : touch.location;
        touch.location = CGPoint{x, y};
        touch.phase = phase;
        touch.timestamp = time;
        if (taps >= 0)
            touch.tapCount = taps;
        UITouchSet all;
        for (const auto& down : m_Down)
            all.push_back(down.second);
        table.Update(UITouchSet{&touch}, all, frame, m_Screen);
    }

    TouchTable::ScreenTransform m_Screen;
    // Stable addresses, never reused within a scenario.
    std::deque<UITouch> m_Objects;
    std::map<int, UITouch*> m_Down;
};
