#pragma once
// The delayed-call queue's entries by object: each object's calls in queue
// order, found by instance ID in one probe of an open-addressing table, so
// that cancelling an object's calls touches only those entries instead of
// the whole queue. Every scripted object cancels its pending Start when it
// leaves its manager; with a scan per cancel a scene of N scripts cost
// O(N^2) (30,000 sprites: 15 s for one frame, 57% of it walking the queue).
//
// Iterator is the queue's; an entry is dereferenced for its `time` and
// `object`. Links are small integers, stable until erased. Main thread only,
// like the queue.

#include "Runtime/Core/Allocator/STLAllocator.h"

#include <cstddef>
#include <cstdint>

template<class Iterator>
class DelayedCallObjectIndex
{
public:
    enum
    {
        kNoLink = -1
    };

    // Links the entry, already in the queue, among its object's calls where
    // the queue put it: after the calls due at or before it. Returns its link.
    int Insert(Iterator entry)
    {
        const int link = NewLink(entry);
        Slot& slot = FindOrAddSlot(entry->object);
        int before = slot.last;
        while (before != kNoLink && entry->time < m_Links[before].entry->time)
            before = m_Links[before].previous;
        Link& added = m_Links[link];
        added.previous = before;
        added.next = before == kNoLink ? slot.first : m_Links[before].next;
        if (added.previous == kNoLink)
            slot.first = link;
        else
            m_Links[added.previous].next = link;
        if (added.next == kNoLink)
            slot.last = link;
        else
            m_Links[added.next].previous = link;
        return link;
    }

    // Unlinks the entry of the link (before the queue erases the entry).
    void Erase(int link)
    {
        Link& erased = m_Links[link];
        const size_t at = FindSlot(erased.entry->object);
        Slot& slot = m_Slots[at];
        if (erased.previous == kNoLink)
            slot.first = erased.next;
        else
            m_Links[erased.previous].next = erased.next;
        if (erased.next == kNoLink)
            slot.last = erased.previous;
        else
            m_Links[erased.next].previous = erased.previous;
        if (slot.first == kNoLink)
            RemoveSlot(at);
        erased.next = m_FreeLinks;
        m_FreeLinks = link;
    }

    // The object's first call in queue order, or kNoLink.
    int First(int object) const
    {
        if (m_SlotCount == 0)
            return kNoLink;
        const size_t at = FindSlot(object);
        return at == kNotFound ? int(kNoLink) : m_Slots[at].first;
    }
    int Next(int link) const { return m_Links[link].next; }
    Iterator Get(int link) const { return m_Links[link].entry; }

private:
    struct Link
    {
        Iterator entry;
        int previous;
        // The next link of the object, or of the free list.
        int next;
    };
    // Empty while first is kNoLink.
    struct Slot
    {
        int object;
        int first;
        int last;
    };
    static const size_t kNotFound = ~size_t(0);
    static const size_t kMinimumSlots = 16;

    // Fibonacci hashing: instance IDs come in runs of even numbers.
    size_t Home(int object) const
    {
        return size_t((uint32_t(object) * 0x9E3779B1u) >> m_Shift);
    }

    size_t FindSlot(int object) const
    {
        const size_t mask = m_Slots.size() - 1;
        for (size_t at = Home(object);; at = (at + 1) & mask)
        {
            const Slot& slot = m_Slots[at];
            if (slot.first == kNoLink)
                return kNotFound;
            if (slot.object == object)
                return at;
        }
    }

    Slot& FindOrAddSlot(int object)
    {
        // At most half full, so that probes stay short and always end.
        if ((m_SlotCount + 1) * 2 > m_Slots.size())
            Rehash(m_Slots.empty() ? kMinimumSlots : m_Slots.size() * 2);
        const size_t mask = m_Slots.size() - 1;
        size_t at = Home(object);
        for (; m_Slots[at].first != kNoLink; at = (at + 1) & mask)
            if (m_Slots[at].object == object)
                return m_Slots[at];
        ++m_SlotCount;
        Slot& slot = m_Slots[at];
        slot.object = object;
        slot.last = kNoLink;
        return slot;
    }

    // Backward-shift deletion: the slots after it that probed past it move
    // up, so that no probe meets a gap before its key.
    void RemoveSlot(size_t at)
    {
        const size_t mask = m_Slots.size() - 1;
        size_t gap = at;
        for (size_t next = (gap + 1) & mask; m_Slots[next].first != kNoLink; next = (next + 1) & mask)
        {
            const size_t home = Home(m_Slots[next].object);
            // Stays when its home lies cyclically in (gap, next].
            const bool stays = gap < next ? (home > gap && home <= next) : (home > gap || home <= next);
            if (!stays)
            {
                m_Slots[gap] = m_Slots[next];
                gap = next;
            }
        }
        m_Slots[gap].first = kNoLink;
        --m_SlotCount;
    }

    void Rehash(size_t slotCount)
    {
        vector_labeled<Slot> old;
        old.swap(m_Slots);
        m_Slots.assign(slotCount, Slot{0, kNoLink, kNoLink});
        m_Shift = 32;
        for (size_t count = slotCount; count > 1; count >>= 1)
            --m_Shift;
        const size_t mask = slotCount - 1;
        for (const Slot& slot : old)
        {
            if (slot.first == kNoLink)
                continue;
            size_t at = Home(slot.object);
            while (m_Slots[at].first != kNoLink)
                at = (at + 1) & mask;
            m_Slots[at] = slot;
        }
    }

    int NewLink(Iterator entry)
    {
        int link = m_FreeLinks;
        if (link != kNoLink)
        {
            m_FreeLinks = m_Links[link].next;
            m_Links[link].entry = entry;
        }
        else
        {
            link = int(m_Links.size());
            m_Links.push_back(Link{entry, kNoLink, kNoLink});
        }
        return link;
    }

    vector_labeled<Slot> m_Slots;
    size_t m_SlotCount = 0;
    int m_Shift = 32;
    vector_labeled<Link> m_Links;
    int m_FreeLinks = kNoLink;
};
