/*
 * Stores appended values in a chain of heap blocks and hands them out as one flat array on
 * request. Add writes only to the last block, so Collapse, walking from m_First, meets the values
 * in insertion order. The list owns the blocks and the flat array, and its destructor frees both.
 */
#include "Runtime/Strips/BlockList.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

#include <cstddef>
#include <cstring>

BlockList::BlockList() : m_First(nullptr), m_Last(nullptr), m_Count(0), m_Collapsed(nullptr)
{
}

BlockList::~BlockList()
{
    Block* block = m_First;
    while (block != nullptr)
    {
        Block* next = block->next;
        ORREX_FREE(kMemGeometry, block);
        block = next;
    }
    ORREX_FREE(kMemGeometry, m_Collapsed);
}

bool BlockList::Add(uint32_t value)
{
    if (m_Last == nullptr || m_Last->used == m_Last->capacity)
    {
        size_t bytes = m_Last == nullptr ? (size_t)kFirstBlockBytes : (size_t)m_Last->capacity * 4 * 2;
        uint32_t capacity = (uint32_t)(bytes / 4);
        // capacity counts values only: 4096 / 4 = 1024 in the first block, 2048 in the next, with
        // the header's bytes added on top.
        Block* block = (Block*)ORREX_MALLOC(kMemGeometry, offsetof(Block, values) + bytes);
        if (block == nullptr)
            return false;
        block->next = nullptr;
        block->capacity = capacity;
        block->used = 0;
        if (m_Last != nullptr)
            m_Last->next = block;
        else
            m_First = block;
        m_Last = block;
    }
    m_Last->values[m_Last->used++] = value;
    ++m_Count;
    return true;
}

const uint32_t* BlockList::Collapse()
{
    // Freed before the new array is requested, so even a call that fails ends the life of the
    // previous pointer.
    ORREX_FREE(kMemGeometry, m_Collapsed);
    m_Collapsed = nullptr;
    if (m_Count == 0)
        return nullptr;
    m_Collapsed = (uint32_t*)ORREX_MALLOC(kMemGeometry, (size_t)m_Count * 4);
    if (m_Collapsed == nullptr)
        return nullptr;
    uint32_t* out = m_Collapsed;
    for (Block* block = m_First; block != nullptr; block = block->next)
    {
        std::memcpy(out, block->values, (size_t)block->used * 4);
        out += block->used;
    }
    return m_Collapsed;
}
