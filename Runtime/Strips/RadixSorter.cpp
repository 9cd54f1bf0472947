#include "Runtime/Strips/RadixSorter.h"

#include <cstring>

RadixSorter::RadixSorter() : m_Ranks(kMemGeometry), m_Ranks2(kMemGeometry)
{
}

bool RadixSorter::Sort(const int32_t* keys, uint32_t n)
{
    // The order only carries over between sorts of the same keys count; any
    // other count starts from the identity (a smaller one would otherwise
    // hold ranks past its keys).
    if (n != m_Ranks.size())
    {
        m_Ranks.resize_uninitialized(n);
        m_Ranks2.resize_uninitialized(n);
        if (m_Ranks.size() != n || m_Ranks2.size() != n)
            return false;
        for (uint32_t i = 0; i < n; ++i)
            m_Ranks[i] = i;
    }
    if (n == 0)
        return true;

    // One pass builds the four byte histograms and checks whether the keys,
    // in the current order, are already non-decreasing.
    std::memset(m_Histogram, 0, sizeof(m_Histogram));
    bool sorted = true;
    int32_t previous = keys[m_Ranks[0]];
    for (uint32_t i = 0; i < n; ++i)
    {
        uint32_t key = (uint32_t)keys[i];
        m_Histogram[0][key & 0xFF]++;
        m_Histogram[1][(key >> 8) & 0xFF]++;
        m_Histogram[2][(key >> 16) & 0xFF]++;
        m_Histogram[3][key >> 24]++;
        int32_t current = keys[m_Ranks[i]];
        if (current < previous)
            sorted = false;
        previous = current;
    }
    if (sorted)
        return true;

    for (int pass = 0; pass < 4; ++pass)
    {
        const uint32_t* counts = m_Histogram[pass];
        int shift = pass * 8;
        // Every key has the same byte here: this pass would not move anything.
        if (counts[((uint32_t)keys[0] >> shift) & 0xFF] == n)
            continue;
        if (pass < 3)
        {
            m_Offsets[0] = 0;
            for (int b = 1; b < 256; ++b)
                m_Offsets[b] = m_Offsets[b - 1] + counts[b - 1];
        }
        else
        {
            // The top byte carries the sign: buckets 128-255 (negative keys)
            // come before 0-127.
            m_Offsets[128] = 0;
            for (int b = 129; b < 256; ++b)
                m_Offsets[b] = m_Offsets[b - 1] + counts[b - 1];
            m_Offsets[0] = m_Offsets[255] + counts[255];
            for (int b = 1; b < 128; ++b)
                m_Offsets[b] = m_Offsets[b - 1] + counts[b - 1];
        }
        for (uint32_t i = 0; i < n; ++i)
        {
            uint32_t rank = m_Ranks[i];
            uint32_t byte = ((uint32_t)keys[rank] >> shift) & 0xFF;
            m_Ranks2[m_Offsets[byte]++] = rank;
        }
        m_Ranks.swap(m_Ranks2);
    }
    return true;
}
