/*
 * Sends each log message to the installed callback, then to the registered listeners, then to the
 * console, all on the calling thread. The LogMessage variants funnel into LogMessageCore, which
 * derives the callback's type and a printer number from the mode bits. A per-thread flag is held
 * for the whole run, so a message logged from inside a callback or listener is dropped instead of
 * recursing. A mutex guards the listener table. ConsolePrintf and PrintLines bypass all of this
 * and write straight to the stream.
 */
#include "Runtime/Core/Utilities/LogAssert.h"

#include "Runtime/Core/Threads/CurrentThread.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
LogCallback g_LogCallback = nullptr;
bool g_LogCallbackThreadSafe = false;

thread_local int t_LoggingInProgress = 0;

FILE* g_ConsoleStream = nullptr;

struct ListenerSlot
{
    LogListener listener;
    void* userData;
};
const int kMaxLogListeners = 16;
ListenerSlot g_Listeners[kMaxLogListeners];
int g_ListenerCount = 0;

// Allocated once and never deleted, so code that logs during static destruction still finds a live
// mutex.
Mutex& ListenerMutex()
{
    static Mutex* mutex = new Mutex();
    return *mutex;
}

FILE* ConsoleStream()
{
    if (g_ConsoleStream == nullptr)
        g_ConsoleStream = stdout;
    return g_ConsoleStream;
}

void ConsoleVPrintf(const char* format, va_list args)
{
    FILE* stream = ConsoleStream();
    if (stream == nullptr)
        return;
    vfprintf(stream, format, args);
    fflush(stream);
}

// The four printers differ only in their level; all end in the same routine.
void PrintConsoleLine(int printer, const char* format, ...) __attribute__((format(printf, 2, 3)));
void PrintConsoleLine(int /*printer*/, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ConsoleVPrintf(format, args);
    va_end(args);
}

// The first match wins: 0x4200 gives 2, while 0x804 gives 3 because of its 0x4 bit.
int PrinterFromMode(int mode)
{
    if (mode & 0x404)
        return 3;
    if (mode & 0x280)
        return 2;
    if (mode & 0x2)
        return 1;
    return 0;
}

// Copies the table under the lock and calls from the copy, so this function does not hold the
// mutex while a listener runs. A listener added or removed meanwhile counts from the next message,
// and userData must outlive calls already under way.
void NotifyListeners(const LogEntry& entry)
{
    ListenerSlot slots[kMaxLogListeners];
    int count;
    {
        MutexAutoLock lock(ListenerMutex());
        count = g_ListenerCount;
        for (int i = 0; i < count; ++i)
            slots[i] = g_Listeners[i];
    }
    for (int i = 0; i < count; ++i)
        slots[i].listener(entry, slots[i].userData);
}
} // namespace

// Order matters where a mode has bits of several groups: 0x20104 also holds the error bit 0x100,
// so the exception bit is tested first. 0x8011 matches through 0x11 and becomes an error.
LogType LogTypeFromMode(int mode)
{
    if (mode & 0x20000)
        return LogType_Exception;
    if (mode & 0x2951)
        return LogType_Error;
    if (mode & 0x2)
        return LogType_Assert;
    if (mode & 0x1280)
        return LogType_Warning;
    return LogType_Log;
}

