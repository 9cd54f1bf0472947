#pragma once
// The native styles behind managed GUIStyle objects. A managed style is
// finalised on the runtime's finaliser thread, while native styles are used
// on the main thread: its cleanup only queues the native style, and the main
// thread frees the queue at the start of each GUI pass, and once more after
// the runtime's clean-up has finalised the styles still alive.

#include <cstddef>

// Main thread.
void FreeQueuedScriptGUIStyles();
// Makes the runtime's clean-up free the queue last (the area's setup).
void InstallScriptGUIStyleCleanup();
// Native styles made for managed ones and not yet freed (queued ones count).
size_t CountLiveScriptGUIStyles();
// How many times a managed style was copied to its native style.
size_t CountScriptGUIStyleApplies();
