#include "Runtime/Core/Threads/WakeEvent.h"

#include "Runtime/Core/Threads/AtomicOps.h"

void WakeEvent::Signal()
{
    if (AtomicCompareExchange(&m_Pending, 1, 0))
        m_Semaphore.Signal();
}

bool WakeEvent::Wait(double seconds)
{
    if (!m_Semaphore.WaitForSignal(seconds))
        return false;
    // Cleared only after the semaphore's count is taken: a signal between the
    // two finds the flag still raised and posts nothing, and the waiter,
    // about to look at its condition again, sees what that signal announced.
    AtomicStore(&m_Pending, 0);
    return true;
}
