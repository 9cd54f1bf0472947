/*
 * Runs small entry functions on real threads and checks what they observed: a temp allocator of
 * their own, the quit signal, and the scheduling priority applied to them. The probing entries
 * receive a struct on the test's stack through Run's data pointer and write their findings there,
 * so it must outlive the thread. Its plain fields are read only after WaitForExit or a semaphore
 * handoff, which orders the accesses.
 */
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/AtomicOps.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <thread>

namespace
{
// Filled in by ProbeTempAllocator on the new thread. The defaults are all failing values, so an
// entry that never ran cannot pass the checks.
struct TempAllocatorProbe
{
    const char* allocatorName = nullptr;
    size_t reservedBytes = 0;
    bool blockInTempAllocator = false;
    bool calledOnOtherThread = false;
};

void* ProbeTempAllocator(void* data)
{
    TempAllocatorProbe* probe = static_cast<TempAllocatorProbe*>(data);
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemDefaultTemp);
    // Only the pointer is kept, and the test compares the text after the thread has exited, so the
    // name must outlive the thread.
    probe->allocatorName = allocator->GetName();
    probe->reservedBytes = allocator->GetReservedBytes();
    void* block = MallocLabeled(1000, 16, kMemDefaultTemp, kAllocateOptionNone, __FILE__, __LINE__);
    // Exactly 1000 means the block is the sole live allocation and the count is of requested
    // bytes, without header or padding.
    probe->blockInTempAllocator = allocator->Contains(block) && allocator->GetAllocatedBytes() == 1000;
    FreeLabeled(block, kMemDefaultTemp);
    probe->calledOnOtherThread = !CurrentThreadIsMainThread();
    return probe;
}

// The data is the Thread running this entry. It returns only once quit is signalled, so a test can
// rely on it still running until then.
void* WaitForQuit(void* data)
{
    Thread* thread = static_cast<Thread*>(data);
    while (!thread->IsQuitSignaled())
        Thread::Sleep(0.001);
    return nullptr;
}

// A lockstep exchange: applied lets the thread measure, and measured hands the result back. The
// priority field also carries a command, since -2 written before signalling applied makes the
// entry return.
struct PriorityProbe
{
    Semaphore applied;
    Semaphore measured;
    Semaphore done;
    int priority = -1;
    int policy = -1;
};

void* ReportPriority(void* data)
{
    PriorityProbe* probe = static_cast<PriorityProbe*>(data);
    for (;;)
    {
        probe->applied.WaitForSignal();
        // Checked after each wake and before measuring, because the measurement overwrites the
        // field that holds the command.
        if (probe->priority == -2)
            return nullptr;
        sched_param param;
        pthread_getschedparam(pthread_self(), &probe->policy, &param);
        probe->priority = param.sched_priority;
        probe->measured.Signal();
    }
}

// The scheduling priority the thread reports after SetPriority.
int PriorityAfter(Thread& thread, PriorityProbe& probe, ThreadPriority priority)
{
    // SetPriority comes before the signal, so the thread cannot measure its old priority. Waiting
    // for measured then makes the plain read of the result safe from a race.
    thread.SetPriority(priority);
    probe.applied.Signal();
    probe.measured.WaitForSignal();
    return probe.priority;
}
} // namespace

TEST(Thread, RunsItsEntryWithItsOwnTempAllocator)
{
    LogCapture log;
    TempAllocatorProbe probe;
    Thread thread;
    thread.SetName("Prober");
    thread.Run(&ProbeTempAllocator, &probe);
    thread.WaitForExit();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_STREQ("Prober", thread.GetName());
    EXPECT_TRUE(probe.calledOnOtherThread);
    EXPECT_STREQ("ALLOC_TEMP_THREAD", probe.allocatorName);
    EXPECT_EQ(kThreadTempAllocatorSize, probe.reservedBytes);
    EXPECT_TRUE(probe.blockInTempAllocator);
    EXPECT_EQ(0u, log.Count());
}

TEST(Thread, TakesItsStackSizeAndCanRunAgain)
{
    Thread thread;
    // The same Thread object is started twice, and a fresh probe per run keeps the first run's
    // results from satisfying the second run's check.
    for (int run = 0; run < 2; ++run)
    {
        TempAllocatorProbe probe;
        thread.Run(&ProbeTempAllocator, &probe, 256 * 1024);
        thread.WaitForExit();
        EXPECT_EQ(kThreadTempAllocatorSize, probe.reservedBytes);
    }
}

