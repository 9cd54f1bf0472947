#pragma once
// Unloading of unused assets: a mark-and-sweep pass over every live object.
// Roots are the scene game objects, asset bundles, objects not saved (hide
// flag 4) and the managers of the manager table; what they reach through
// persistent pointers is kept, and so is what scripts still hold when
// managed references are included. Everything else is deleted; persistent
// objects load again from their files when something dereferences them.
// Main thread; runs in UnloadUnusedAssetsOperation's main-thread finish and
// after a level load.

#include "Runtime/Core/Allocator/STLAllocator.h"

// The pass. Prints its summary line to the console; debugUnloadMode 1 adds
// the statistics dump, 2 a line per root, traced, script-held and unloaded
// object.
void UnloadUnusedAssets(bool includeManagedReferences);

// Deletes each live object of the IDs unless it is done (kept) or not saved.
void UnloadObjectsByInstanceID(const vector_labeled<int, kMemGarbageCollector>& instanceIDs);

// The counts by class, and of assets, scene objects, built-in resources and
// objects that are not saved, as the console lines of a debug unload.
void DumpUnloadStatistics();

// The frame-subsystem entry: the pass with managed references.
void UnloadUnusedAssetsIncludingManagedReferences();
// Fills the frame-subsystem entry that the unload operation and level loads
// run.
void InstallUnloadUnusedAssets();
