/*
 * Packs values into a byte vector bit by bit and takes them out again. Writes append at
 * m_WriteBits while reads advance m_ReadBits, and since no types are stored, a reader has to ask
 * for the same widths in the same order as the writer. Multi-bit writes go down to WriteBit,
 * except byte runs that start on a byte boundary, which are copied whole. Reads made of several
 * parts check the full size first or put the position back, so a failed one consumes nothing.
 */
#include "Platform/netkit/NetKitBitStream.h"

#include <arpa/inet.h>
#include <cstring>

namespace
{
const int kStringLengthBits = 13; // holds 0..kMaxStringBytes (4096 < 8192)
}

NetKitBitStream::NetKitBitStream(const uint8_t* data, size_t byteCount)
    : m_Data(data, data + byteCount), m_WriteBits(byteCount * 8)
{
}

void NetKitBitStream::Reset()
{
    m_Data.clear();
    m_WriteBits = 0;
    m_ReadBits = 0;
}

void NetKitBitStream::WriteBit(bool bit)
{
    // A zero byte is added only once the last one is full, which keeps m_Data at
    // GetNumberOfBytesUsed() bytes. With 9 bits written, the next goes into byte 1 under mask
    // 0x40.
    if (m_WriteBits % 8 == 0)
        m_Data.push_back(0);
    if (bit)
        m_Data[m_WriteBits / 8] |= uint8_t(0x80u >> (m_WriteBits % 8));
    ++m_WriteBits;
}

void NetKitBitStream::WriteBits(uint32_t value, int bitCount)
{
    for (int i = bitCount - 1; i >= 0; --i)
        WriteBit((value >> i) & 1u);
}

void NetKitBitStream::WriteBytes(const void* data, size_t byteCount)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // On a byte boundary m_Data ends exactly at the write position, so appending whole bytes gives
    // the same stream as the bitwise loop below.
    if (m_WriteBits % 8 == 0)
    {
        m_Data.insert(m_Data.end(), bytes, bytes + byteCount);
        m_WriteBits += byteCount * 8;
        return;
    }
    for (size_t i = 0; i < byteCount; ++i)
        WriteBits(bytes[i], 8);
}

void NetKitBitStream::WriteUInt64(uint64_t value)
{
    WriteBits(uint32_t(value >> 32), 32);
    WriteBits(uint32_t(value), 32);
}

void NetKitBitStream::WriteFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteBits(bits, 32);
}

void NetKitBitStream::WriteAddress(const NetKitAddress& address)
{
    // The address bytes in their network order, each inverted.
    WriteBits(~ntohl(address.ip), 32);
    WriteBits(address.port, 16);
}

size_t NetKitBitStream::StringCutLength(const std::string& text)
{
    if (text.size() <= kMaxStringBytes)
        return text.size();
    // text[cut] is the first byte left out. If a two-byte character lies at 4095 and 4096, the
    // continuation byte at 4096 moves cut to 4095, and the whole character is dropped.
    size_t cut = kMaxStringBytes;
    // Back off over continuation bytes so the cut lands before a lead byte.
    while (cut > 0 && (uint8_t(text[cut]) & 0xC0u) == 0x80u)
        --cut;
    return cut;
}

void NetKitBitStream::WriteString(const std::string& text)
{
    size_t length = StringCutLength(text);
    WriteBits(uint32_t(length), kStringLengthBits);
    WriteBytes(text.data(), length);
}

bool NetKitBitStream::ReadBit(bool& bit)
{
    if (m_ReadBits >= m_WriteBits)
        return false;
    bit = (m_Data[m_ReadBits / 8] & (0x80u >> (m_ReadBits % 8))) != 0;
    ++m_ReadBits;
    return true;
}

bool NetKitBitStream::ReadBits(uint32_t& value, int bitCount)
{
    if (GetNumberOfUnreadBits() < size_t(bitCount))
        return false;
    uint32_t result = 0;
    for (int i = 0; i < bitCount; ++i)
    {
        bool bit = false;
        ReadBit(bit);
        result = (result << 1) | (bit ? 1u : 0u);
    }
    value = result;
    return true;
}

bool NetKitBitStream::ReadBytes(void* data, size_t byteCount)
{
    // Dividing the unread bits, rather than multiplying byteCount, keeps a huge count from
    // overflowing the test.
    if (GetNumberOfUnreadBits() / 8 < byteCount)
        return false;
    uint8_t* bytes = static_cast<uint8_t*>(data);
    if (m_ReadBits % 8 == 0)
    {
        if (byteCount != 0)
            std::memcpy(bytes, m_Data.data() + m_ReadBits / 8, byteCount);
        m_ReadBits += byteCount * 8;
        return true;
    }
    for (size_t i = 0; i < byteCount; ++i)
    {
        uint32_t byte = 0;
        ReadBits(byte, 8);
        bytes[i] = uint8_t(byte);
    }
    return true;
}

bool NetKitBitStream::ReadUInt8(uint8_t& value)
{
    uint32_t bits;
    if (!ReadBits(bits, 8))
        return false;
    value = uint8_t(bits);
    return true;
}

bool NetKitBitStream::ReadUInt16(uint16_t& value)
{
    uint32_t bits;
    if (!ReadBits(bits, 16))
        return false;
    value = uint16_t(bits);
    return true;
}

bool NetKitBitStream::ReadUInt64(uint64_t& value)
{
    // Tested for both halves at once, so that a short stream cannot lose its first half to a
    // failed read.
    if (GetNumberOfUnreadBits() < 64)
        return false;
    uint32_t high = 0, low = 0;
    ReadBits(high, 32);
    ReadBits(low, 32);
    value = (uint64_t(high) << 32) | low;
    return true;
}

bool NetKitBitStream::ReadFloat(float& value)
{
    uint32_t bits;
    if (!ReadBits(bits, 32))
        return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool NetKitBitStream::ReadAddress(NetKitAddress& address)
{
    if (GetNumberOfUnreadBits() < 48)
        return false;
    uint32_t inverted = 0, port = 0;
    ReadBits(inverted, 32);
    ReadBits(port, 16);
    address.ip = htonl(~inverted);
    address.port = uint16_t(port);
    return true;
}

bool NetKitBitStream::ReadString(std::string& text)
{
    size_t start = m_ReadBits;
    uint32_t length = 0;
    // Thirteen bits can hold up to 8191, so a count above the limit is possible and refused. The
    // count is already consumed by then, hence the return to start.
    if (!ReadBits(length, kStringLengthBits) || length > kMaxStringBytes
        || GetNumberOfUnreadBits() / 8 < length)
    {
        m_ReadBits = start;
        return false;
    }
    std::string result(length, '\0');
    ReadBytes(&result[0], length);
    text.swap(result);
    return true;
}
