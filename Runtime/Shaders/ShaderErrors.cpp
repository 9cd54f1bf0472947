/*
 * Appends messages in arrival order without filtering, so repeats are kept.
 */
#include "Runtime/Shaders/ShaderErrors.h"

void ShaderErrors::AddShaderError(const std::string& message, int line, bool warning)
{
    m_Entries.push_back({message, line, warning});
}
