#pragma once
// Native code of the managed assemblies, compiled ahead of time by the build
// (cmake/OrrexAotImages.cmake): modules linked into the player and
// registered with the runtime before it starts (RegisterAotModules), and
// full images "X.dll.so" beside a bundle's own assemblies. The runtime runs
// an assembly's compiled code when the assembly is loaded into the root
// domain.

#include "Runtime/Mono/AssemblyRecord.h"
#include "Runtime/Mono/CompiledImageCheck.h"

#include <map>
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

// The module version IDs of a folder's assemblies ("*.dll"), by file name;
// an assembly that cannot be read has none.
typedef std::map<std::string, std::string> AssemblyIDs;
AssemblyIDs ReadFolderAssemblyIDs(const std::string& folder);

// Empty when the image was compiled from the assembly of that file name and
// against the assemblies of its folder that it names, by their IDs, as the
// runtime compares them before it uses an image; else how it differs
// ("was made from another build of BoxDrop.dll").
std::string FindCompiledImageMismatch(const CompiledImageIdentity& identity, const std::string& assemblyFileName,
                                      const AssemblyIDs& folderIDs);

// What the player says of an image it refuses: "Compiled image
// 'Data/Managed/<name>' <what>; make it again with '<command>'".
std::string CompiledImageRefusal(const std::string& imageName, const std::string& what);

// The bundle's own assemblies ("*.dll" of its Managed folder but the linked
// ones), by file name in byte order, by their images, each image looked at
// before the runtime may load it (CompiledImageCheck.h): one that is
// damaged, not a file, of another assembly or build, or, when the bundle's
// record lists images, not the one recorded, is refused with its line. An
// assembly that differs from the record, or does not read, is left to its own
// check, which refuses it: its image counts as present unless it is damaged,
// and images made against it are not compared with it.
// record is null for a bundle without one (or whose record is unreadable).
struct BundleImages
{
    std::vector<std::string> withImage;
    std::vector<std::string> withoutImage;
    std::vector<std::string> refusals; // one line each
};
BundleImages CheckBundleImages(const std::string& managedFolder, const AssemblyRecord* record);
