/*
 * Turns the map of typed preference values into the bytes of the preferences file and back.
 * Encoding appends fields through the Put helpers and closes with a checksum over all that
 * precedes it. Decoding walks the bytes with a Reader whose position moves forward past each field
 * read, so fields must be read in exactly the order they were written. DecodeEntries picks the
 * value decoder by file version, and DecodePlayerPrefs runs it once on a body whose checksum
 * matches, or again leniently to salvage a damaged file.
 */
#include "Platform/uikit/PlayerPrefsFile.h"

#include "Runtime/Core/Utilities/Checksum.h"

#include <cstdint>
#include <cstring>

namespace
{
const char kMagic[4] = {'O', 'P', 'R', 'F'};
const uint32_t kFormatVersion = 2;
const char* const kIntegerTypes = "cCiIsSlLqQ";

void PutU32(std::string& out, uint32_t value)
{
    // Shifting out the bytes gives the same file on any host byte order: 258 is written as 2, 1,
    // 0, 0.
    const char bytes[4] = {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                           char((value >> 24) & 0xFF)};
    out.append(bytes, 4);
}

void PutU64(std::string& out, uint64_t value)
{
    PutU32(out, uint32_t(value & 0xFFFFFFFFu));
    PutU32(out, uint32_t(value >> 32));
}

void PutBytes(std::string& out, const std::string& bytes)
{
    PutU32(out, uint32_t(bytes.size()));
    out += bytes;
}

uint32_t Checksum(const char* data, size_t size)
{
    return ComputeCRC32(data, size);
}

// Reads from a byte range; every read checks the bytes that are left.
class Reader
{
public:
    Reader(const char* data, size_t size) : m_Data(data), m_Left(size) {}

    bool U32(uint32_t* value)
    {
        if (m_Left < 4)
            return false;
        // Read as unsigned, since a plain char of 0x80 or more may be negative and would spread
        // its sign into the higher bytes.
        const unsigned char* p = reinterpret_cast<const unsigned char*>(m_Data);
        *value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        Skip(4);
        return true;
    }
    bool U64(uint64_t* value)
    {
        // If only the low half is there, its 4 bytes stay consumed; the decoders give up at the
        // first failed read, so the position no longer matters.
        uint32_t low, high;
        if (!U32(&low) || !U32(&high))
            return false;
        *value = uint64_t(low) | uint64_t(high) << 32;
        return true;
    }
    bool U8(uint8_t* value)
    {
        if (m_Left < 1)
            return false;
        *value = uint8_t(*m_Data);
        Skip(1);
        return true;
    }
    bool Bytes(std::string* value)
    {
        uint32_t length;
        // The length is compared with what is left before anything is copied, so a corrupt length
        // cannot read past the end.
        if (!U32(&length) || length > m_Left)
            return false;
        value->assign(m_Data, length);
        Skip(length);
        return true;
    }
    size_t Left() const { return m_Left; }

private:
    void Skip(size_t count)
    {
        m_Data += count;
        m_Left -= count;
    }

