/*
 * Exercises semaphores as counters and as a handoff between two threads, and the semaphore-based
 * lock as mutual exclusion. The shared integers are deliberately plain, so only the primitives
 * under test order the accesses to them.
 */
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/SemaphoreLock.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(Semaphore, CountsSignalsGivenBeforeTheWait)
{
    LogCapture log;
    Semaphore semaphore;
    semaphore.Signal();
    semaphore.Signal();
    semaphore.WaitForSignal();
    semaphore.WaitForSignal();
    EXPECT_EQ(0u, log.Count());
}

TEST(Semaphore, HandsOffBetweenThreads)
{
    Semaphore request;
    Semaphore reply;
    int rounds = 0;
    std::thread partner([&] {
        for (int i = 0; i < 1000; ++i)
        {
            // The partner touches rounds only between taking a request and giving the reply, so
            // the two threads alternate strictly.
            request.WaitForSignal();
            ++rounds;
            reply.Signal();
        }
    });
    for (int i = 0; i < 1000; ++i)
    {
        request.Signal();
        reply.WaitForSignal();
    }
    partner.join();
    EXPECT_EQ(1000, rounds);
}

TEST(SemaphoreLock, ExcludesOtherThreads)
{
    SemaphoreLock lock;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i)
            {
                lock.Lock();
                // Read and write are separate steps: two threads inside together could both see 7
                // and both store 8, leaving the total below 120000.
                long seen = counter;
                counter = seen + 1;
                lock.Unlock();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(6 * 20000, counter);
}
