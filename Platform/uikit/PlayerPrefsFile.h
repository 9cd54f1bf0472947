#pragma once
// The user defaults file: every value with its property-list type, in one
// file.
//
//   "OPRF"          4 bytes
//   version         u32, 2
//   count           u32
//   count entries:  type u8, key length u32, key bytes, value:
//                   'n' number: the C type code u8 (one of "cCiIsSlLqQfd"),
//                       8 bytes: an int64 for the integer codes, a double
//                       for 'f' and 'd'
//                   's' string, 'd' data: length u32 and the bytes
//                   'a' string array: count u32, then each string as
//                       length u32 and the bytes
//   checksum        u32, CRC-32 of every byte before it
//
// Numbers are little-endian. Version 1 files are still read: their entries
// are 'i' (int32), 'f' (float32) and 's' (string), read as numbers of type
// 'i' and 'f' and strings. A file that is cut short, has bytes left over,
// an unknown type or fails its checksum is damaged: what of it still reads
// is kept.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct PlayerPrefsValue
{
    enum Type : uint8_t
    {
        kNumber = 'n',
        kString = 's',
        kData = 'd',
        kStringArray = 'a',
    };
    Type type = kNumber;
    // Numbers: the C type code, as NSNumber's objCType gives it.
    char objCType = 'i';
    int64_t integer = 0;
    double real = 0.0;
    // Strings (UTF-8) and data.
    std::string bytes;
    std::vector<std::string> strings;

    static PlayerPrefsValue Integer(char objCType, int64_t value);
    static PlayerPrefsValue Real(char objCType, double value);
    static PlayerPrefsValue String(const std::string& text);
    static PlayerPrefsValue Data(const std::string& bytes);
    static PlayerPrefsValue StringArray(const std::vector<std::string>& strings);

    // Whether the objCType is one of the C integer types "cCiIsSlLqQ", or "f"
    // or "d".
    bool IsIntegerNumber() const;
    bool IsRealNumber() const;
    // intValue and floatValue as NSNumber converts.
    int IntValue() const;
    float FloatValue() const;
};

typedef std::map<std::string, PlayerPrefsValue> PlayerPrefsValues;

std::string EncodePlayerPrefs(const PlayerPrefsValues& values);
// True when bytes are a whole, intact preferences file of version 1 or 2.
// Otherwise false, and values holds the entries of a damaged file that read
// in order before the first that does not (none when the magic or the
// version is wrong); when the checksum failed, a changed bit may have
// changed one of them.
bool DecodePlayerPrefs(const std::string& bytes, PlayerPrefsValues* values);
