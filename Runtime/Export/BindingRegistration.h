#pragma once
// What managed code reaches by name: the internal calls and the compiled
// managed modules. Main thread, at start-up.

// Registers every bound internal call of the Runtime/Export/<area>/
// manifests, area by area (generated from them). The host hands it to
// StartManagedRuntime, which calls it once as its last step.
void RegisterBindings();

// Records the compiled managed modules in their fixed order (the byte order of
// their file names) and has the script assemblies load where the runtime
// uses their native images, beside each assembly (CompiledAssemblyImages.h);
// the runtime compiles just in time what has no image. Native plug-in entry
// points need no table: the executable exports them for platform invoke
// against "__Internal".
void RegisterAotModules();

// The modules recorded so far, in registration order.
int GetRegisteredCompiledModuleCount();
const char* GetRegisteredCompiledModule(int index);
