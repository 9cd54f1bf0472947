#include "Runtime/Core/Utilities/VersionNumber.h"

namespace
{
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

uint32_t ReleaseTypeCode(char letter)
{
    switch (letter)
    {
        case 'a':
        case 'A':
            return kVersionReleaseAlpha;
        case 'b':
        case 'B':
            return kVersionReleaseBeta;
        case 'd':
        case 'D':
            return kVersionReleaseDevelopment;
        case 'f':
        case 'F':
        case 'r':
        case 'R':
            return kVersionReleaseFinal;
        default:
            return kVersionReleaseOther;
    }
}
} // namespace

uint32_t PackVersionNumber(const char* version)
{
    const char* p = version;
    if (p == nullptr || *p == '\0')
        return 0;

    uint32_t major = uint32_t(*p++ - '0');
    // A '9' never starts a second major digit: the engine's version texts
    // have always been read this way, and stored numbers depend on it.
    if (IsDigit(*p) && *p != '9')
        major = major * 10 + uint32_t(*p++ - '0');

    uint32_t minor = 0, patch = 0, build = 0;
    char type = 'r';
    // Each part is optional; the text ending early leaves the rest 0 and the
    // release type 'r'.
    if (*p == '.' && *++p != '\0')
        minor = uint32_t(*p++ - '0');
    if (*p == '.' && *++p != '\0')
        patch = uint32_t(*p++ - '0');
    if (*p != '\0')
    {
        type = *p++;
        for (int digits = 0; digits < 3 && IsDigit(*p); ++digits)
            build = build * 10 + uint32_t(*p++ - '0');
    }

    return (major / 10 % 10) << 28 | (major % 10) << 24 | (minor % 10) << 20 | (patch % 10) << 16 |
           ReleaseTypeCode(type) | (build / 100 % 10) << 8 | (build / 10 % 10) << 4 | (build % 10);
}
