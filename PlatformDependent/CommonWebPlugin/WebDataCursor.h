#pragma once
// A bounded read cursor over the big-endian fields of web data files and
// asset-bundle files: 32-bit numbers and NUL-terminated strings. A read that
// would pass the end fails and leaves the cursor where it was.

#include "Runtime/SerializeTransfer/SerializedFileFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>

class WebDataCursor
{
public:
    WebDataCursor(const uint8_t* begin, const uint8_t* end) : m_Position(begin), m_End(end) {}

    bool ReadU32(uint32_t* value)
    {
        if (Remaining() < 4)
            return false;
        *value = ReadBigEndian32(m_Position);
        m_Position += 4;
        return true;
    }
    // The bytes up to the NUL, which must lie before the end; the cursor
    // moves past it.
    bool ReadString(std::string* value)
    {
        for (const uint8_t* at = m_Position; at < m_End; ++at)
        {
            if (*at != 0)
                continue;
            value->assign(reinterpret_cast<const char*>(m_Position), size_t(at - m_Position));
            m_Position = at + 1;
            return true;
        }
        return false;
    }
    size_t Remaining() const { return size_t(m_End - m_Position); }
    const uint8_t* Position() const { return m_Position; }

private:
    const uint8_t* m_Position;
    const uint8_t* m_End;
};
