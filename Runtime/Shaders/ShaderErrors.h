#pragma once
// The messages a shader collects while it is parsed and its programs are
// made; the shader asset reports them. Nothing here prints.

#include "Runtime/Allocator/STLAllocator.h"

#include <string>

class ShaderErrors
{
public:
    struct Entry
    {
        std::string message;
        int line; // -1 when the message has no source line
        bool warning;
    };
    typedef vector_labeled<Entry, kMemRenderer> Entries;

    void AddShaderError(const std::string& message, int line, bool warning);
    bool HasErrorsOrWarnings() const { return !m_Entries.empty(); }
    const Entries& GetEntries() const { return m_Entries; }
    void Clear() { m_Entries.clear(); }

private:
    Entries m_Entries;
};
