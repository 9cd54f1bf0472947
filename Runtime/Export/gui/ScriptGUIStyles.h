#pragma once
// The native styles behind managed GUIStyle objects. A managed style is
// finalised on the runtime's finaliser thread, while native styles are used
// on the main thread: its cleanup only queues the native style, and the main
// thread frees the queue at the start of each GUI pass. After the runtime's
// clean-up it frees the queue and every native style whose managed style was
// still reachable (the shutdown does not finalise those).

#include <cstddef>

// Main thread.
void FreeQueuedScriptGUIStyles();
// Makes the runtime's clean-up free the native styles last (the area's setup).
void InstallScriptGUIStyleCleanup();
// Native styles made for managed ones and not yet freed (queued ones count).
size_t CountLiveScriptGUIStyles();
// How many times a managed style was copied to its native style.
size_t CountScriptGUIStyleApplies();
