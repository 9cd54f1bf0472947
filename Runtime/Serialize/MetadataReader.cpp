#include "Runtime/Serialize/MetadataReader.h"

#include <cstring>

bool MetadataReader::Take(size_t size, const uint8_t** bytes)
{
    if (m_Failed || m_Position > m_Size || size > m_Size - m_Position)
    {
        m_Failed = true;
        return false;
    }
    *bytes = m_Data + m_Position;
    m_Position += size;
    return true;
}

bool MetadataReader::Read16(uint16_t* value)
{
    const uint8_t* b;
    if (!Take(2, &b))
        return false;
    *value = m_BigEndian ? uint16_t((b[0] << 8) | b[1]) : uint16_t(b[0] | (b[1] << 8));
    return true;
}

bool MetadataReader::Read32(uint32_t* value)
{
    const uint8_t* b;
    if (!Take(4, &b))
        return false;
    if (m_BigEndian)
        *value = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
    else
        *value = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    return true;
}

bool MetadataReader::ReadSigned16(int16_t* value)
{
    uint16_t raw;
    if (!Read16(&raw))
        return false;
    *value = int16_t(raw);
    return true;
}

bool MetadataReader::ReadSigned32(int32_t* value)
{
    uint32_t raw;
    if (!Read32(&raw))
        return false;
    *value = int32_t(raw);
    return true;
}

bool MetadataReader::Read64(uint64_t* value)
{
    uint32_t first;
    uint32_t second;
    if (!Read32(&first) || !Read32(&second))
        return false;
    if (m_BigEndian)
        *value = (uint64_t(first) << 32) | second;
    else
        *value = (uint64_t(second) << 32) | first;
    return true;
}

bool MetadataReader::ReadString(std::string* value)
{
    if (m_Failed || m_Position > m_Size)
    {
        m_Failed = true;
        return false;
    }
    size_t left = m_Size - m_Position;
    size_t length = 0;
    if (left != 0)
    {
        const uint8_t* begin = m_Data + m_Position;
        const void* nul = std::memchr(begin, 0, left);
        length = nul != nullptr ? size_t(static_cast<const uint8_t*>(nul) - begin) : left;
        value->assign(reinterpret_cast<const char*>(begin), length);
    }
    else
    {
        value->clear();
    }
    m_Position += length + 1;
    return true;
}