TEST(Thread, WaitForExitCanAskAPollingEntryToQuit)
{
    Thread thread;
    thread.Run(&WaitForQuit, &thread);
    // No race with a quick finish here: the entry cannot return before the quit signal, which is
    // first sent by WaitForExit(true).
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.IsQuitSignaled());
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, ARunningThreadDestroyedUnwaitedIsReportedAndJoined)
{
    LogCapture log;
    {
        Thread thread;
        // The block ends while the entry is still polling this object, so the destructor has to
        // see the thread finished before the object goes away.
        thread.Run(&WaitForQuit, &thread);
    }
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("***Thread was not cleaned up!***", log.Entries()[0].message);
    EXPECT_EQ(kErrorMode, log.Entries()[0].mode);
}

TEST(Thread, SleepIntervalHasMicrosecondResolution)
{
    struct Case
    {
        double seconds;
        long wholeSeconds;
        long nanoseconds;
    };
    // Fractions are cut down to whole microseconds, not rounded: 0.0000015 s is 1.5 microseconds
    // and gives 1000 ns, while 0.0000009 s gives 0.
    const Case cases[] = {
        {1.5, 1, 500000000},
        {2.0, 2, 0},
        {0.25, 0, 250000000},
        {0.0000015, 0, 1000},
        {0.0000009, 0, 0},
        {0.0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        timespec interval = Thread::SleepInterval(c.seconds);
        EXPECT_EQ(c.wholeSeconds, (long)interval.tv_sec);
        EXPECT_EQ(c.nanoseconds, interval.tv_nsec);
    }
}

TEST(Thread, SetPriorityMapsOntoThePolicyRange)
{
    // Under a real-time policy the range is wide enough to tell the levels
    // apart; a thread started from a SCHED_RR thread inherits it.
    bool realTime = false;
    int minimum = 0, maximum = 0;
    PriorityProbe probe;
    LogCapture log;
    // The policy is changed on a helper thread so that the thread running the tests keeps its own
    // scheduling. The captured range and flag are read outside it only after the join.
    std::thread creator([&] {
        sched_param param;
        param.sched_priority = 10;
        realTime = pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0;
        int policy = realTime ? SCHED_RR : SCHED_OTHER;
        minimum = sched_get_priority_min(policy);
        maximum = sched_get_priority_max(policy);

        Thread thread;
        thread.Run(&ReportPriority, &probe);
        // Normal priority is expected to be what the thread inherited: 10 from the creator under
        // SCHED_RR, or 0 under SCHED_OTHER.
        int defaultPriority = realTime ? 10 : 0;
        EXPECT_EQ(maximum, PriorityAfter(thread, probe, kHighPriority));
        EXPECT_EQ(minimum, PriorityAfter(thread, probe, kLowPriority));
        // Below normal lies halfway between minimum and default, in integer division. With Linux's
        // SCHED_RR minimum of 1 and the default of 10 this is 1 + 9 / 2 = 5.
        EXPECT_EQ(minimum + (defaultPriority - minimum) / 2, PriorityAfter(thread, probe, kBelowNormalPriority));
        EXPECT_EQ(defaultPriority, PriorityAfter(thread, probe, kNormalPriority));
        EXPECT_EQ(kNormalPriority, thread.GetPriority());
        // The thread is blocked on applied at this point, so writing the field does not race with
        // a measurement.
        probe.priority = -2;
        probe.applied.Signal();
        thread.WaitForExit();

        // A priority chosen before the start is applied once the thread runs.
        PriorityProbe early;
        Thread lowered;
        lowered.SetPriority(kLowPriority);
        lowered.Run(&ReportPriority, &early);
        // Signalled directly, not through PriorityAfter, which would set the priority again and
        // hide whether the earlier choice was applied.
        early.applied.Signal();
        early.measured.WaitForSignal();
        EXPECT_EQ(minimum, early.priority);
        early.priority = -2;
        early.applied.Signal();
        lowered.WaitForExit();
    });
    creator.join();
    EXPECT_EQ(0u, log.Count());
    if (!realTime)
        GTEST_SKIP() << "SCHED_RR is not permitted here; only the SCHED_OTHER range (a single priority) was checked";
}
