/*
 * Packs floats, integers and quaternions into a few bits each and restores them. Packing settles
 * the width, sizes a zeroed byte array and sends the items through BitWriter; unpacking takes them
 * back through BitReader with the same widths in the same order. Nothing in the bytes marks where
 * an item starts, so the stored count and width must match the data, and PackedBitsFit tests
 * whether the bytes suffice. Integers come back exactly, floats and quaternions only
 * approximately. Callers provide destinations large enough for the result.
 */
#include "Runtime/Mesh/PackedBitVector.h"

#include <cmath>
#include <cstring>

namespace
{
// Writes items of up to 32 bits, least significant bit first, from bit 0 of
// byte 0 on. The bytes must be zeroed beforehand.
class BitWriter
{
public:
    explicit BitWriter(uint8_t* data) : m_Data(data), m_Byte(0), m_Bit(0) {}

    // Splits the item at byte boundaries: 10 bits starting at bit 6 go out as 2 bits and then 8.
    // The value's low bits are written first.
    void Write(uint32_t value, int bits)
    {
        int written = 0;
        while (written < bits)
        {
            int room = 8 - m_Bit;
            int take = bits - written < room ? bits - written : room;
            uint32_t part = (value >> written) & ((1u << take) - 1u);
            m_Data[m_Byte] |= (uint8_t)(part << m_Bit);
            written += take;
            m_Bit += take;
            if (m_Bit == 8)
            {
                m_Bit = 0;
                ++m_Byte;
            }
        }
    }

private:
    uint8_t* m_Data;
    size_t m_Byte;
    int m_Bit;
};

// The counterpart of BitWriter, able to start at any bit: bit 21 is bit 5 of byte 2. It does not
// know the length of the data, so the caller must keep reads inside it.
class BitReader
{
public:
    BitReader(const uint8_t* data, uint64_t firstBit) : m_Data(data), m_Byte((size_t)(firstBit / 8)), m_Bit((int)(firstBit % 8))
    {
    }

    uint32_t Read(int bits)
    {
        uint32_t value = 0;
        int read = 0;
        while (read < bits)
        {
            int room = 8 - m_Bit;
            int take = bits - read < room ? bits - read : room;
            uint32_t part = ((uint32_t)m_Data[m_Byte] >> m_Bit) & ((1u << take) - 1u);
            value |= part << read;
            read += take;
            m_Bit += take;
            if (m_Bit == 8)
            {
                m_Bit = 0;
                ++m_Byte;
            }
        }
        return value;
    }

private:
    const uint8_t* m_Data;
    size_t m_Byte;
    int m_Bit;
};

// Rounds up to whole bytes: 3 items of 10 bits are 30 bits and take 4 bytes. The product is formed
// in 64 bits so that large counts do not wrap.
size_t PackedByteCount(uint32_t itemCount, uint32_t bitSize)
{
    return (size_t)(((uint64_t)itemCount * bitSize + 7) / 8);
}

// 2^bits - 1, for bits 0 to 32.
uint32_t MaxItemValue(int bits)
{
    // Shifting a 32-bit value by 32 is undefined, so the full width is a case of its own.
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
}

// The smallest width that holds the value: 0 needs 0 bits, 5 needs 3 and 8 needs 4.
int BitsForValue(uint32_t value)
{
    int bits = 0;
    while (value != 0)
    {
        ++bits;
        value >>= 1;
    }
    return bits;
}

void ResizeZeroed(dynamic_array<uint8_t>& data, size_t bytes)
{
    data.resize_uninitialized(bytes);
    // Clears only if the resize gave the requested size; the packers compare the size again before
    // they write.
    if (data.size() == bytes && bytes != 0)
        std::memset(data.data(), 0, bytes);
}
} // namespace

bool PackedBitsFit(uint32_t itemCount, uint32_t bitSize, size_t byteCount)
{
    // Widths above 32 are refused because BitReader assembles an item in 32 bits.
    return bitSize <= 32 && byteCount >= PackedByteCount(itemCount, bitSize);
}

PackedBitVectorFloat::PackedBitVectorFloat() : m_NumItems(0), m_Range(0.0f), m_Start(0.0f), m_BitSize(0), m_Data(kMemGeometry)
{
}

