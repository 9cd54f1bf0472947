#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/WakeEvent.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The long intervals below are never meant to pass: a wait that returns true
// was ended by its signal, whatever the machine's load.
const double kNeverSeconds = 3600.0;

TEST(Semaphore, TimedWaitTakesASignalOrGivesUp)
{
    LogCapture log;
    Semaphore semaphore;
    EXPECT_FALSE(semaphore.WaitForSignal(0.001));
    EXPECT_FALSE(semaphore.WaitForSignal(-1.0));
    semaphore.Signal();
    EXPECT_TRUE(semaphore.WaitForSignal(kNeverSeconds));
    EXPECT_FALSE(semaphore.WaitForSignal(0.0));
    EXPECT_EQ(0u, log.Count());
}

TEST(WakeEvent, SignalsBeforeTheWaitCoalesceIntoOne)
{
    WakeEvent wake;
    wake.Signal();
    wake.Signal();
    wake.Signal();
    EXPECT_TRUE(wake.Wait(kNeverSeconds));
    EXPECT_FALSE(wake.Wait(0.001));
    // Once taken, the next signal posts again.
    wake.Signal();
    EXPECT_TRUE(wake.Wait(kNeverSeconds));
}

TEST(WakeEvent, SignalFromAnotherThreadEndsALongWait)
{
    WakeEvent wake;
    std::atomic<bool> waiting{false};
    std::thread signaller([&] {
        while (!waiting)
            std::this_thread::yield();
        wake.Signal();
    });
    waiting = true;
    EXPECT_TRUE(wake.Wait(kNeverSeconds));
    signaller.join();
}

// A waiter that checks its condition before each wait never misses a change:
// each round's change is made, then signalled, while the waiter may be
// anywhere in its loop.
TEST(WakeEvent, ConditionCheckedBeforeEachWaitMissesNoChange)
{
    WakeEvent wake;
    std::atomic<int> produced{0};
    const int kRounds = 2000;
    std::thread producer([&] {
        for (int i = 0; i < kRounds; ++i)
        {
            produced.fetch_add(1);
            wake.Signal();
        }
    });
    int seen = 0;
    while (seen < kRounds)
    {
        seen = produced.load();
        if (seen < kRounds)
        {
            ASSERT_TRUE(wake.Wait(kNeverSeconds));
        }
    }
    producer.join();
    EXPECT_EQ(kRounds, seen);
}
