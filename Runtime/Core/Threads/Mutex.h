#pragma once
// Recursive mutex: the engine's lock for data that other threads touch.

#include <pthread.h>

class Mutex
{
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock();
    void Unlock();
    // True when acquired.
    bool TryLock();
    // True when another thread holds the lock. Briefly takes the lock when free.
    bool IsLockedByOtherThread();

private:
    pthread_mutex_t m_Mutex;
};

// Holds a Mutex for the lifetime of the scope.
class MutexAutoLock
{
public:
    explicit MutexAutoLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
    ~MutexAutoLock() { m_Mutex.Unlock(); }
    MutexAutoLock(const MutexAutoLock&) = delete;
    MutexAutoLock& operator=(const MutexAutoLock&) = delete;

private:
    Mutex& m_Mutex;
};
