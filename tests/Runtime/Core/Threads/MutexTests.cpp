/*
 * Checks that a mutex can be taken again by its holder while another thread is refused, and that
 * asking whether another thread holds it leaves it free. Helper threads are joined at once, so
 * plain captured locals carry their answers.
 */
#include "Runtime/Core/Threads/Mutex.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Mutex, IsRecursiveForItsHolder)
{
    Mutex mutex;
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock());
    EXPECT_FALSE(mutex.IsLockedByOtherThread());
    // Two unlocks balance Lock and the TryLock that succeeded on top of it.
    mutex.Unlock();
    mutex.Unlock();
}

TEST(Mutex, OtherThreadsSeeItHeld)
{
    Mutex mutex;
    bool triedWhileHeld = true;
    bool otherWhileHeld = false;
    {
        MutexAutoLock lock(mutex);
        std::thread([&] {
            triedWhileHeld = mutex.TryLock();
            otherWhileHeld = mutex.IsLockedByOtherThread();
        }).join();
    }
    EXPECT_FALSE(triedWhileHeld);
    EXPECT_TRUE(otherWhileHeld);
    bool otherWhenFree = true;
    std::thread([&] { otherWhenFree = mutex.IsLockedByOtherThread(); }).join();
    EXPECT_FALSE(otherWhenFree);
    EXPECT_TRUE(mutex.TryLock()) << "IsLockedByOtherThread released what it took";
    mutex.Unlock();
}
