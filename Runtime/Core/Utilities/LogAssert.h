#pragma once
// The engine's one log entry. Every error, warning and message goes through
// LogMessage with its source location and a mode word; ConsolePrintf prints
// plain lines without the log machinery.
//
// Any thread may log. A message logged while the same thread is already inside
// the pipeline (from a callback or listener) is dropped.

#include <string>

// Types handed to the scripts' log callback.
enum LogType
{
    LogType_Error = 0,
    LogType_Assert = 1,
    LogType_Warning = 2,
    LogType_Log = 3,
    LogType_Exception = 4,
};

// Named mode words.
enum LogMode
{
    kErrorMode = 1,
    kAssertMode = 2,
    kLogMode = 4,
    kWarningMode = 0x200,
    kFatalMode = 0x8011,
    kInternalStateErrorMode = 0x11,
    kScriptCompileErrorMode = 0x804,
    kAssemblyLoadErrorMode = 0x44,
    kScriptingErrorMode = 0x4100,
    kScriptingWarningMode = 0x4200,
    kScriptingLogMode = 0x4400,
    kScriptingExceptionMode = 0x20104,
};

typedef void (*LogCallback)(const std::string& message, const std::string& stackTrace, LogType type);

// Extra observers of every log entry, called after the script callback and
// before the console line. They run on the logging thread.
struct LogEntry
{
    const char* message;
    int errorNum;
    const char* file;
    int line;
    int mode;
    int instanceID;
    int identifier;
};
typedef void (*LogListener)(const LogEntry& entry, void* userData);

LogType LogTypeFromMode(int mode);

void LogMessage(const char* message, int errorNum, const char* file, int line, int mode, int instanceID, int identifier);
void LogMessageString(const std::string& message, int errorNum, const char* file, int line, int mode, int instanceID = 0, int identifier = 0);

// The core step. stackTrace goes to the script callback; strippedStackTrace,
// when not null, is appended to the console text after a line feed.
void LogMessageCore(const char* message, const char* stackTrace, const char* strippedStackTrace, int errorNum,
                    const char* file, int line, int mode, int instanceID, int identifier);

// Installs the scripts' log callback (null removes it). A callback that is not
// thread-safe is only called for messages logged on the main thread.
void SetLogCallback(LogCallback callback, bool threadSafe);
LogCallback GetLogCallback();

void AddLogListener(LogListener listener, void* userData);
void RemoveLogListener(LogListener listener, void* userData);

// printf-style print to standard output, then a flush.
void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints a text line by line; runs of CR/LF end a line and empty lines are skipped.
void PrintLines(const char* text);

#define ORREX_LOG(message, mode) LogMessageString((message), 0, __FILE__, __LINE__, (mode))
#define ErrorString(message) ORREX_LOG(message, kErrorMode)
#define WarningString(message) ORREX_LOG(message, kWarningMode)
#define LogString(message) ORREX_LOG(message, kLogMode)
#define AssertString(message) ORREX_LOG(message, kAssertMode)
#define FatalErrorString(message) ORREX_LOG(message, kFatalMode)
#define ErrorStringWithInstanceID(message, instanceID) \
    LogMessageString((message), 0, __FILE__, __LINE__, kErrorMode, (instanceID))
#define WarningStringWithInstanceID(message, instanceID) \
    LogMessageString((message), 0, __FILE__, __LINE__, kWarningMode, (instanceID))
