#pragma once
// The embedded managed runtime: start-up with its search paths and the root
// domain, the platform-assembly test, and shutdown. Main thread only.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/MonoTypes.h"

#include <string>

typedef vector_labeled<std::string, kMemMono> ManagedSearchPaths;

// Prints "Mono path[%d] = '%s'" for every path, gives the runtime paths[0] as
// its assembly folder and configFolder as its configuration folder, searches
// all paths for assemblies, creates the root domain "Orrex Root Domain" and
// then calls registerInternalCalls (the host's RegisterBindings; null for a
// host that runs no engine scripts). False when the root domain could not be
// created; the caller then ends start-up. Once per process: the runtime
// cannot be started again after CleanupManagedRuntime.
bool StartManagedRuntime(const ManagedSearchPaths& paths, const char* configFolder,
                         InternalCallRegistration registerInternalCalls);
bool IsManagedRuntimeStarted();

// The search paths the runtime was started with, in its order; empty before
// it starts and after it is cleaned up.
ManagedSearchPaths GetManagedSearchPaths();

// Quit: marks the runtime as shutting down, stops its threads and tears the
// root domain down, then runs the cleanup steps and releases the natives
// managed objects still owned (ManagedOwnedNatives.h).
void CleanupManagedRuntime();

// A step of a higher library that frees what the runtime's finalisers left
// for the main thread; CleanupManagedRuntime runs the steps once the runtime
// is down (no finaliser runs after), in the order added. Adding a step twice
// keeps one. Main thread.
typedef void (*ManagedRuntimeCleanupStep)();
void AddManagedRuntimeCleanupStep(ManagedRuntimeCleanupStep step);

// True when the parent folder of the absolute assembly path is one of the
// start-up search paths; prints "Platform assembly: %s (this message is
// harmless)" or "Non platform assembly: %s (this message is harmless)".
bool IsPlatformAssembly(const char* assemblyPath);

// Installs IsPlatformAssembly as the runtime's platform callback; called
// before assemblies are loaded.
void InstallPlatformAssemblyCallback();
