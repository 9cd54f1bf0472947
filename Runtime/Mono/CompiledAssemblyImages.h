#pragma once
// Native code of the managed assemblies, compiled ahead of time by the build
// (cmake/OrrexAotImages.cmake): modules linked into the player and
// registered with the runtime before it starts (RegisterAotModules), and
// full images "X.dll.so" beside a bundle's own assemblies. The runtime runs
// an assembly's compiled code when the assembly is loaded into the root
// domain.

#include <string>
#include <vector>

// Set once at start-up by a host that never reloads its scripts (the
// player): the first load of the script assemblies then goes into the root
// domain, where their compiled code is used. Off by default, so that every
// reload gets a fresh child domain with fresh static fields.
void SetScriptsLoadIntoRootDomain(bool enabled);
bool ScriptsLoadIntoRootDomain();

// The runtime's ahead-of-time-only mode: it then never compiles code at run
// time, and a method without compiled code raises ExecutionEngineException.
// The runtime takes its mode once, as it starts (StartManagedRuntime), so
// the switch may change until then. Off by default.
void SetAheadOfTimeOnly(bool enabled);
bool IsAheadOfTimeOnly();

// While set, the script method cache stores beside each method its compiled
// entry, which the host calls directly (ScriptMethodCache.h).
void SetUseCompiledScriptEntries(bool enabled);
bool UseCompiledScriptEntries();

// The assemblies whose modules are linked into the executable and registered
// with the runtime (their file names); they need no image beside them.
void SetLinkedAssemblies(const std::vector<std::string>& fileNames);
bool IsLinkedAssembly(const std::string& fileName);

// "<assembly path>.so".
std::string CompiledImagePath(const std::string& assemblyPath);

// The module version ID of an assembly file's bytes as the runtime writes it
// (upper-case hex, "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX"); empty when the
// bytes are not an assembly.
std::string ReadModuleVersionID(const std::string& assemblyBytes);

// True when the image file beside the assembly was compiled from this very
// assembly: it holds the assembly's module version ID, which the runtime
// compares before it uses the image (an ahead-of-time-only runtime ends
// the process on a mismatch).
bool HasCurrentCompiledImage(const std::string& assemblyPath);

// The bundle's own assemblies ("*.dll" of its Managed folder but the linked
// ones), by file name in byte order: those whose image matches them
// and those without one.
struct BundleImages
{
    std::vector<std::string> withImage;
    std::vector<std::string> withoutImage;
};
BundleImages FindBundleImages(const std::string& managedFolder);
