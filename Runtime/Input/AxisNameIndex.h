#pragma once
// The input manager's axes by name. Scripts look axes up by name every frame,
// so a lookup hashes the name once and visits only the axes of that name, in
// list order, instead of comparing it with every axis. Rebuilt whenever the
// axis list is replaced; main thread only, like the manager.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Input/InputAxis.h"

#include <cstdint>
#include <string_view>

class AxisNameIndex
{
public:
    typedef vector_labeled<InputAxis> Axes;

    void Rebuild(const Axes& axes);

    // Calls visit(axis) for every axis of that exact name, in list order,
    // until it returns true; answers whether one did. axes is the list the
    // index was last rebuilt from.
    template<class Visit>
    bool VisitNamed(const Axes& axes, std::string_view name, Visit visit) const
    {
        for (int i = FindFirst(axes, name); i >= 0; i = m_NextSameName[i])
        {
            if (visit(axes[i]))
                return true;
        }
        return false;
    }

private:
    // A name's length, its first eight bytes and the (up to) eight bytes
    // after those at its end, zero-padded: exact for names up to 16 bytes.
    struct Key
    {
        uint64_t head;
        uint64_t tail;
        uint64_t length;
    };

    static Key MakeKey(std::string_view name);
    static uint32_t Hash(const Key& key);
    bool SameName(const Key& key, int axis, const Axes& axes, std::string_view name) const;
    // The first axis of that name, or -1.
    int FindFirst(const Axes& axes, std::string_view name) const;

    vector_labeled<Key> m_Keys;
    // Per axis: the next axis of the same name, or -1.
    vector_labeled<int> m_NextSameName;
    // Open addressing, a power of two at least twice the names: each name's
    // first axis, or -1.
    vector_labeled<int> m_Table;
};
