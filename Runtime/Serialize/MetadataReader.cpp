/*
 * Decodes 64-bit numbers and strings on top of the header's bounds-checked reads.
 */
#include "Runtime/Serialize/MetadataReader.h"

#include <cstring>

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
    // A string without a NUL leaves the position at m_Size + 1. This test has to come before the
    // subtraction below, which would otherwise wrap to a huge length.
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
