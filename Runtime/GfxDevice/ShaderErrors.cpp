/*
 * Keeps shader messages sorted and unique by inserting each one at its lower bound.
 */
#include "Runtime/GfxDevice/ShaderErrors.h"

#include <algorithm>

namespace
{
bool EntryLess(const ShaderErrors::Entry& a, const ShaderErrors::Entry& b)
{
    if (a.line != b.line)
        return a.line < b.line;
    return a.message < b.message;
}
} // namespace

void ShaderErrors::AddShaderError(const std::string& message, int line, bool warning)
{
    AddShaderError(message, std::string(), line, warning);
}

void ShaderErrors::AddShaderError(const std::string& message, const std::string& file, int line, bool warning)
{
    Entry entry = {message, file, line, warning};
    Entries::iterator at = std::lower_bound(m_Entries.begin(), m_Entries.end(), entry, EntryLess);
    // The entry found is not less than the new one; if the new one is not less either, line and
    // text are equal and the first stays. File and warning are not compared.
    if (at != m_Entries.end() && !EntryLess(entry, *at))
        return;
    m_Entries.insert(at, entry);
}

bool ShaderErrors::HasErrors() const
{
    for (const Entry& entry : m_Entries)
    {
        if (!entry.warning)
            return true;
    }
    return false;
}
