#pragma once
// The engine's start-up for test contexts and benchmarks that build their own
// world instead of running InitializeEngine: the engine's classes (and the
// caller's) registered and the registry finalised, the messages numbered, the
// managers' class IDs resolved, the default tags and layers registered, the
// classes' post-initialisation callbacks run and the message handler tables
// built. Once per process, on the main thread; what managers the world needs
// in the manager table is the caller's choice.

struct EngineStartupOptions
{
    // The caller's own classes, registered after the engine's and before the
    // registry is finalised.
    void (*registerClasses)() = nullptr;
    // Message callbacks that stand in for real classes' registrations, made
    // just before the handler tables are built.
    void (*registerMessageCallbacks)() = nullptr;
};

void StartEngineForTests(const EngineStartupOptions& options = EngineStartupOptions());
