#pragma once
// The native kit's native half: the C entry points the managed kit
// (managed/packs/native-kit) calls through platform invoke against
// "__Internal", over the simulated system screens of Platform/uikit. Results
// go back as one JSON text each through the plug-in message queue, to the
// method "OnNativeKitMessage" of the game object "OrrexNativeKit". Main
// thread.

// The hosts that play a bundle switch the kit on (the player, the test
// runner's bundle mode); it then answers as a device when the device
// profile's "nativeKit" is true. Switching it off takes every simulated
// screen down and forgets the views scripts made. It is defined beside the
// entry points and calls into the views' file: a host that calls it links
// them all into its executable.
void EnableNativeKit(bool enabled);
// Registers the kit's entry points by name with the runtime's static-symbol
// table (Runtime/Mono/StaticSymbols.h): every host that plays a bundle, at
// start-up.
void RegisterNativeKitEntryPoints();
bool IsNativeKitDevice();
// Destroys the views scripts made and forgets every view handle.
void ClearNativeKitViews();
