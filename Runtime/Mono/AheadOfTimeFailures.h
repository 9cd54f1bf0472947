#pragma once
// Methods without compiled code in ahead-of-time-only mode: the runtime
// raises ExecutionEngineException instead of compiling them. Every such
// throw is noted, caught by a script or not, so that the host logs
// "Attempting to JIT compile method '%s' while running with --aot-only."
// for it and ends with status 1 at the end of that frame.

#include "Runtime/Mono/MonoTypes.h"

#include <string>
#include <vector>

// Watches the runtime's throws; StartManagedRuntime installs it in
// ahead-of-time-only mode.
void InstallAheadOfTimeFailureWatch();

// The line for a method (its full name as the runtime gives it).
std::string AheadOfTimeFailureLine(const std::string& method);

// True when exception is a method without compiled code; method is then its
// name.
bool IsAheadOfTimeFailure(MonoObject* exception, std::string* method);

// The engine logged the line of that method itself (with its trace).
void NoteAheadOfTimeFailureLogged(const std::string& method);

// The failures since the last call, and which of them nobody logged yet.
// Any thread may throw; the host takes them on the main thread.
bool TakeAheadOfTimeFailures(std::vector<std::string>* unlogged);
