#pragma once
// The engine's only way to start a thread. Every thread started here gets its
// own 131072-byte temp allocator for the whole run of its entry function.

#include "Runtime/Core/Threads/CurrentThread.h"

#include <cstddef>
#include <ctime>
#include <pthread.h>

enum ThreadPriority
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4,
};

class Thread
{
public:
    typedef void* (*EntryFunction)(void* userData);

    Thread();
    // Logs "***Thread was not cleaned up!***" when the thread was never
    // waited for, then asks it to quit and waits for it.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // stackSize 0 takes the system default. processor: the preferred
    // processor index, -1 for any (stored only).
    void Run(EntryFunction entry, void* userData, size_t stackSize = 0, int processor = -1);
    // signalQuit raises the quit request first, for entry functions that poll
    // IsQuitSignaled. Joins the thread.
    void WaitForExit(bool signalQuit = false);

    // True from Run until the entry function returns.
    bool IsRunning() const;
    bool IsQuitSignaled() const;

    // Takes effect at once on a running thread, else when it starts.
    void SetPriority(ThreadPriority priority);
    ThreadPriority GetPriority() const { return m_Priority; }

    // Stored only; not passed to the system.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }

    // Sleeps at microsecond resolution.
    static void Sleep(double seconds);
    // The interval Sleep passes to nanosleep.
    static timespec SleepInterval(double seconds);

    static ThreadID GetCurrentThreadID() { return ::GetCurrentThreadID(); }
    static bool EqualsCurrentThreadID(ThreadID id) { return ::EqualsCurrentThreadID(id); }

private:
    static void* RunThreadWrapper(void* thread);
    void ApplyPriority(ThreadPriority priority);

    pthread_t m_Thread;
    bool m_HasThread;
    int m_DefaultPriority;
    int m_Processor;
    void* m_UserData;
    EntryFunction m_EntryPoint;
    bool m_Running;
    bool m_QuitRequested;
    ThreadPriority m_Priority;
    const char* m_Name;
};
