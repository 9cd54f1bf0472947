#pragma once
// Our run loop in place of the system's: timers (one-shot or repeating,
// pausable) and posted events, served on the main thread. RunInMode waits
// for the next timer or event for at most the given time, like the
// system's run-in-mode call; Run serves everything until Stop.
//
// Events may be posted from any thread; everything else is main-thread only.

#include "Runtime/Core/Threads/Mutex.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <deque>
#include <vector>

class RunLoop
{
public:
    typedef void (*Callback)(void* userData);
    typedef uint32_t TimerID; // 0 is none

    enum RunResult
    {
        kRunFinished = 1,     // nothing left to serve
        kRunStopped = 2,      // Stop was called
        kRunTimedOut = 3,     // the time ran out
        kRunHandledSource = 4 // an event was served and the caller asked to return
    };

    RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // First fires interval seconds from now. [Limit: >= 0] [Units: s]
    TimerID AddTimer(double interval, bool repeats, Callback callback, void* userData);
    void SetTimerInterval(TimerID timer, double interval);
    // A paused timer does not fire; resuming keeps its next fire time.
    void SetTimerPaused(TimerID timer, bool paused);
    void InvalidateTimer(TimerID timer);
    // A one-shot timer.
    void PerformAfterDelay(double delay, Callback callback, void* userData);

    // Any thread. Served in posting order.
    void PostEvent(Callback callback, void* userData);
    // Any thread. Drops the events posted with this callback and data that
    // have not been served, keeping the others' order; returns how many went.
    // For a poster that gives up: what an event held is its to let go.
    int RemoveEvents(Callback callback, void* userData);

    // A flag a signal handler raises (the only thing it may safely do): the
    // run loop clears it and runs the callback on its own thread, before the
    // events posted so far. One flag per run loop.
    void WatchSignalFlag(volatile sig_atomic_t* flag, Callback callback, void* userData);

    // Any thread. While a keep-alive is held, Run goes on waiting for events
    // even with no timer scheduled (a thread that posts work holds one).
    void AddKeepAlive();
    void RemoveKeepAlive();

    // Serves due timers and events until `seconds` have passed. With
    // returnAfterSourceHandled it returns after the first event; timers are
    // not events.
    RunResult RunInMode(double seconds, bool returnAfterSourceHandled);
    // Serves until Stop; returns at once when nothing is scheduled.
    void Run();
    void Stop();

    // The clock the timers run on, in seconds.
    static double Now();

private:
    struct Timer
    {
        TimerID id;
        double fireTime;
        double interval;
        bool repeats;
        bool paused;
        Callback callback;
        void* userData;
    };
    struct Event
    {
        Callback callback;
        void* userData;
    };

    // Fires the earliest due timer; false when none is due.
    bool FireDueTimer(double now);
    bool PopEvent(Event* event);
    // Runs the signal callback when its flag is raised; true when it ran.
    bool ServeSignalFlag();
    // Seconds until the next unpaused timer; negative when none.
    double TimeToNextTimer(double now) const;
    Timer* FindTimer(TimerID timer);

    std::vector<Timer> m_Timers;
    TimerID m_NextTimerID;
    Mutex m_EventMutex;
    std::deque<Event> m_Events;
    bool m_Stopped;
    volatile sig_atomic_t* m_SignalFlag = nullptr;
    Event m_SignalEvent = {nullptr, nullptr};
    std::atomic<int> m_KeepAlives{0};
};

// The main thread's run loop.
RunLoop& GetMainRunLoop();
