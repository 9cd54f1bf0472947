#pragma once
// The player preferences file: every value with its type, in one file.
//
//   "OPRF"          4 bytes
//   version         u32, 1
//   count           u32
//   count entries:  type u8 ('i' int32, 'f' float32, 's' string),
//                   key length u32, key bytes,
//                   value: 4 bytes, or length u32 and the bytes
//   checksum        u32, CRC-32 of every byte before it
//
// Numbers are little-endian. A file that is cut short, has bytes left over
// or fails its checksum is not a preferences file.

#include <cstdint>
#include <map>
#include <string>

struct PlayerPrefsValue
{
    enum Type : uint8_t
    {
        kInt = 'i',
        kFloat = 'f',
        kString = 's',
    };
    Type type;
    int32_t intValue;
    float floatValue;
    std::string stringValue;
};

typedef std::map<std::string, PlayerPrefsValue> PlayerPrefsValues;

std::string EncodePlayerPrefs(const PlayerPrefsValues& values);
// False (values emptied) when bytes are not a whole, intact preferences file.
bool DecodePlayerPrefs(const std::string& bytes, PlayerPrefsValues* values);