void LogMessageCore(const char* message, const char* stackTrace, const char* strippedStackTrace, int errorNum,
                    const char* file, int line, int mode, int instanceID, int identifier)
{
    if (t_LoggingInProgress == 1)
        return;
    // The callback takes std::string references, which cannot be built from a null pointer.
    if (message == nullptr)
        message = "";
    if (file == nullptr)
        file = "";
    if (stackTrace == nullptr)
        stackTrace = "";

    LogType type = LogTypeFromMode(mode);
    // No path may return between here and the reset at the end, or this thread would drop all its
    // later messages.
    t_LoggingInProgress = 1;

    LogCallback callback = g_LogCallback;
    // When the callback is skipped off the main thread, the listeners and the console still get
    // the message.
    if (callback != nullptr && (g_LogCallbackThreadSafe || CurrentThreadIsMainThread()))
        callback(message, stackTrace, type);

    LogEntry entry = {message, errorNum, file, line, mode, instanceID, identifier};
    NotifyListeners(entry);

    std::string consoleText = message;
    // LogMessage passes an empty trace, not null, so its text still gains a line feed and takes
    // the two-line form below.
    if (strippedStackTrace != nullptr)
    {
        consoleText += "\n";
        consoleText += strippedStackTrace;
    }
    bool multiLine = consoleText.find('\n') != std::string::npos;
    int printer = PrinterFromMode(mode);
    if (errorNum != 0)
    {
        if (multiLine)
            PrintConsoleLine(printer, "%s \n(Error: %li Filename: %s Line: %li)\n\n", consoleText.c_str(), (long)errorNum, file, (long)line);
        else
            PrintConsoleLine(printer, "%s (Error: %li Filename: %s Line: %li)\n", consoleText.c_str(), (long)errorNum, file, (long)line);
    }
    else
    {
        if (multiLine)
            PrintConsoleLine(printer, "%s \n(Filename: %s Line: %li)\n\n", consoleText.c_str(), file, (long)line);
        else
            PrintConsoleLine(printer, "%s (Filename: %s Line: %li)\n", consoleText.c_str(), file, (long)line);
    }

    t_LoggingInProgress = 0;
}

void LogMessage(const char* message, int errorNum, const char* file, int line, int mode, int instanceID, int identifier)
{
    LogMessageCore(message, "", "", errorNum, file, line, mode, instanceID, identifier);
}

void LogMessageString(const std::string& message, int errorNum, const char* file, int line, int mode, int instanceID, int identifier)
{
    LogMessage(message.c_str(), errorNum, file, line, mode, instanceID, identifier);
}

void SetLogCallback(LogCallback callback, bool threadSafe)
{
    g_LogCallback = callback;
    g_LogCallbackThreadSafe = callback != nullptr && threadSafe;
}

LogCallback GetLogCallback()
{
    return g_LogCallback;
}

void AddLogListener(LogListener listener, void* userData)
{
    MutexAutoLock lock(ListenerMutex());
    // With all 16 slots taken, the new listener is ignored.
    if (g_ListenerCount < kMaxLogListeners)
        g_Listeners[g_ListenerCount++] = {listener, userData};
}

// Removes the first slot that matches both function and userData, so a listener added twice needs
// two removals. Later slots shift down, which keeps the call order.
void RemoveLogListener(LogListener listener, void* userData)
{
    MutexAutoLock lock(ListenerMutex());
    for (int i = 0; i < g_ListenerCount; ++i)
    {
        if (g_Listeners[i].listener == listener && g_Listeners[i].userData == userData)
        {
            for (int j = i + 1; j < g_ListenerCount; ++j)
                g_Listeners[j - 1] = g_Listeners[j];
            --g_ListenerCount;
            return;
        }
    }
}

void ConsolePrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ConsoleVPrintf(format, args);
    va_end(args);
}

void PrintLines(const char* text)
{
    if (text == nullptr)
        return;
    const char* p = text;
    // Skipping whole runs of CR and LF leaves p at a line's first character or at the terminator:
    // "a\r\n\r\nb" prints "a" and "b".
    while (*p == '\r' || *p == '\n')
        ++p;
    while (*p != '\0')
    {
        const char* end = p;
        while (*end != '\0' && *end != '\r' && *end != '\n')
            ++end;
        if (end != p)
        {
            std::string line(p, end - p);
            // The text is passed as an argument, so a '%' in it is printed as it stands.
            ConsolePrintf("%s\n", line.c_str());
        }
        p = end;
        while (*p == '\r' || *p == '\n')
            ++p;
    }
}
