/*
 * Turns a managed exception into one log entry with a message, a stack trace and a source
 * position. LogScriptingException drives the work: a managed helper extracts the two strings,
 * PostprocessStackTraceText cleans up the trace, and FindScriptSourcePosition picks a file and
 * line from the cleaned text. If the extraction itself throws, a plain error is logged instead.
 * The project folder kept here steers which trace entry is picked.
 */
#include "Runtime/Mono/ManagedExceptionLog.h"

#include "Runtime/Mono/AheadOfTimeFailures.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathNames.h"

#include <cstdlib>
#include <cstring>

namespace
{
std::string g_ProjectFolder;

struct SourceEntry
{
    std::string file;
    int line;
};

// Parses the entry starting at "(at ": the file runs to the last ':' before
// the closing ')' of the line.
bool ParseSourceEntry(const std::string& trace, size_t start, SourceEntry& entry, size_t& next)
{
    size_t fileStart = start + strlen("(at ");
    size_t lineEnd = trace.find('\n', fileStart);
    if (lineEnd == std::string::npos)
        lineEnd = trace.size();
    // Set before the failure returns, because the caller resumes from it even when the entry does
    // not parse. It also limits the search to one entry per line.
    next = lineEnd;
    size_t close = trace.rfind(')', lineEnd);
    if (close == std::string::npos || close < fileStart)
        return false;
    size_t colon = trace.rfind(':', close);
    if (colon == std::string::npos || colon < fileStart)
        return false;
    entry.file = trace.substr(fileStart, colon - fileStart);
    ConvertBackslashes(entry.file);
    entry.line = atoi(trace.c_str() + colon + 1);
    return true;
}

bool IsUnderProjectFolder(const std::string& file, const std::string& projectFolder)
{
    // A case-sensitive prefix test. An empty folder matches every file, so the first entry then
    // always wins.
    return file.compare(0, projectFolder.size(), projectFolder) == 0;
}
} // namespace

const std::string& GetProjectFolder()
{
    return g_ProjectFolder;
}

void SetProjectFolder(const std::string& folder)
{
    g_ProjectFolder = folder;
}

void FindScriptSourcePosition(const std::string& trace, const std::string& projectFolder, std::string& file, int& line)
{
    file.clear();
    line = -1;
    bool haveFirst = false;
    size_t position = trace.find("(at ");
    while (position != std::string::npos)
    {
        SourceEntry entry;
        size_t next;
        if (ParseSourceEntry(trace, position, entry, next))
        {
            if (!haveFirst)
            {
                // Kept even when it lies outside the project, as the fallback if no relative path
                // follows. With the folder /proj, the entries /build/E.cs:5 and Assets/A.cs:9 give
                // Assets/A.cs and 9; the first alone gives /build/E.cs and 5.
                file = entry.file;
                line = entry.line;
                haveFirst = true;
                if (IsUnderProjectFolder(entry.file, projectFolder) || !IsAbsolutePath(entry.file))
                    return;
            }
            else if (!IsAbsolutePath(entry.file))
            {
                file = entry.file;
                line = entry.line;
                return;
            }
        }
        position = trace.find("(at ", next);
    }
}

void PostprocessStackTraceText(const char* trace, std::string& output)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoMethod* postprocess = manager ? manager->GetCommonClasses().postprocessStacktrace : nullptr;
    if (postprocess == nullptr)
        return;
    MonoBoolean strip = 1;
    void* arguments[2] = {NewManagedString(trace), &strip};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(postprocess, nullptr, arguments, &exception);
    if (exception != nullptr)
    {
        ConsolePrintf("Failed to postprocess stacktrace\n");
        return;
    }
    ManagedStringToStdString(reinterpret_cast<MonoString*>(result), output);
}

void LogScriptingException(MonoObject* exception, int instanceID, const char* prefix)
{
    MonoString* managedMessage = nullptr;
    MonoString* managedTrace = nullptr;
    MonoManager* manager = GetMonoManagerPtr();
    MonoMethod* extract = manager ? manager->GetCommonClasses().extractStringFromExceptionInternal : nullptr;
    if (extract != nullptr)
    {
        // The out arguments land in these stack slots, which the collector scans.
        void* arguments[3] = {exception, &managedMessage, &managedTrace};
        MonoObject* secondException = nullptr;
        mono_runtime_invoke(extract, nullptr, arguments, &secondException);
        if (secondException != nullptr)
        {
            // Only the class of the second exception is named, since extracting its text would
            // take the helper that has just thrown. The first exception gets no entry of its own.
            std::string text = "Couldn't extract exception string from exception (another exception of class '";
            text += mono_class_get_name(mono_object_get_class(secondException));
            text += "' was thrown while processing the stack trace)";
            ErrorString(text);
            return;
        }
    }

    std::string message = ManagedStringToUtf8(managedMessage);
    std::string method;
    if (IsAheadOfTimeFailure(exception, &method))
    {
        // The runtime's own text names its option, not ours.
        message = AheadOfTimeFailureLine(method);
        NoteAheadOfTimeFailureLogged(method);
    }
    std::string rawTrace = ManagedStringToUtf8(managedTrace);
    // Done after the ahead-of-time replacement above, which would otherwise overwrite the prefix.
    if (prefix != nullptr && prefix[0] != '\0')
        message = prefix + message;

    std::string file;
    int line = -1;
    std::string processedTrace;
    if (!rawTrace.empty())
    {
        PostprocessStackTraceText(rawTrace.c_str(), processedTrace);
        // Searches only the cleaned-up text. If the clean-up yields nothing, the raw trace is
        // still logged, but with an empty file and line -1.
        FindScriptSourcePosition(processedTrace, g_ProjectFolder, file, line);
    }
    // Both the scripts' callback and the console get the cleaned-up trace; the
    // raw one stands in when the engine assembly cannot clean it up.
    const std::string& trace = processedTrace.empty() ? rawTrace : processedTrace;
    LogMessageCore(message.c_str(), trace.c_str(), trace.c_str(), 0, file.c_str(), line, kScriptingExceptionMode,
                   instanceID, 0);
}
