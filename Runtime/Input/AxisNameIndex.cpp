#include "Runtime/Input/AxisNameIndex.h"

#include <algorithm>
#include <cstring>

namespace
{
// Up to eight bytes as one little-endian word, zero-padded; a whole word is
// one load, no library call.
uint64_t LoadWord(const char* bytes, size_t count)
{
    uint64_t word = 0;
    if (count == 8)
    {
        std::memcpy(&word, bytes, 8);
        return word;
    }
    for (size_t i = 0; i < count; ++i)
        word |= uint64_t(uint8_t(bytes[i])) << (8 * i);
    return word;
}
} // namespace

AxisNameIndex::Key AxisNameIndex::MakeKey(std::string_view name)
{
    const size_t length = name.size();
    const size_t tailLength = length > 8 ? std::min<size_t>(length - 8, 8) : 0;
    return Key{LoadWord(name.data(), std::min<size_t>(length, 8)), LoadWord(name.data() + length - tailLength, tailLength),
               length};
}

uint32_t AxisNameIndex::Hash(const Key& key)
{
    const uint64_t mixed = (key.head + key.length) * 0x9E3779B97F4A7C15ull ^ key.tail * 0xC2B2AE3D27D4EB4Full;
    return uint32_t(mixed >> 32) ^ uint32_t(mixed);
}

bool AxisNameIndex::SameName(const Key& key, int axis, const Axes& axes, std::string_view name) const
{
    const Key& stored = m_Keys[axis];
    if (key.head != stored.head || key.tail != stored.tail || key.length != stored.length)
        return false;
    return key.length <= 16 || std::memcmp(name.data() + 8, axes[axis].m_Name.data() + 8, key.length - 16) == 0;
}

int AxisNameIndex::FindFirst(const Axes& axes, std::string_view name) const
{
    if (m_Table.empty())
        return -1;
    const Key key = MakeKey(name);
    const uint32_t mask = uint32_t(m_Table.size() - 1);
    for (uint32_t slot = Hash(key) & mask;; slot = (slot + 1) & mask)
    {
        const int first = m_Table[slot];
        if (first < 0 || SameName(key, first, axes, name))
            return first;
    }
}

void AxisNameIndex::Rebuild(const Axes& axes)
{
    const int count = int(axes.size());
    m_Keys.resize(count);
    m_NextSameName.assign(count, -1);
    size_t tableSize = 4;
    while (tableSize < size_t(count) * 2)
        tableSize *= 2;
    m_Table.assign(tableSize, -1);

    // Each name's last axis so far, by table slot, to chain in list order.
    vector_labeled<int> last(tableSize, -1);
    const uint32_t mask = uint32_t(tableSize - 1);
    for (int i = 0; i < count; ++i)
    {
        const std::string_view name = axes[i].m_Name;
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
