#pragma once
// A 32-bit set stored as the node "BitField" with one field "m_Bits": one bit
// per layer in culling and light masks and in scripts' layer masks.

#include <cstdint>

struct BitField
{
    uint32_t m_Bits;

    BitField() : m_Bits(0) {}
    explicit BitField(uint32_t bits) : m_Bits(bits) {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", 0x400001);
    }
    static const char* GetTypeString() { return "BitField"; }
};

static_assert(sizeof(BitField) == 4, "a bit field is stored as one 32-bit word");
