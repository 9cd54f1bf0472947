#pragma once
// Natives a managed object owns and frees from its finaliser (or Destroy).
// Shut-down runs no finaliser for an object still reachable, so an owner
// tracks its native here while it holds it, and CleanupManagedRuntime
// releases what is still tracked once no finaliser can run. Any thread.

#include <cstddef>

typedef void (*ManagedOwnedRelease)(void* native);

// Null is ignored; a native tracked again keeps its first release.
void TrackManagedOwnedNative(void* native, ManagedOwnedRelease release);
// True when native was tracked (it no longer is).
bool ForgetManagedOwnedNative(void* native);
// Forgets native and releases it, unless the runtime's clean-up has already
// released every tracked native (a release posted to a run loop that only
// ran after it): then it does nothing.
void ReleaseManagedOwnedNative(void* native, ManagedOwnedRelease release);
size_t CountManagedOwnedNatives();

// CleanupManagedRuntime's step, after the runtime is down.
void ReleaseEveryManagedOwnedNative();
