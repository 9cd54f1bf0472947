#pragma once
// The input manager's axes by name. Scripts look axes up by name every frame,
// so a lookup hashes the name once and visits only the axes of that name, in
// list order, instead of comparing it with every axis. Rebuilt whenever the
// axis list is replaced; main thread only, like the manager.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Input/AxisName.h"
#include "Runtime/Input/InputAxis.h"

#include <cstdint>

class AxisNameIndex
{
public:
    typedef vector_labeled<InputAxis> Axes;

    void Rebuild(const Axes& axes);

    // Calls visit(axis) for every axis of that exact name, in list order,
    // until it returns true; answers whether one did. axes is the list the
    // index was last rebuilt from.
    template<class Visit>
    bool VisitNamed(const Axes& axes, const AxisName& name, Visit visit) const
    {
        for (int i = FindFirst(axes, name); i >= 0; i = m_NextSameName[i])
        {
            if (visit(axes[i]))
                return true;
        }
        return false;
    }

private:
    // A name's length, its first eight bytes and its last eight bytes (the
    // two overlap below 16 bytes; below 8, head holds all and tail is 0):
    // exact for names up to 16 bytes. Loads never leave the name.
    struct Key
    {
        uint64_t head;
        uint64_t tail;
        uint64_t length;
    };

    // Lookups run per script call: everything on their path is inline.
    static Key MakeKey(const AxisName& name)
    {
        const size_t length = name.Length();
        if (length >= 8)
            return Key{name.Load(0, 8), name.Load(length - 8, 8), length};
        if (length >= 4)
            return Key{name.Load(0, 4) | name.Load(length - 4, 4) << 32, 0, length};
        return Key{name.Load(0, length), 0, length};
    }

    static uint32_t Hash(const Key& key)
    {
        const uint64_t mixed = (key.head + key.length) * 0x9E3779B97F4A7C15ull ^ key.tail * 0xC2B2AE3D27D4EB4Full;
        return uint32_t(mixed >> 32) ^ uint32_t(mixed);
    }

    bool SameName(const Key& key, int axis, const Axes& axes, const AxisName& name) const
    {
        const Key& stored = m_Keys[axis];
        if (key.head != stored.head || key.tail != stored.tail || key.length != stored.length)
            return false;
        return key.length <= 16 || name.SameRange(8, key.length - 16, axes[axis].m_Name.data());
    }

    // The first axis of that name, or -1.
    int FindFirst(const Axes& axes, const AxisName& name) const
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

    vector_labeled<Key> m_Keys;
    // Per axis: the next axis of the same name, or -1.
    vector_labeled<int> m_NextSameName;
    // Open addressing, a power of two at least twice the names: each name's
    // first axis, or -1.
    vector_labeled<int> m_Table;
};
