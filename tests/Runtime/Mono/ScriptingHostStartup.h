#pragma once
// The scripting host brought up as the player does it, as far as scripts
// need, for the test executables, the managed test runner and the
// benchmarks: every engine class registered, the runtime started over
// <dataFolder>/Managed and the installed class libraries, and a MonoManager in
// manager slot 5 listing OrrexEngine.dll and then the given assemblies. The
// assemblies are not loaded yet.

#include "Runtime/Mono/MonoManager.h"

#include <string>
#include <vector>

struct ScriptingHostSettings
{
    // The folder that holds "Managed"; relative engine paths resolve against it.
    std::string dataFolder;
    // File names under "Managed", after OrrexEngine.dll.
    std::vector<std::string> assemblyNames;
    // Registers extra (test) classes; runs before the class registry is finalised.
    void (*registerClasses)() = nullptr;
};

// Null when the runtime did not start.
MonoManager* StartScriptingHost(const ScriptingHostSettings& settings);
