/*
 * Drives a target callback from a repeating run loop timer whose interval is the shared refresh
 * period times the link's frame interval. Frame interval and pause can be set before or after the
 * link joins a run loop, because they are stored here and passed on once a timer exists. A
 * non-null m_RunLoop marks that state.
 */
#include "Platform/gles/CADisplayLink.h"

namespace
{
double g_RefreshPeriod = 1.0 / 60.0;
} // namespace

CADisplayLink::CADisplayLink(Target target, void* userData) : m_Target(target), m_UserData(userData)
{
}

CADisplayLink::~CADisplayLink()
{
    // The timer holds a raw pointer to this link, so it must go first.
    Invalidate();
}

double CADisplayLink::TimerInterval() const
{
    // A frame interval of 2 at the default period gives 1/30 s.
    return g_RefreshPeriod * m_FrameInterval;
}

void CADisplayLink::SetFrameInterval(int interval)
{
    m_FrameInterval = interval < 1 ? 1 : interval;
    if (m_RunLoop != nullptr)
        m_RunLoop->SetTimerInterval(m_Timer, TimerInterval());
}

void CADisplayLink::SetPaused(bool paused)
{
    m_Paused = paused;
    if (m_RunLoop != nullptr)
        m_RunLoop->SetTimerPaused(m_Timer, paused);
}

void CADisplayLink::AddToRunLoop(RunLoop& runLoop)
{
    if (m_RunLoop != nullptr)
        return;
    m_RunLoop = &runLoop;
    m_Timer = runLoop.AddTimer(TimerInterval(), true, &Fire, this);
    // Carries over a pause set before there was a timer.
    runLoop.SetTimerPaused(m_Timer, m_Paused);
}

void CADisplayLink::Invalidate()
{
    if (m_RunLoop == nullptr)
        return;
    m_RunLoop->InvalidateTimer(m_Timer);
    m_RunLoop = nullptr;
    m_Timer = 0;
}

void CADisplayLink::Fire(void* link)
{
    CADisplayLink* self = static_cast<CADisplayLink*>(link);
    self->m_Target(self->m_UserData);
}

void CADisplayLink::SetRefreshPeriod(double seconds)
{
    // Negative periods become 0. A timer already running keeps its interval until SetFrameInterval
    // is called.
    g_RefreshPeriod = seconds > 0.0 ? seconds : 0.0;
}

double CADisplayLink::GetRefreshPeriod()
{
    return g_RefreshPeriod;
}
