/*
 * Registers itself as a log listener for its lifetime and copies each entry into a list; a mutex
 * guards the list, as entries may arrive while a test reads it.
 */
#include "Support/LogCapture.h"

LogCapture::LogCapture()
{
    AddLogListener(&LogCapture::Listen, this);
}

LogCapture::~LogCapture()
{
    // Takes the same function and pointer as the registration, so that only this capture is
    // removed.
    RemoveLogListener(&LogCapture::Listen, this);
}

void LogCapture::Listen(const LogEntry& entry, void* userData)
{
    LogCapture* self = static_cast<LogCapture*>(userData);
    MutexAutoLock lock(self->m_Mutex);
    // The values follow the field order of CapturedLogEntry; its strings own their text, so a
    // record outlives the entry.
    self->m_Entries.push_back({entry.message, entry.errorNum, entry.file, entry.line, entry.mode, entry.instanceID,
                                entry.identifier});
}

std::vector<CapturedLogEntry> LogCapture::Entries() const
{
    // The copy is made under the lock, so the caller can walk it while logging goes on.
    MutexAutoLock lock(m_Mutex);
    return m_Entries;
}

std::vector<std::string> LogCapture::Messages() const
{
    MutexAutoLock lock(m_Mutex);
    std::vector<std::string> messages;
    for (const CapturedLogEntry& e : m_Entries)
        messages.push_back(e.message);
    return messages;
}

size_t LogCapture::Count() const
{
    MutexAutoLock lock(m_Mutex);
    return m_Entries.size();
}

size_t LogCapture::CountContaining(const std::string& text) const
{
    MutexAutoLock lock(m_Mutex);
    size_t n = 0;
    // An entry counts once, however often its message holds the text.
    for (const CapturedLogEntry& e : m_Entries)
        if (e.message.find(text) != std::string::npos)
            ++n;
    return n;
}

void LogCapture::Clear()
{
    MutexAutoLock lock(m_Mutex);
    m_Entries.clear();
}
