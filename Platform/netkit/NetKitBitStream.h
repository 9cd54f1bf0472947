#pragma once
// The networking kit's bit stream: a growable buffer written and read bit by
// bit, most significant bit of each byte first. Multi-byte values travel
// big-endian. Every read past the end answers false, leaves its output
// untouched and does not move the read position.
// Not thread-safe: a stream belongs to one thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A peer's address: IPv4 in network byte order and the port in host order.
struct NetKitAddress
{
    uint32_t ip = 0;
    uint16_t port = 0;

    bool operator==(const NetKitAddress& o) const { return ip == o.ip && port == o.port; }
    bool operator!=(const NetKitAddress& o) const { return !(*this == o); }
};

class NetKitBitStream
{
public:
    // Longest string the kit carries, in bytes; longer texts are cut at a
    // UTF-8 character boundary at or below it.
    static const size_t kMaxStringBytes = 4096;

    NetKitBitStream() = default;
    // A stream to read from a copy of received bytes.
    NetKitBitStream(const uint8_t* data, size_t byteCount);

    void WriteBit(bool bit);
    // The low bitCount bits of value, right-aligned [Limit: 0..32].
    void WriteBits(uint32_t value, int bitCount);
    void WriteBytes(const void* data, size_t byteCount);
    void WriteUInt8(uint8_t value) { WriteBits(value, 8); }
    void WriteUInt16(uint16_t value) { WriteBits(value, 16); }
    void WriteUInt32(uint32_t value) { WriteBits(value, 32); }
    void WriteUInt64(uint64_t value);
    void WriteFloat(float value);
    // Kit times are 64-bit milliseconds.
    void WriteTime(uint64_t milliseconds) { WriteUInt64(milliseconds); }
    // The inverted IPv4 address (32 bits), then the port (16 bits).
    void WriteAddress(const NetKitAddress& address);
    void WriteGUID(uint64_t guid) { WriteUInt64(guid); }
    // A 13-bit byte count, then the bytes; see kMaxStringBytes.
    void WriteString(const std::string& text);

    bool ReadBit(bool& bit);
    bool ReadBits(uint32_t& value, int bitCount);
    bool ReadBytes(void* data, size_t byteCount);
    bool ReadUInt8(uint8_t& value);
    bool ReadUInt16(uint16_t& value);
    bool ReadUInt32(uint32_t& value) { return ReadBits(value, 32); }
    bool ReadUInt64(uint64_t& value);
    bool ReadFloat(float& value);
    bool ReadTime(uint64_t& milliseconds) { return ReadUInt64(milliseconds); }
    bool ReadAddress(NetKitAddress& address);
    bool ReadGUID(uint64_t& guid) { return ReadUInt64(guid); }
    // False for a count above kMaxStringBytes or a short stream.
    bool ReadString(std::string& text);

    size_t GetNumberOfBitsUsed() const { return m_WriteBits; }
    size_t GetNumberOfBytesUsed() const { return (m_WriteBits + 7) / 8; }
    size_t GetReadOffset() const { return m_ReadBits; }
    size_t GetNumberOfUnreadBits() const { return m_WriteBits - m_ReadBits; }
    void SetReadOffset(size_t bits) { m_ReadBits = bits < m_WriteBits ? bits : m_WriteBits; }
    void IgnoreBits(size_t bits) { SetReadOffset(m_ReadBits + bits); }
    const uint8_t* GetData() const { return m_Data.data(); }
    void Reset();

    // The bytes of text WriteString keeps: no character is split.
    static size_t StringCutLength(const std::string& text);

private:
    std::vector<uint8_t> m_Data;
    size_t m_WriteBits = 0;
    size_t m_ReadBits = 0;
};
