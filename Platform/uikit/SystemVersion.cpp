/*
 * Compares dotted versions part by part: both strings become lists of numbers, the shorter is
 * padded with zeros, and the first part that differs decides.
 */
#include "Platform/uikit/SystemVersion.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
std::vector<long> VersionParts(const char* version)
{
    std::vector<long> parts;
    std::string text(version);
    size_t start = 0;
    for (;;)
    {
        const size_t dot = text.find('.', start);
        // strtol stops at the first character that is no digit and gives 0 for an empty part, so
        // "6.1b2" reads as 6, 1.
        parts.push_back(std::strtol(text.substr(start, dot - start).c_str(), nullptr, 10));
        if (dot == std::string::npos)
            return parts;
        start = dot + 1;
    }
}
} // namespace

const char* GetSystemVersion()
{
    return "6.1";
}

bool SystemVersionAtLeast(const char* version, const char* required)
{
    std::vector<long> a = VersionParts(version);
    std::vector<long> b = VersionParts(required);
    const size_t count = a.size() > b.size() ? a.size() : b.size();
    a.resize(count, 0);
    b.resize(count, 0);
    for (size_t i = 0; i < count; ++i)
    {
        if (a[i] != b[i])
            return a[i] > b[i];
    }
    // Equal versions count as enough: "6" satisfies "6.0".
    return true;
}
