#pragma once
// A description's strings (keys and values) measured before the text is
// parsed, or read whole: one past the limit is refused with a plain message
// while the tool has used no more memory than a read buffer. The parser and
// the packed object it writes would hold a string several times over.

#include <cstddef>
#include <cstdio>
#include <string>

// 256 MiB; `orrex-data build --max-string-bytes N` sets another.
const size_t kDefaultMaxStringBytes = size_t(256) << 20;

class StringLengthScan
{
public:
    explicit StringLengthScan(size_t limit) : m_Limit(limit) {}

    // The next bytes of the text; false once a string is longer than the
    // limit (Error says which).
    bool Feed(const char* bytes, size_t size);
    const std::string& Error() const { return m_Error; }

private:
    size_t m_Limit;
    size_t m_Line = 1;
    bool m_InString = false;
    bool m_Escaped = false;
    size_t m_Length = 0;    // of the string being read, in bytes of text
    size_t m_StartLine = 0; // where it began
    std::string m_Start;    // its first bytes
    std::string m_Error;
};

// Scans the file; false with a message when a string is too long. A file
// that cannot be read passes (its reader says why).
bool ScanFileStringLengths(const std::string& path, size_t limit, std::string* error);
