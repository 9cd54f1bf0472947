/*
 * Maps native pointers to their release functions under a mutex, so that a tracked native is
 * released either by its owner or by the final sweep. Release functions run outside the lock and
 * may therefore call back into this table.
 */
#include "Runtime/Mono/ManagedOwnedNatives.h"

#include "Runtime/Core/Threads/Mutex.h"

#include <unordered_map>

namespace
{
struct Tracked
{
    Mutex mutex;
    std::unordered_map<void*, ManagedOwnedRelease> natives;
    bool released = false;
};

Tracked& GetTracked()
{
    static Tracked tracked;
    return tracked;
}
} // namespace

void TrackManagedOwnedNative(void* native, ManagedOwnedRelease release)
{
    if (native == nullptr)
        return;
    Tracked& tracked = GetTracked();
    MutexAutoLock lock(tracked.mutex);
    tracked.natives.emplace(native, release);
}

bool ForgetManagedOwnedNative(void* native)
{
    Tracked& tracked = GetTracked();
    MutexAutoLock lock(tracked.mutex);
    return tracked.natives.erase(native) != 0;
}

void ReleaseManagedOwnedNative(void* native, ManagedOwnedRelease release)
{
    Tracked& tracked = GetTracked();
    {
        MutexAutoLock lock(tracked.mutex);
        // Read under the lock the sweep sets it under: the owner either removes its entry before
        // the sweep takes the table, or returns here.
        if (tracked.released)
            return;
        tracked.natives.erase(native);
    }
    // Uses the function passed in, not the tracked one, and runs even if native was never tracked.
    release(native);
}

size_t CountManagedOwnedNatives()
{
    Tracked& tracked = GetTracked();
    MutexAutoLock lock(tracked.mutex);
    return tracked.natives.size();
}

void ReleaseEveryManagedOwnedNative()
{
    Tracked& tracked = GetTracked();
    std::unordered_map<void*, ManagedOwnedRelease> natives;
    {
        MutexAutoLock lock(tracked.mutex);
        natives.swap(tracked.natives);
        tracked.released = true;
    }
    for (const auto& native : natives)
        native.second(native.first);
}
