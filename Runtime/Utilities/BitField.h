#pragma once
// A 32-bit set of flags stored under its own type name, as layer masks are.

#include <cstdint>

struct BitField
{
    uint32_t m_Bits;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Bits, "m_Bits");
    }
    static const char* GetTypeString() { return "BitField"; }
};

static_assert(sizeof(BitField) == 4, "a bit field is stored as one 32-bit word");
