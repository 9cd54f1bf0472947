/*
 * Runs posted events, timers and one watched signal flag as callbacks on the thread that runs the
 * loop. PostEvent and RemoveEvents lock the event queue, so other threads may use them; the timer
 * list has no lock and belongs to the loop's thread. RunInMode makes passes over flag, events and
 * timers, and sleeps briefly when nothing is due. Run repeats it until stopped or until nothing is
 * left to wait for.
 */
#include "Platform/uikit/RunLoop.h"

#include "Platform/posix/SystemInfo.h"
#include "Runtime/Core/Threads/Thread.h"

#include <algorithm>

namespace
{
// How long an idle wait sleeps at most before it looks for events again.
const double kEventPollSeconds = 0.001;
} // namespace

RunLoop::RunLoop() : m_NextTimerID(1), m_Stopped(false)
{
}

double RunLoop::Now()
{
    return GetTimeSinceStartup();
}

RunLoop::TimerID RunLoop::AddTimer(double interval, bool repeats, Callback callback, void* userData)
{
    Timer timer = {m_NextTimerID++, Now() + interval, interval, repeats, false, callback, userData};
    m_Timers.push_back(timer);
    return timer.id;
}

RunLoop::Timer* RunLoop::FindTimer(TimerID timer)
{
    for (Timer& candidate : m_Timers)
    {
        if (candidate.id == timer)
            return &candidate;
    }
    return nullptr;
}

void RunLoop::SetTimerInterval(TimerID timer, double interval)
{
    if (Timer* found = FindTimer(timer))
    {
        // Shifts the due time by the difference, so the time already waited counts: a timer added
        // at 10 with interval 2 is due at 12, and changing the interval to 5 makes it 15.
        found->fireTime += interval - found->interval;
        found->interval = interval;
    }
}

void RunLoop::SetTimerPaused(TimerID timer, bool paused)
{
    if (Timer* found = FindTimer(timer))
        found->paused = paused;
}

void RunLoop::InvalidateTimer(TimerID timer)
{
    m_Timers.erase(std::remove_if(m_Timers.begin(), m_Timers.end(), [timer](const Timer& t) { return t.id == timer; }),
                   m_Timers.end());
}

void RunLoop::PerformAfterDelay(double delay, Callback callback, void* userData)
{
    AddTimer(delay, false, callback, userData);
}

void RunLoop::PostEvent(Callback callback, void* userData)
{
    MutexAutoLock lock(m_EventMutex);
    m_Events.push_back(Event{callback, userData});
}

int RunLoop::RemoveEvents(Callback callback, void* userData)
{
    // Drops every queued copy of the pair; an event already popped still runs.
    MutexAutoLock lock(m_EventMutex);
    const size_t before = m_Events.size();
    m_Events.erase(std::remove_if(m_Events.begin(), m_Events.end(),
                                  [=](const Event& e) { return e.callback == callback && e.userData == userData; }),
                   m_Events.end());
    return int(before - m_Events.size());
}

bool RunLoop::PopEvent(Event* event)
{
    // The event is copied out and the lock released before the caller runs it, so a callback can
    // post or remove events.
    MutexAutoLock lock(m_EventMutex);
    if (m_Events.empty())
        return false;
    *event = m_Events.front();
    m_Events.pop_front();
    return true;
}

void RunLoop::WatchSignalFlag(volatile sig_atomic_t* flag, Callback callback, void* userData)
{
    m_SignalFlag = flag;
    m_SignalEvent = Event{callback, userData};
}

bool RunLoop::ServeSignalFlag()
{
    if (m_SignalFlag == nullptr || *m_SignalFlag == 0)
        return false;
    *m_SignalFlag = 0;
    // The flag was cleared first, so a signal arriving during the callback is noticed on a later
    // pass.
    m_SignalEvent.callback(m_SignalEvent.userData);
    return true;
}

void RunLoop::AddKeepAlive()
{
    ++m_KeepAlives;
}

void RunLoop::RemoveKeepAlive()
{
    --m_KeepAlives;
}

// Fires at most one timer, the one due earliest; among equal times the one added first goes.
bool RunLoop::FireDueTimer(double now)
{
    Timer* due = nullptr;
    for (Timer& timer : m_Timers)
    {
        if (!timer.paused && timer.fireTime <= now && (due == nullptr || timer.fireTime < due->fireTime))
            due = &timer;
    }
    if (due == nullptr)
        return false;
    // A copy, because removing the timer or adding others in the callback can invalidate the
    // pointer.
    const Timer fired = *due;
    if (fired.repeats)
    {
        // A timer that fell behind fires once and drops the ticks it missed.
        due->fireTime += fired.interval;
        // Due at 10 with interval 1 and served at 10.2, the next tick is 11. Served at 13.5, 11
        // has passed too, so it becomes 14.5.
        if (due->fireTime <= now)
            due->fireTime = now + fired.interval;
    }
    else
    {
        InvalidateTimer(fired.id);
    }
    // The callback may add, change or remove timers.
    fired.callback(fired.userData);
    return true;
}

// Seconds until the next unpaused timer, 0 when one is overdue, -1 when there is none.
double RunLoop::TimeToNextTimer(double now) const
{
    double next = -1.0;
    for (const Timer& timer : m_Timers)
    {
        if (timer.paused)
            continue;
        const double wait = std::max(0.0, timer.fireTime - now);
        if (next < 0.0 || wait < next)
            next = wait;
    }
    return next;
}

RunLoop::RunResult RunLoop::RunInMode(double seconds, bool returnAfterSourceHandled)
{
    const double end = Now() + seconds;
    // Clears an earlier Stop, so only one made during this run ends it.
    m_Stopped = false;
    for (;;)
    {
        if (ServeSignalFlag())
        {
            if (m_Stopped)
                return kRunStopped;
            if (returnAfterSourceHandled)
                return kRunHandledSource;
        }
        Event event;
        while (PopEvent(&event))
        {
            event.callback(event.userData);
            if (m_Stopped)
                return kRunStopped;
            if (returnAfterSourceHandled)
                return kRunHandledSource;
        }
        const double now = Now();
        if (FireDueTimer(now))
        {
            if (m_Stopped)
                return kRunStopped;
            // Starts a new pass, so the signal flag and events get their turn between timers. A
            // fired timer does not count as a handled source.
            continue;
        }
        // Tested after the work, so even a run of 0 seconds serves what is already due.
        if (now >= end)
            return kRunTimedOut;
        // Posting an event does not wake the sleep, so the cap bounds the delay before it is seen.
        double wait = std::min(end - now, kEventPollSeconds);
        const double toTimer = TimeToNextTimer(now);
        if (toTimer >= 0.0)
            wait = std::min(wait, toTimer);
        if (wait > 0.0)
            Thread::Sleep(wait);
    }
}

void RunLoop::Run()
{
    m_Stopped = false;
    while (!m_Stopped)
    {
        bool hasEvents;
        {
            MutexAutoLock lock(m_EventMutex);
            hasEvents = !m_Events.empty();
        }
        // Paused timers do not keep the loop running, nor does a watched signal flag.
        if (!hasEvents && m_KeepAlives.load() == 0 && TimeToNextTimer(Now()) < 0.0)
            return;
        // Runs in slices of a second so that the exit test above is repeated.
        RunInMode(1.0, false);
    }
}

void RunLoop::Stop()
{
    m_Stopped = true;
}

RunLoop& GetMainRunLoop()
{
    static RunLoop runLoop;
    return runLoop;
}
