/*
 * Walks JSON text byte by byte, tracking quotes and escapes, and stops at the first string whose
 * raw text exceeds the limit. ScanFileStringLengths feeds it a file in 64 KiB blocks. The state
 * lives in the scan object between calls, so a string or an escape may straddle two blocks.
 */
#include "StringLengthScan.h"

#include "MessageText.h"

#include <memory>

bool StringLengthScan::Feed(const char* bytes, size_t size)
{
    if (!m_Error.empty())
        return false;
    for (size_t i = 0; i < size; ++i)
    {
        const char c = bytes[i];
        if (c == '\n')
            ++m_Line;
        if (!m_InString)
        {
            if (c == '"')
            {
                m_InString = true;
                m_Length = 0;
                m_StartLine = m_Line;
                m_Start.clear();
            }
            continue;
        }
        // The byte after a backslash is text whatever it is, so \" does not end the string. Both
        // bytes count towards the length, which measures the text and not the decoded value.
        if (m_Escaped)
            m_Escaped = false;
        else if (c == '\\')
            m_Escaped = true;
        else if (c == '"')
        {
            m_InString = false;
            continue;
        }
        if (m_Start.size() <= kMessageTextBytes)
            m_Start += c;
        // With a limit of 3, "abc" passes and the fourth byte of "abcd" is refused.
        if (++m_Length > m_Limit)
        {
            m_Error = "line " + std::to_string(m_StartLine) + ": a string longer than " + std::to_string(m_Limit) +
                      " bytes, beginning " + QuoteText(m_Start) + ", is refused (the limit is set with " +
                      "--max-string-bytes N)";
            return false;
        }
    }
    return true;
}

bool ScanFileStringLengths(const std::string& path, size_t limit, std::string* error)
{
    // A file that cannot be read is left to the read that follows, which
    // says why.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (file == nullptr)
        return true;
    StringLengthScan scan(limit);
    char buffer[1 << 16];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
    {
        if (!scan.Feed(buffer, read))
        {
            *error = scan.Error();
            return false;
        }
    }
    return true;
}