// Makes one pass for the range and a second to quantise. chunkStride is in bytes, so interleaved
// data can be packed: 3 items with a stride of 16 skip the 4 bytes after each triple.
void PackedBitVectorFloat::Pack(const float* source, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize,
                                bool adjustBitSize)
{
    float minimum = INFINITY;
    float maximum = -INFINITY;
    for (int c = 0; c < chunkCount; ++c)
    {
        const float* chunk = (const float*)((const uint8_t*)source + (size_t)c * chunkStride);
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            // Comparisons with NaN are false, so NaN values do not affect the range.
            minimum = chunk[i] < minimum ? chunk[i] : minimum;
            maximum = chunk[i] > maximum ? chunk[i] : maximum;
        }
    }
    // No values: an empty range rather than infinities.
    m_Range = itemsPerChunk * chunkCount > 0 ? maximum - minimum : 0.0f;
    m_Start = itemsPerChunk * chunkCount > 0 ? minimum : 0.0f;

    if (adjustBitSize)
    {
        // A constant set needs no bits at all; log2(0) has no value.
        if (m_Range == 0.0f)
            bitSize = 0;
        else
        {
            // Here bitSize is the width for a range of 1, and it grows with the range to keep the
            // step size similar. From 10 bits, a range of 5 gives 13 and a range of 0.2 gives 8.
            double adjusted = (double)bitSize + std::ceil(std::log2((double)m_Range));
            // The negated comparison also sends NaN to 32 bits.
            bitSize = !(adjusted < 32.0) ? 32 : adjusted < 1.0 ? 1 : (int)adjusted;
        }
    }
    else if (bitSize > 32)
    {
        bitSize = 32;
    }
    else if (bitSize < 0)
    {
        bitSize = 0;
    }
    m_BitSize = (uint8_t)bitSize;
    m_NumItems = (uint32_t)(itemsPerChunk * chunkCount);
    ResizeZeroed(m_Data, PackedByteCount(m_NumItems, m_BitSize));
    // At width 0 there is nothing to write, as m_Start alone restores each value.
    if (bitSize == 0 || m_Data.size() != PackedByteCount(m_NumItems, m_BitSize))
        return;

    const uint32_t maxValue = MaxItemValue(bitSize);
    const float scale = 1.0f / m_Range;
    BitWriter writer(m_Data.data());
    for (int c = 0; c < chunkCount; ++c)
    {
        const float* chunk = (const float*)((const uint8_t*)source + (size_t)c * chunkStride);
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            uint32_t item = 0;
            // Equal values (range 0) all pack as 0.
            if (m_Range != 0.0f)
            {
                float x = (chunk[i] - m_Start) * scale;
                // NaN packs as 0.
                x = x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
                // At widths above 24 bits the float product can round past
                // the largest item.
                double scaled = (double)(x * (float)maxValue);
                item = scaled >= (double)maxValue ? maxValue : (uint32_t)scaled;
            }
            writer.Write(item, bitSize);
        }
    }
}

void PackedBitVectorFloat::Unpack(float* destination, int itemsPerChunk, int chunkStride, int firstItem,
                                  int chunkCount) const
{
    // -1 asks for as many whole chunks as the stored item count allows.
    if (chunkCount == -1)
        chunkCount = itemsPerChunk > 0 ? (int)(m_NumItems / (uint32_t)itemsPerChunk) : 0;
    const int bits = m_BitSize;
    // A range of 0 makes this infinite at nonzero widths, so each quotient below is 0 and the
    // result is m_Start.
    const float divisor = (float)MaxItemValue(bits) * (1.0f / m_Range);
    BitReader reader(m_Data.data(), (uint64_t)firstItem * bits);
    for (int c = 0; c < chunkCount; ++c)
    {
        float* chunk = (float*)((uint8_t*)destination + (size_t)c * chunkStride);
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            if (bits == 0)
            {
                chunk[i] = m_Start;
                continue;
            }
            uint32_t q = reader.Read(bits);
            // With 4 bits, start 0 and range 2, the value 1.0 was packed as 7.5 cut to 7, and
            // comes back as 7 / 7.5, about 0.933.
            chunk[i] = (float)q / divisor + m_Start;
        }
    }
}

PackedBitVectorInt::PackedBitVectorInt() : m_NumItems(0), m_BitSize(0), m_Data(kMemGeometry)
{
}