    const char* m_Data;
    size_t m_Left;
};

bool IsNumberType(char objCType)
{
    // strchr also finds the terminating zero of its string, so a zero code has to be excluded by
    // hand.
    return objCType != '\0' && (std::strchr(kIntegerTypes, objCType) != nullptr || objCType == 'f' || objCType == 'd');
}

// Reads one value of the older layout, where the entry's type byte itself tells int32 from
// float32. The results are ordinary number and string values, so the next encoding writes them in
// the current format.
bool DecodeVersion1Value(Reader& reader, uint8_t type, PlayerPrefsValue* value)
{
    uint32_t bits;
    float real;
    switch (type)
    {
    case 'i':
        if (!reader.U32(&bits))
            return false;
        *value = PlayerPrefsValue::Integer('i', int32_t(bits));
        return true;
    case 'f':
        if (!reader.U32(&bits))
            return false;
        // The stored bits are copied rather than cast, which keeps the float exact and respects
        // aliasing rules; widening it to double afterwards loses nothing.
        std::memcpy(&real, &bits, 4);
        *value = PlayerPrefsValue::Real('f', real);
        return true;
    case 's':
        value->type = PlayerPrefsValue::kString;
        return reader.Bytes(&value->bytes);
    default:
        return false;
    }
}

// Reads one value of the current layout. The entry's type byte and a number's C type code are
// separate: 'd' as the entry type means data, while 'd' as the code means double.
bool DecodeVersion2Value(Reader& reader, uint8_t type, PlayerPrefsValue* value)
{
    uint8_t objCType;
    uint64_t bits;
    uint32_t count;
    switch (type)
    {
    case PlayerPrefsValue::kNumber:
        if (!reader.U8(&objCType) || !IsNumberType(char(objCType)) || !reader.U64(&bits))
            return false;
        if (objCType == 'f' || objCType == 'd')
        {
            double real;
            std::memcpy(&real, &bits, 8);
            *value = PlayerPrefsValue::Real(char(objCType), real);
        }
        else
        {
            *value = PlayerPrefsValue::Integer(char(objCType), int64_t(bits));
        }
        return true;
    case PlayerPrefsValue::kString:
    case PlayerPrefsValue::kData:
        value->type = PlayerPrefsValue::Type(type);
        return reader.Bytes(&value->bytes);
    case PlayerPrefsValue::kStringArray:
        value->type = PlayerPrefsValue::kStringArray;
        // Every string takes at least its length word.
        if (!reader.U32(&count) || count > reader.Left() / 4)
            return false;
        // With 10 bytes left a count of 3 has already been refused, so a corrupt count cannot
        // force a huge allocation here.
        value->strings.resize(count);
        for (std::string& text : value->strings)
        {
            if (!reader.Bytes(&text))
                return false;
        }
        return true;
    default:
        return false;
    }
}

// Every entry in order until one does not read; true when all count
// entries read and nothing is left over.
bool DecodeEntries(Reader& reader, PlayerPrefsValues* values)
{
    uint32_t version, count;
    if (!reader.U32(&version) || (version != 1 && version != kFormatVersion) || !reader.U32(&count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t type;
        std::string key;
        // The key precedes the value in both versions, so it can be read before the version is
        // considered.
        if (!reader.U8(&type) || !reader.Bytes(&key))
            return false;
        PlayerPrefsValue value;
        // The value is stored in the map only after it has been read whole, so a half-read entry
        // does not show up. If a key occurs twice, the later entry wins.
        const bool read =
            version == 1 ? DecodeVersion1Value(reader, type, &value) : DecodeVersion2Value(reader, type, &value);
        if (!read)
            return false;
        (*values)[key] = value;
    }
    return reader.Left() == 0;
}
} // namespace

PlayerPrefsValue PlayerPrefsValue::Integer(char objCType, int64_t value)
{
    PlayerPrefsValue result;
    result.type = kNumber;
    result.objCType = objCType;
    result.integer = value;
    // The double copy is inexact beyond 2 to the 53rd, so the conversions below take integer codes
    // from the integer field.
    result.real = double(value);
    return result;
}

// Leaves the integer field at 0; readers must check IsRealNumber before choosing a field.
PlayerPrefsValue PlayerPrefsValue::Real(char objCType, double value)
{
    PlayerPrefsValue result;
    result.type = kNumber;
    result.objCType = objCType;
    result.real = value;
    return result;
}

PlayerPrefsValue PlayerPrefsValue::String(const std::string& text)
{
    PlayerPrefsValue result;
    result.type = kString;
    result.bytes = text;
    return result;
}

PlayerPrefsValue PlayerPrefsValue::Data(const std::string& bytes)
{
    PlayerPrefsValue result;
    result.type = kData;
    result.bytes = bytes;
    return result;
}

PlayerPrefsValue PlayerPrefsValue::StringArray(const std::vector<std::string>& strings)
{
    PlayerPrefsValue result;
    result.type = kStringArray;
    result.strings = strings;
    return result;
}

bool PlayerPrefsValue::IsIntegerNumber() const
{
    return type == kNumber && objCType != '\0' && std::strchr(kIntegerTypes, objCType) != nullptr;
}

bool PlayerPrefsValue::IsRealNumber() const
{
    return type == kNumber && (objCType == 'f' || objCType == 'd');
}

int PlayerPrefsValue::IntValue() const
{
    // Integers keep their low 32 bits instead of saturating: 4294967301 gives 5.
    if (!IsRealNumber())
        return int(integer);
    // Out of range and NaN saturate rather than being undefined.
    if (!(real > -2147483649.0))
        return real != real ? 0 : INT32_MIN;
    // The two bounds differ because the cast truncates toward zero: -2147483648.5 still fits as
    // -2147483648, whereas 2147483648.0 is already one too many.
    if (real >= 2147483648.0)
        return INT32_MAX;
    return int(real);
}

float PlayerPrefsValue::FloatValue() const
{
    return IsRealNumber() ? float(real) : float(integer);
}

std::string EncodePlayerPrefs(const PlayerPrefsValues& values)
{
    std::string out(kMagic, 4);
    PutU32(out, kFormatVersion);
    PutU32(out, uint32_t(values.size()));
    // The map iterates in key order, so equal maps encode to equal bytes. A string "hi" under the
    // key "a" takes 12 bytes: type, 4 for the key length, the key, 4 for the text length and the
    // text.
    for (const auto& entry : values)
    {
        const PlayerPrefsValue& value = entry.second;
        out += char(value.type);
        PutBytes(out, entry.first);
        uint64_t bits = 0;
        switch (value.type)
        {
        case PlayerPrefsValue::kNumber:
            // Decoding stops at a code IsNumberType refuses, so values must be made with one of
            // the known codes.
            out += value.objCType;
            if (value.IsRealNumber())
                std::memcpy(&bits, &value.real, 8);
            else
                bits = uint64_t(value.integer);
            PutU64(out, bits);
            break;
        case PlayerPrefsValue::kString:
        case PlayerPrefsValue::kData:
            PutBytes(out, value.bytes);
            break;
        case PlayerPrefsValue::kStringArray:
            PutU32(out, uint32_t(value.strings.size()));
            for (const std::string& text : value.strings)
                PutBytes(out, text);
            break;
        }
    }
    PutU32(out, Checksum(out.data(), out.size()));
    return out;
}

bool DecodePlayerPrefs(const std::string& bytes, PlayerPrefsValues* values)
{
    values->clear();
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kMagic, 4) != 0)
        return false;
    // The smallest whole file has magic, version, count and checksum, 16 bytes with no entries.
    // Anything shorter goes straight to the salvage below.
    if (bytes.size() >= 4 + 4 + 4 + 4)
    {
        const size_t bodySize = bytes.size() - 4;
        uint32_t stored;
        Reader trailer(bytes.data() + bodySize, 4);
        trailer.U32(&stored);
        Reader reader(bytes.data() + 4, bodySize - 4);
        if (stored == Checksum(bytes.data(), bodySize) && DecodeEntries(reader, values))
            return true;
        // The failed attempt may have stored entries already; the second pass starts from an empty
        // map.
        values->clear();
    }
    // Damaged: the entries that still read, up to the first that does not.
    // A checksum can never read as an entry, which takes more than 4 bytes.
    Reader reader(bytes.data() + 4, bytes.size() - 4);
    // The result is ignored on purpose: whatever this pass reads, the file has been found damaged.
    DecodeEntries(reader, values);
    return false;
}
