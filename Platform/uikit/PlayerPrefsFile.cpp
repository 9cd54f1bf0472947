#include "Platform/uikit/PlayerPrefsFile.h"

#include <cstring>
#include <zlib.h>

namespace
{
const char kMagic[4] = {'O', 'P', 'R', 'F'};
const uint32_t kFormatVersion = 1;

void PutU32(std::string& out, uint32_t value)
{
    const char bytes[4] = {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                           char((value >> 24) & 0xFF)};
    out.append(bytes, 4);
}

void PutBytes(std::string& out, const std::string& bytes)
{
    PutU32(out, uint32_t(bytes.size()));
    out += bytes;
}

uint32_t Checksum(const char* data, size_t size)
{
    return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(data), uInt(size)));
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
        const unsigned char* p = reinterpret_cast<const unsigned char*>(m_Data);
        *value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        Skip(4);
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

bool DecodeEntries(Reader& reader, PlayerPrefsValues* values)
{
    uint32_t version, count;
    if (!reader.U32(&version) || version != kFormatVersion || !reader.U32(&count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t type;
        std::string key;
        if (!reader.U8(&type) || !reader.Bytes(&key))
            return false;
        PlayerPrefsValue value = {PlayerPrefsValue::kInt, 0, 0.0f, std::string()};
        uint32_t bits;
        switch (type)
        {
        case PlayerPrefsValue::kInt:
            if (!reader.U32(&bits))
                return false;
            value.intValue = int32_t(bits);
            break;
        case PlayerPrefsValue::kFloat:
            if (!reader.U32(&bits))
                return false;
            std::memcpy(&value.floatValue, &bits, 4);
            break;
        case PlayerPrefsValue::kString:
            if (!reader.Bytes(&value.stringValue))
                return false;
            break;
        default:
            return false;
        }
        value.type = PlayerPrefsValue::Type(type);
        (*values)[key] = value;
    }
    return reader.Left() == 0;
}
} // namespace

std::string EncodePlayerPrefs(const PlayerPrefsValues& values)
{
    std::string out(kMagic, 4);
    PutU32(out, kFormatVersion);
    PutU32(out, uint32_t(values.size()));
    for (const auto& entry : values)
    {
        const PlayerPrefsValue& value = entry.second;
        out += char(value.type);
        PutBytes(out, entry.first);
        uint32_t bits = 0;
        switch (value.type)
        {
        case PlayerPrefsValue::kInt:
            PutU32(out, uint32_t(value.intValue));
            break;
        case PlayerPrefsValue::kFloat:
            std::memcpy(&bits, &value.floatValue, 4);
            PutU32(out, bits);
            break;
        case PlayerPrefsValue::kString:
            PutBytes(out, value.stringValue);
            break;
        }
    }
    PutU32(out, Checksum(out.data(), out.size()));
    return out;
}

bool DecodePlayerPrefs(const std::string& bytes, PlayerPrefsValues* values)
{
    values->clear();
    if (bytes.size() < 4 + 4 + 4 + 4 || std::memcmp(bytes.data(), kMagic, 4) != 0)
        return false;
    const size_t bodySize = bytes.size() - 4;
    uint32_t stored;
    Reader trailer(bytes.data() + bodySize, 4);
    trailer.U32(&stored);
    if (stored != Checksum(bytes.data(), bodySize))
        return false;
    Reader reader(bytes.data() + 4, bodySize - 4);
    if (!DecodeEntries(reader, values))
    {
        values->clear();
        return false;
    }
    return true;
}
