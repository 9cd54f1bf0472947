#pragma once
// Reads the numbers and strings of a serialized file's metadata in either
// byte order. Every read stays inside the buffer: one that would leave it
// fails, and so does every read after it.

#include "Runtime/SerializeTransfer/SerializedFileFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>

class MetadataReader
{
public:
    MetadataReader(const uint8_t* data, size_t size, bool bigEndian)
        : m_Data(data), m_Size(size), m_Position(0), m_BigEndian(bigEndian), m_Failed(false)
    {
    }

    bool Read16(uint16_t* value)
    {
        const uint8_t* b;
        if (!Take(2, &b))
            return false;
        *value = Decode16(b);
        return true;
    }
    bool Read32(uint32_t* value)
    {
        const uint8_t* b;
        if (!Take(4, &b))
            return false;
        *value = Decode32(b);
        return true;
    }
    bool ReadSigned16(int16_t* value)
    {
        uint16_t raw;
        if (!Read16(&raw))
            return false;
        *value = int16_t(raw);
        return true;
    }
    bool ReadSigned32(int32_t* value)
    {
        uint32_t raw;
        if (!Read32(&raw))
            return false;
        *value = int32_t(raw);
        return true;
    }
    // Big-endian: two swapped 32-bit halves, high half first.
    bool Read64(uint64_t* value);
    // Ends at its NUL byte or at the end of the metadata; the position then
    // moves one byte past it.
    bool ReadString(std::string* value);

    // The next size bytes as they are, for a caller that decodes a run of
    // fixed-size records itself; null (and failed) past the end.
    const uint8_t* ReadBytes(size_t size)
    {
        const uint8_t* bytes;
        return Take(size, &bytes) ? bytes : nullptr;
    }
    // A 32-bit or 16-bit number in the metadata's byte order at bytes.
    uint32_t Decode32(const uint8_t* b) const
    {
        return m_BigEndian ? ReadBigEndian32(b)
                           : uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    }
    uint16_t Decode16(const uint8_t* b) const
    {
        return m_BigEndian ? uint16_t((b[0] << 8) | b[1]) : uint16_t(b[0] | (b[1] << 8));
    }

    size_t GetBytesLeft() const { return m_Position < m_Size ? m_Size - m_Position : 0; }
    bool HasFailed() const { return m_Failed; }
    bool IsBigEndian() const { return m_BigEndian; }

private:
    bool Take(size_t size, const uint8_t** bytes)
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

    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position;
    bool m_BigEndian;
    bool m_Failed;
};
