#pragma once
// 128-bit identifier as four 32-bit words.

#include <cstdint>
#include <string>

struct GUID
{
    uint32_t data[4];

    bool operator==(const GUID& other) const
    {
        return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] &&
               data[3] == other.data[3];
    }
    bool operator!=(const GUID& other) const { return !(*this == other); }
};

// A random (version 4) UUID, its 16 bytes copied into the words in memory
// order. Logs and gives all zeros when no random bytes can be had.
GUID GenerateGUID();

// 32 lower-case hex digits, 8 per word in word order, each word written from
// its least significant nibble up: the word 0x12345678 gives "87654321".
std::string GUIDToString(const GUID& guid);
