/*
 * Mixes the string in byte by byte; clearing the top nibble each round keeps h below 2^28, so the
 * next shift loses no bits.
 */
#include "Runtime/Core/Utilities/BindingStringHash.h"

uint32_t BindingStringHash(const char* text)
{
    uint32_t h = 0;
    for (const char* p = text; *p != '\0'; ++p)
    {
        h = (h << 4) + uint32_t(int32_t(static_cast<signed char>(*p)));
        const uint32_t g = h & 0xF0000000u;
        h = h ^ g ^ (g >> 24);
    }
    return h;
}
