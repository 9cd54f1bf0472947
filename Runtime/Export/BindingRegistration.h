#pragma once
// What managed code reaches by name: the internal calls and the compiled
// managed modules. Main thread, at start-up.

// Registers every bound internal call of the Runtime/Export/<area>/
// manifests, area by area (generated from them). The host hands it to
// StartManagedRuntime, which calls it once as its last step.
void RegisterBindings();

// A managed module compiled ahead of time and linked into the executable:
// its assembly's file name and where its globals table is.
struct CompiledModule
{
    const char* fileName;
    void* const* globals;
};

// Switches the runtime to ahead-of-time-only mode and the script method
// cache to compiled entries (CompiledAssemblyImages.h), has the script
// assemblies load where the runtime runs their compiled code, and registers
// the count modules with the runtime in the order given (the byte order of
// their file names); without modules the runtime compiles at run time.
// Before the runtime starts. The packs' native entry points are registered
// by name apart from it (Runtime/Mono/StaticSymbols.h).
void RegisterCompiledModules(const CompiledModule* modules, int count);

// RegisterCompiledModules over the modules linked into this executable;
// generated with them (cmake/OrrexAotImages.cmake), in the player only.
void RegisterAotModules();

// The modules registered so far, in registration order.
int GetRegisteredCompiledModuleCount();
const char* GetRegisteredCompiledModule(int index);
