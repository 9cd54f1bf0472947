/*
 * Keeps one string for the whole process: setting replaces it, getting returns a copy.
 */
#include "PlatformDependent/iPhonePlayer/CopyBuffer.h"

namespace
{
std::string g_CopyBuffer;
}

std::string GetCopyBuffer()
{
    return g_CopyBuffer;
}

void SetCopyBuffer(const std::string& text)
{
    g_CopyBuffer = text;
}
