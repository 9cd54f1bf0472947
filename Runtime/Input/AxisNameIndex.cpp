/*
 * Builds the hash table and the same-name chains that lookups by axis name walk: the first axis of
 * a name claims a free slot, and each later one is linked behind the one before it.
 */
#include "Runtime/Input/AxisNameIndex.h"

void AxisNameIndex::Rebuild(const Axes& axes)
{
    const int count = int(axes.size());
    m_Keys.resize(count);
    m_NextSameName.assign(count, -1);
    // The table is at most half full, so a probe always reaches an empty slot and ends: 17 axes
    // give 64 slots.
    size_t tableSize = 4;
    while (tableSize < size_t(count) * 2)
        tableSize *= 2;
    m_Table.assign(tableSize, -1);

    // Each name's last axis so far, by table slot, to chain in list order.
    vector_labeled<int> last(tableSize, -1);
    const uint32_t mask = uint32_t(tableSize - 1);
    for (int i = 0; i < count; ++i)
    {
        const AxisName name(axes[i].m_Name);
        m_Keys[i] = MakeKey(name);
        uint32_t slot = Hash(m_Keys[i]) & mask;
        while (m_Table[slot] >= 0 && !SameName(m_Keys[i], m_Table[slot], axes, name))
            slot = (slot + 1) & mask;
        if (m_Table[slot] < 0)
            m_Table[slot] = i;
        else
            m_NextSameName[last[slot]] = i;
        last[slot] = i;
    }
}