namespace
{
// The largest value sets the width for all: values up to 5 take 3 bits each. If all are 0 the
// width is 0 and no bytes are stored. A negative count is treated as 0.
template<class Value>
void PackInts(PackedBitVectorInt& vector, const Value* values, int count)
{
    uint32_t largest = 0;
    for (int i = 0; i < count; ++i)
        largest = (uint32_t)values[i] > largest ? (uint32_t)values[i] : largest;
    int bits = BitsForValue(largest);
    vector.m_BitSize = (uint8_t)bits;
    vector.m_NumItems = (uint32_t)(count > 0 ? count : 0);
    size_t bytes = PackedByteCount(vector.m_NumItems, (uint32_t)bits);
    ResizeZeroed(vector.m_Data, bytes);
    if (bits == 0 || vector.m_Data.size() != bytes)
        return;
    BitWriter writer(vector.m_Data.data());
    for (int i = 0; i < count; ++i)
        writer.Write((uint32_t)values[i], bits);
}

template<class Value>
void UnpackInts(const PackedBitVectorInt& vector, Value* destination)
{
    const int bits = vector.m_BitSize;
    BitReader reader(vector.m_Data.data(), 0);
    // Width 0 means all zeros, with no data to read. A 16-bit destination keeps only the low 16
    // bits of a wider item.
    for (uint32_t i = 0; i < vector.m_NumItems; ++i)
        destination[i] = bits == 0 ? (Value)0 : (Value)reader.Read(bits);
}
} // namespace

void PackedBitVectorInt::Pack(const uint32_t* values, int count)
{
    PackInts(*this, values, count);
}

void PackedBitVectorInt::PackUInt16(const uint16_t* values, int count)
{
    PackInts(*this, values, count);
}

void PackedBitVectorInt::Unpack(uint32_t* destination) const
{
    UnpackInts(*this, destination);
}

void PackedBitVectorInt::UnpackUInt16(uint16_t* destination) const
{
    UnpackInts(*this, destination);
}

PackedBitVectorQuat::PackedBitVectorQuat() : m_NumItems(0), m_Data(kMemGeometry)
{
}

// Each quaternion takes 32 bits: a 3-bit header, then 9 + 10 + 10 bits for three components. The
// one of largest magnitude is left out and rebuilt from unit length, so the input must be
// normalised.
void PackedBitVectorQuat::Pack(const Quaternionf* values, int count)
{
    m_NumItems = (uint32_t)(count > 0 ? count : 0);
    ResizeZeroed(m_Data, (size_t)m_NumItems * 4);
    if (m_Data.size() != (size_t)m_NumItems * 4)
        return;
    BitWriter writer(m_Data.data());
    for (int n = 0; n < count; ++n)
    {
        const float c[4] = {values[n].x, values[n].y, values[n].z, values[n].w};
        // On equal magnitudes the lower index wins.
        int largest = std::fabs(c[0]) >= std::fabs(c[1]) ? 0 : 1;
        if (std::fabs(c[2]) > std::fabs(c[largest]))
            largest = 2;
        if (std::fabs(c[3]) > std::fabs(c[largest]))
            largest = 3;
        // The low two bits name the omitted component and the third holds its sign, which the
        // square root cannot recover: a negative z gives 2 | 4 = 6.
        writer.Write((uint32_t)largest | (c[largest] < 0.0f ? 4u : 0u), 3);
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            // The component after the omitted one, wrapping from w to x, gets the 9 bits. Unpack
            // must use the same rule.
            int bits = i == (largest + 1) % 4 ? 9 : 10;
            // Maps -1..1 to 0..1 before scaling. In 10 bits, 0 becomes 511.5, cut to 511, and
            // returns as about -0.001.
            float x = (c[i] + 1.0f) * 0.5f;
            x = x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
            writer.Write((uint32_t)(x * (float)MaxItemValue(bits)), bits);
        }
    }
}

void PackedBitVectorQuat::Unpack(Quaternionf* destination) const
{
    BitReader reader(m_Data.data(), 0);
    for (uint32_t n = 0; n < m_NumItems; ++n)
    {
        uint32_t header = reader.Read(3);
        int largest = (int)(header & 3u);
        float c[4];
        double sum = 0.0;
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            int bits = i == (largest + 1) % 4 ? 9 : 10;
            c[i] = (float)((double)reader.Read(bits) / ((double)MaxItemValue(bits) * 0.5) - 1.0);
            sum += (double)c[i] * c[i];
        }
        // Quantisation can push the three past unit length; the fourth is then 0.
        double rest = 1.0 - sum;
        // Clamping keeps the square root away from negative input.
        c[largest] = (float)std::sqrt(rest > 0.0 ? rest : 0.0);
        if (header & 4u)
            c[largest] = -c[largest];
        destination[n] = Quaternionf(c[0], c[1], c[2], c[3]);
    }
}
