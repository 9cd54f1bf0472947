#pragma once
// A lock that only touches its semaphore under contention: a count of the
// threads that want it, and a semaphore the extra ones wait on.

#include "Runtime/Core/Threads/AtomicOps.h"
#include "Runtime/Core/Threads/Semaphore.h"

class SemaphoreLock
{
public:
    SemaphoreLock() : m_Count(0) {}

    void Lock()
    {
        if (AtomicIncrement(&m_Count) != 1)
            m_Semaphore.WaitForSignal();
    }
    void Unlock()
    {
        if (AtomicDecrement(&m_Count) != 0)
            m_Semaphore.Signal();
    }

private:
    int m_Count;
    Semaphore m_Semaphore;
};
