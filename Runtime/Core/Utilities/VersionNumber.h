#pragma once
// Numeric form of an engine version text such as "3.5.7f6": one digit per
// nibble, major in the top byte, then minor, patch, the release type code and
// three build digits ("3.5.7f6" -> 0x03578006). The scripts' numeric version
// query and the build settings' version checks compare these values.

#include <cstdint>

// Release type codes, in the bits 12-15.
enum VersionReleaseType
{
    kVersionReleaseOther = 0,
    kVersionReleaseDevelopment = 0x2000, // 'd'
    kVersionReleaseAlpha = 0x4000,       // 'a'
    kVersionReleaseBeta = 0x6000,        // 'b'
    kVersionReleaseFinal = 0x8000,       // 'f' and 'r'
};

// An empty text gives 0; a text that ends early leaves the later parts 0 and
// counts as a release ('r').
uint32_t PackVersionNumber(const char* version);
