/*
 * Runs pings on one worker that sleeps on m_Wake and takes work from m_Queue. m_Lock guards the
 * queue and m_Quit, and is not held while a ping runs. The reference taken in Enqueue is given
 * back by RunPing, or by Stop for pings that did not start.
 */
#include "Runtime/Network/PingThread.h"

#include "Runtime/Network/PingTime.h"

PingThread::~PingThread()
{
    Stop();
}

void PingThread::Stop()
{
    if (!m_Thread.IsRunning())
        return;
    {
        MutexAutoLock lock(m_Lock);
        // Next also checks this flag, so the worker leaves the remaining pings for Stop to
        // release.
        m_Quit = true;
    }
    m_Wake.Signal();
    m_Thread.WaitForExit();
    std::deque<PingTime*> dropped;
    {
        MutexAutoLock lock(m_Lock);
        dropped.swap(m_Queue);
        m_Quit = false;
    }
    for (PingTime* ping : dropped)
        ping->Release();
}

void PingThread::Enqueue(PingTime* ping)
{
    ping->Retain();
    {
        MutexAutoLock lock(m_Lock);
        m_Queue.push_back(ping);
    }
    if (!m_Thread.IsRunning())
        m_Thread.Run(Run, this);
    m_Wake.Signal();
}

PingTime* PingThread::Next()
{
    MutexAutoLock lock(m_Lock);
    if (m_Quit || m_Queue.empty())
        return nullptr;
    PingTime* ping = m_Queue.front();
    m_Queue.pop_front();
    return ping;
}

void* PingThread::Run(void* self)
{
    PingThread& thread = *static_cast<PingThread*>(self);
    for (;;)
    {
        thread.m_Wake.WaitForSignal();
        {
            MutexAutoLock lock(thread.m_Lock);
            if (thread.m_Quit)
                return nullptr;
        }
        while (PingTime* ping = thread.Next())
            ping->RunPing();
    }
}
