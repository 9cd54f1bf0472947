#pragma once
// The network manager's one thread for script pings: pings run one after
// another in the order they were handed over.

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"

#include <deque>

class PingTime;

class PingThread
{
public:
    PingThread() = default;
    // Stops.
    ~PingThread();
    PingThread(const PingThread&) = delete;
    PingThread& operator=(const PingThread&) = delete;

    // Takes a reference for the thread; starts it on first use. Main thread.
    void Enqueue(PingTime* ping);
    // Waits for the running ping to end and drops (releases) the queued ones;
    // the next Enqueue starts the thread again. Main thread.
    void Stop();
    bool IsRunning() const { return m_Thread.IsRunning(); }

private:
    static void* Run(void* self);
    PingTime* Next();

    Thread m_Thread;
    Mutex m_Lock;
    Semaphore m_Wake;
    std::deque<PingTime*> m_Queue;
    bool m_Quit = false;
};
