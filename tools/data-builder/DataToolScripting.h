#pragma once
// The managed runtime for `--managed DIR`, brought up as the player brings
// it up, so that script components lay out their script fields: DIR becomes
// the "Managed" folder of a temporary data folder, the runtime searches it
// and Mono's class libraries, and a MonoManager in manager slot 5 loads
// OrrexEngine.dll and the script assemblies. Once per process (the runtime
// cannot start twice); main thread only. The data folder is the base
// directory while the runtime runs: relative paths given to the engine's
// file functions resolve against it, so paths from the command line are made
// absolute (PathFromWorkingDirectory) before the start.

#include <string>
#include <vector>

class MonoScript;

// assemblyNames follow OrrexEngine.dll (which they may repeat) in the
// manager's list. False, with the reason, when DIR has no OrrexEngine.dll,
// the runtime does not start or an assembly does not load; a second start
// with another folder or other names is refused.
bool StartDataToolScripting(const std::string& managedDir, const std::vector<std::string>& assemblyNames,
                            std::string* error);
bool IsDataToolScriptingStarted();
// The full native images of the assemblies (".dll") the runtime loaded that
// the player does not hold, made in DIR where missing or not matching
// (CompiledImageMaking.h); false, with the reason, when one cannot be made.
bool MakeDataToolCompiledImages(std::string* error);
// The assembly record (AssemblyRecord.h) of the assemblies (".dll") the
// runtime loaded, read again from DIR, and of their images there; false,
// with the reason, when one cannot be read.
bool FormatDataToolAssemblyRecord(std::string* text, std::string* error);
// Shuts the runtime down, removes the temporary data folder and gives the
// base directory back.
void StopDataToolScripting();

// The script's class through the manager, as a script asset's post-load
// resolves it.
void ResolveDataToolScript(MonoScript& script);
