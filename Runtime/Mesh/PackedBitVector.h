#pragma once
// Arrays of fixed-width items packed back to back into bytes: bit j of item i
// is stream bit i x width + j, and stream bit p is bit p mod 8 (least
// significant first) of byte p / 8. The byte array holds
// ceil(items x width / 8) bytes, unused high bits 0. Three forms, all stored
// under the type name "PackedBitVector": quantised floats, unsigned integers
// and rotations. Any thread; no shared state.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

// Whether data of byteCount bytes can hold itemCount items of bitSize bits
// (bitSize at most 32).
bool PackedBitsFit(uint32_t itemCount, uint32_t bitSize, size_t byteCount);

// Floats quantised over [m_Start, m_Start + m_Range].
struct PackedBitVectorFloat
{
    uint32_t m_NumItems;
    float m_Range;
    float m_Start;
    uint8_t m_BitSize; // 0 to 32
    dynamic_array<uint8_t> m_Data;

    PackedBitVectorFloat();

    // Packs chunkCount x itemsPerChunk floats read from chunks chunkStride
    // bytes apart. With adjustBitSize the width grows by ceil(log2(range))
    // (shrinks for ranges below 1) and is kept within 1 to 32, except that a
    // range of 0 packs at width 0; without it the width is limited to 32.
    void Pack(const float* source, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize,
              bool adjustBitSize);
    // Unpacks into chunks chunkStride bytes apart from item firstItem on;
    // chunkCount -1 means m_NumItems / itemsPerChunk chunks. Width 0 gives
    // m_Start for every item. The caller checks IsConsistent first.
    void Unpack(float* destination, int itemsPerChunk, int chunkStride, int firstItem = 0, int chunkCount = -1) const;
    // The width is at most 32 and the bytes hold every item.
    bool IsConsistent() const { return m_BitSize <= 32 && PackedBitsFit(m_NumItems, m_BitSize, m_Data.size()); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
    static const char* GetTypeString() { return "PackedBitVector"; }
};

// Unsigned integers at the width their largest value needs.
struct PackedBitVectorInt
{
    uint32_t m_NumItems;
    uint8_t m_BitSize;
    dynamic_array<uint8_t> m_Data;

    PackedBitVectorInt();

    // Width: 0 when every value is 0, else the position of the largest
    // value's highest set bit + 1 (32 for 0xFFFFFFFF).
    void Pack(const uint32_t* values, int count);
    void PackUInt16(const uint16_t* values, int count);
    // All m_NumItems items, each masked to the width; the 16-bit form keeps
    // the low 16 bits. The caller checks IsConsistent first.
    void Unpack(uint32_t* destination) const;
    void UnpackUInt16(uint16_t* destination) const;
    bool IsConsistent() const { return m_BitSize <= 32 && PackedBitsFit(m_NumItems, m_BitSize, m_Data.size()); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
    static const char* GetTypeString() { return "PackedBitVector"; }
};

// Rotations at 32 bits each: a 3-bit header naming the largest component and
// its sign, then the other three components at 9, 10 and 10 bits.
struct PackedBitVectorQuat
{
    uint32_t m_NumItems;
    dynamic_array<uint8_t> m_Data;

    PackedBitVectorQuat();

    void Pack(const Quaternionf* values, int count);
    // All m_NumItems rotations. The caller checks IsConsistent first.
    void Unpack(Quaternionf* destination) const;
    bool IsConsistent() const { return PackedBitsFit(m_NumItems, 32, m_Data.size()); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
    }
    static const char* GetTypeString() { return "PackedBitVector"; }
};
