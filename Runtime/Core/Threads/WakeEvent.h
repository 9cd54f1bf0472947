#pragma once
// A wake for one waiting thread, for loops that would otherwise poll: the
// waiter checks its condition, then waits; whoever changes the condition
// signals afterwards. Signals coalesce, so the semaphore never holds more
// than one: a wait ends at once when a signal came since the last wait took
// one, else at the next signal, else when its interval has passed.

#include "Runtime/Core/Threads/Semaphore.h"

class WakeEvent
{
public:
    WakeEvent() : m_Pending(0) {}
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    // Any thread.
    void Signal();
    // The waiting thread. True when a signal ended the wait, false when
    // seconds passed without one.
    bool Wait(double seconds);

private:
    Semaphore m_Semaphore;
    int m_Pending;
};
