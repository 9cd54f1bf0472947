#pragma once
// Counting semaphore with initial value 0 (POSIX). Failures are logged in
// error mode and the call returns.

#include <semaphore.h>

class Semaphore
{
public:
    Semaphore();
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Blocks until the count is positive, then decrements it.
    void WaitForSignal();
    // The same, giving up after the given seconds (monotonic clock); true
    // when a signal was taken.
    bool WaitForSignal(double timeoutSeconds);
    // Increments the count, waking one waiter.
    void Signal();

private:
    sem_t m_Semaphore;
    bool m_Created;
};
