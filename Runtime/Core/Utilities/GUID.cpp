/*
 * Fills a GUID with bytes from the system's random device and turns a GUID into its 32-digit text
 * form.
 */
#include "Runtime/Core/Utilities/GUID.h"

#include "Runtime/Core/Utilities/LogAssert.h"

#include <cstdio>
#include <cstring>

GUID GenerateGUID()
{
    unsigned char bytes[16] = {};
    FILE* source = fopen("/dev/urandom", "rb");
    size_t read = source != nullptr ? fread(bytes, 1, sizeof(bytes), source) : 0;
    if (source != nullptr)
        fclose(source);
    // Filled only after the length check, so a failed open or a short read gives all zeros, not a
    // partly random value.
    GUID guid = {{0, 0, 0, 0}};
    if (read != sizeof(bytes))
    {
        ErrorString("Could not read random bytes for a GUID from /dev/urandom");
        return guid;
    }
    // The version and variant fields of a random UUID, as the system's
    // generator sets them.
    bytes[6] = (unsigned char)((bytes[6] & 0x0F) | 0x40);
    bytes[8] = (unsigned char)((bytes[8] & 0x3F) | 0x80);
    std::memcpy(guid.data, bytes, sizeof(bytes));
    return guid;
}

std::string GUIDToString(const GUID& guid)
{
    static const char kHex[] = "0123456789abcdef";
    std::string text(32, '0');
    for (int word = 0; word < 4; ++word)
    {
        // The lowest nibble comes first, so digit 8 of the text is the lowest nibble of data[1].
        for (int nibble = 0; nibble < 8; ++nibble)
            text[word * 8 + nibble] = kHex[(guid.data[word] >> (nibble * 4)) & 0xF];
    }
    return text;
}
