#pragma once
// The messages a shader collects while it is parsed and its programs are
// made; the shader asset reports them. Nothing here prints. It sits with the
// device, whose program creation adds to it.
//
// The list is an ordered set: entries sort by line, then by text, and an
// entry with the line and text of one already there is not added again.

#include "Runtime/Core/Allocator/STLAllocator.h"

#include <string>

class ShaderErrors
{
public:
    struct Entry
    {
        std::string message;
        std::string file; // empty for messages about the shader text itself
        int line;         // -1 when the message has no source line
        bool warning;
    };
    typedef vector_labeled<Entry, kMemRenderer> Entries;

    void AddShaderError(const std::string& message, int line, bool warning);
    void AddShaderError(const std::string& message, const std::string& file, int line, bool warning);
    // True when any entry is an error, not a warning.
    bool HasErrors() const;
    bool HasErrorsOrWarnings() const { return !m_Entries.empty(); }
    // In set order.
    const Entries& GetEntries() const { return m_Entries; }
    void Clear() { m_Entries.clear(); }

private:
    Entries m_Entries;
};
