#pragma once
// Logging of managed exceptions that reach native code, with the source
// position of the script frame that threw.

#include "Runtime/Mono/MonoTypes.h"

#include <string>

// Logs "Type: message" with the post-processed stack trace as an exception
// (mode 0x20104), tagged with instanceID (0 for none). A non-empty prefix goes
// in front of the message. The file and line are those of the first "(at
// file:line)" entry of the trace (see FindScriptSourcePosition).
void LogScriptingException(MonoObject* exception, int instanceID, const char* prefix);

// Runs StackTraceUtility.PostprocessStacktrace(trace, true) and stores its
// result. Leaves output unchanged when the engine assembly has no such method,
// and prints "Failed to postprocess stacktrace" when it throws.
void PostprocessStackTraceText(const char* trace, std::string& output);

// The first "(at file:line)" entry of a post-processed trace; when that file
// is neither under projectFolder nor relative, the first later entry whose
// file is relative. Backslashes become '/'. Without an entry the file stays
// empty and the line -1.
void FindScriptSourcePosition(const std::string& trace, const std::string& projectFolder, std::string& file, int& line);

// The folder script paths in stack traces are made relative to; empty in the
// player unless set.
const std::string& GetProjectFolder();
void SetProjectFolder(const std::string& folder);
