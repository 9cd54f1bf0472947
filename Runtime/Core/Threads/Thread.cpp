/*
 * Runs an entry function on a new pthread, inside a wrapper that sets up and releases the thread's
 * temp allocator. The new thread works on the Thread object itself, so the object must outlive it;
 * the running and quit flags are shared through atomic operations. Quitting is cooperative:
 * WaitForExit can raise the request, but the join lasts until the entry function returns. After
 * that the object can be run again.
 */
#include "Runtime/Core/Threads/Thread.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/AtomicOps.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <cmath>
#include <sched.h>

Thread::Thread()
    : m_Thread()
    , m_HasThread(false)
    , m_DefaultPriority(0)
    , m_Processor(-1)
    , m_UserData(nullptr)
    , m_EntryPoint(nullptr)
    , m_Running(false)
    , m_QuitRequested(false)
    , m_Priority(kNormalPriority)
    , m_Name(nullptr)
{
}

Thread::~Thread()
{
    if (IsRunning() || m_HasThread)
    {
        ErrorString("***Thread was not cleaned up!***");
        // The wrapper still writes to this object; it must be gone first.
        if (m_HasThread)
            WaitForExit(true);
    }
}

void Thread::Run(EntryFunction entry, void* userData, size_t stackSize, int processor)
{
    m_UserData = userData;
    m_EntryPoint = entry;
    AtomicStore(&m_QuitRequested, false);
    // Set before the thread exists, because a short entry function may finish and clear it before
    // pthread_create returns here; setting it afterwards would leave it true for good.
    AtomicStore(&m_Running, true);
    m_DefaultPriority = 0;

    pthread_attr_t attributes;
    pthread_attr_t* attributesToUse = nullptr;
    if (stackSize != 0)
    {
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, stackSize);
        attributesToUse = &attributes;
    }
    int error = pthread_create(&m_Thread, attributesToUse, &Thread::RunThreadWrapper, this);
    if (attributesToUse != nullptr)
        pthread_attr_destroy(&attributes);
    if (error != 0)
    {
        AtomicStore(&m_Running, false);
        ErrorString(FormatString("Failed to create a thread (error:%d)", error));
        return;
    }
    m_HasThread = true;

    int policy;
    sched_param param;
    // The priority the system gave the thread is the base for the normal and below-normal levels.
    if (pthread_getschedparam(m_Thread, &policy, &param) == 0)
        m_DefaultPriority = param.sched_priority;

    m_Processor = processor;
    // A priority chosen before the start was only stored, so it is applied now; the normal one is
    // what the thread already has.
    if (m_Priority != kNormalPriority)
        ApplyPriority(m_Priority);
}

void* Thread::RunThreadWrapper(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    GetMemoryManager().InitializeThreadTempAllocator(kThreadTempAllocatorSize);
    void* result = thread->m_EntryPoint(thread->m_UserData);
    // Cleared while the thread still has its allocator to release, so IsRunning being false does
    // not mean that the thread has gone; only the join shows that.
    AtomicStore(&thread->m_Running, false);
    GetMemoryManager().ReleaseThreadTempAllocator();
    return result;
}

void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
        AtomicStore(&m_QuitRequested, true);
    // A handle may be joined only once, so the flag makes a second call, or one on a thread that
    // never started, skip the join.
    if (m_HasThread)
    {
        int error = pthread_join(m_Thread, nullptr);
        if (error != 0)
            ErrorString(FormatString("Error joining threads: %d", error));
        m_HasThread = false;
        m_Thread = pthread_t();
    }
    if (IsRunning())
        ErrorString("Thread shouldn't be running anymore");
    AtomicStore(&m_Running, false);
}

bool Thread::IsRunning() const
{
    return AtomicLoad(&m_Running);
}

bool Thread::IsQuitSignaled() const
{
    return AtomicLoad(&m_QuitRequested);
}

void Thread::SetPriority(ThreadPriority priority)
{
    if (IsRunning() && m_HasThread && priority != m_Priority)
        ApplyPriority(priority);
    m_Priority = priority;
}

void Thread::ApplyPriority(ThreadPriority priority)
{
    int policy;
    sched_param param;
    if (pthread_getschedparam(m_Thread, &policy, &param) != 0)
    {
        ErrorString("pthread_getschedparam(m_Thread, &policy, &param)");
        return;
    }
    // Under Linux's default SCHED_OTHER policy both limits are 0, so the levels differ only under
    // a real-time policy.
    int minimum = sched_get_priority_min(policy);
    int maximum = sched_get_priority_max(policy);
    switch (priority)
    {
    case kBelowNormalPriority:
        // Halfway from the minimum to the default, rounded down: with a minimum of 1 and a default
        // of 10 this is 1 + 9 / 2 = 5.
        param.sched_priority = minimum + (m_DefaultPriority - minimum) / 2;
        break;
    case kNormalPriority:
        param.sched_priority = m_DefaultPriority;
        break;
    case kHighPriority:
        param.sched_priority = maximum;
        break;
    default:
        // kLowPriority lands here, as does a value outside the enumerators.
        param.sched_priority = minimum;
        break;
    }
    if (pthread_setschedparam(m_Thread, policy, &param) != 0)
        ErrorString("pthread_setschedparam(m_Thread, policy, &param)");
}

timespec Thread::SleepInterval(double seconds)
{
    double whole = std::floor(seconds);
    timespec interval;
    interval.tv_sec = (time_t)whole;
    // Rounding down to whole microseconds keeps tv_nsec between 0 and 999999000: 2.5 s gives 2 s
    // and 500000000 ns, and anything from 0 up to a microsecond gives a zero interval.
    interval.tv_nsec = 1000 * (long)std::floor((seconds - whole) * 1000000.0);
    return interval;
}

void Thread::Sleep(double seconds)
{
    timespec interval = SleepInterval(seconds);
    nanosleep(&interval, nullptr);
}
