#pragma once
// Stable least-significant-byte radix sort of signed 32-bit keys that
// produces an order (a permutation of 0 ... n-1) instead of moving the keys.
// Each sort starts from the order the previous one left, so sorting by key A
// and then by key B orders by (B, A). Already-sorted input and bytes that
// every key shares cost no pass.

#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

class RadixSorter
{
public:
    RadixSorter();

    // Reorders by keys[0 .. n-1]. An n other than the previous sort's resets
    // the order to the identity first. False when the rank buffers cannot grow.
    bool Sort(const int32_t* keys, uint32_t n);

    // The indices of the keys in sorted order.
    const uint32_t* GetRanks() const { return m_Ranks.data(); }

private:
    dynamic_array<uint32_t> m_Ranks;
    dynamic_array<uint32_t> m_Ranks2;
    uint32_t m_Histogram[4][256];
    uint32_t m_Offsets[256];
};
