#pragma once
// The display link in place of QuartzCore's: calls its target once every
// frame-interval display refreshes from a run loop it was added to, unless it
// is paused. The display refreshes 60 times a second; deterministic runs set
// the refresh period to 0, and then the link fires on every turn of the run
// loop. Main thread only.

#include "Platform/uikit/RunLoop.h"

class CADisplayLink
{
public:
    typedef void (*Target)(void* userData);

    CADisplayLink(Target target, void* userData);
    ~CADisplayLink();
    CADisplayLink(const CADisplayLink&) = delete;
    CADisplayLink& operator=(const CADisplayLink&) = delete;

    // [Limit: >= 1] Values below 1 are taken as 1.
    void SetFrameInterval(int interval);
    int GetFrameInterval() const { return m_FrameInterval; }
    void SetPaused(bool paused);
    bool IsPaused() const { return m_Paused; }

    // Starts firing from the run loop; a link is on one run loop at most.
    void AddToRunLoop(RunLoop& runLoop);
    // Stops for good.
    void Invalidate();

    // [Units: s] 1/60 by default; 0 for back-to-back frames.
    static void SetRefreshPeriod(double seconds);
    static double GetRefreshPeriod();

private:
    static void Fire(void* link);
    double TimerInterval() const;

    Target m_Target;
    void* m_UserData;
    int m_FrameInterval = 1;
    bool m_Paused = false;
    RunLoop* m_RunLoop = nullptr;
    RunLoop::TimerID m_Timer = 0;
};
