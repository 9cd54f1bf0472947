#pragma once
// A growing list of 32-bit values kept in linked blocks: the first block holds
// 4096 bytes and each new one twice the one before, so appending never copies
// earlier values. Collapse copies the used part of every block, in order,
// into one array the list owns.

#include <cstdint>

class BlockList
{
public:
    BlockList();
    ~BlockList();
    BlockList(const BlockList&) = delete;
    BlockList& operator=(const BlockList&) = delete;

    // False when no block could be allocated (the value is not stored).
    bool Add(uint32_t value);
    uint32_t GetCount() const { return m_Count; }

    // All values in one array, valid until the next Collapse or the list's
    // end; null for an empty list or when the array cannot be allocated.
    const uint32_t* Collapse();

private:
    struct Block
    {
        Block* next;
        uint32_t capacity;
        uint32_t used;
        uint32_t values[1];
    };
    enum
    {
        kFirstBlockBytes = 4096
    };

    Block* m_First;
    Block* m_Last;
    uint32_t m_Count;
    uint32_t* m_Collapsed;
};
