#pragma once
// Records every log entry made while it lives, on any thread.

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <string>
#include <vector>

struct CapturedLogEntry
{
    std::string message;
    int errorNum;
    std::string file;
    int line;
    int mode;
    int instanceID;
    int identifier;
};

class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<CapturedLogEntry> Entries() const;
    std::vector<std::string> Messages() const;
    size_t Count() const;
    // Number of entries whose message contains the text.
    size_t CountContaining(const std::string& text) const;
    bool Contains(const std::string& text) const { return CountContaining(text) != 0; }
    void Clear();

private:
    static void Listen(const LogEntry& entry, void* userData);

    mutable Mutex m_Mutex;
    std::vector<CapturedLogEntry> m_Entries;
};
