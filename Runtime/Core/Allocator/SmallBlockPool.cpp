/*
 * Carves small blocks from aligned chunks and recycles them in linked runs. Take serves a run from
 * the class's stack first and carves new blocks only when that stack is empty, getting further
 * chunks from NewChunk; Give pushes blocks back or joins them to the top run. NewChunk fills in a
 * chunk completely before Register publishes it in the two-level table, because FindBlock reads
 * that table without the mutex that guards the rest.
 */
#include "Runtime/Core/Allocator/SmallBlockPool.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Works for multiples that are not powers of two as well; RoundUp(40, 16) is 55 / 16 * 16 = 48.
inline size_t RoundUp(size_t value, size_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}
} // namespace

// Weak: present only when AddressSanitizer's runtime is linked in.
extern "C" void __asan_poison_memory_region(void const volatile* address, size_t size) __attribute__((weak));

bool SmallBlockPoolsEnabled()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    // An unresolved weak symbol has a null address, so this tests for the runtime without calling
    // it.
    return &__asan_poison_memory_region == nullptr;
#endif
}

// The free runs link blocks that lie inside the chunks, so only the arrays listing them are freed
// here, not the blocks.
SmallBlockPool::~SmallBlockPool()
{
    for (RunStack& stack : m_Free)
        free(stack.runs);
    for (size_t i = 0; i < m_ChunkCount; ++i)
        free(m_Chunks[i]);
    free(m_Chunks);
    if (Leaf* root = m_Root.load(std::memory_order_relaxed))
    {
        for (size_t i = 0; i < kRootEntries; ++i)
            free(root[i].load(std::memory_order_relaxed));
        free(root);
    }
}

SmallBlockChunk* SmallBlockPool::NewChunk(int sizeClass)
{
    void* memory = nullptr;
    // Aligning a chunk to its own size lets ChunkOf find it by clearing the low 16 bits of a
    // block's address.
    if (posix_memalign(&memory, kChunkSize, kChunkSize) != 0)
        return nullptr;
    SmallBlockChunk* chunk = static_cast<SmallBlockChunk*>(memory);
    const size_t stride = ClassSize(sizeClass);
    // The size table grows with the block count; the blocks start after it,
    // 16-byte aligned.
    size_t count = (kChunkSize - sizeof(SmallBlockChunk)) / stride;
    // The first count ignores the size table, so it is lowered until both fit. For 16-byte blocks
    // it starts at 4094 and ends at 3639: the header and table round up to 7312 bytes, the blocks
    // take 58224, together exactly 65536.
    while (RoundUp(sizeof(SmallBlockChunk) + count * sizeof(uint16_t), kGranularity) + count * stride > kChunkSize)
        --count;
    chunk->stride = uint32_t(stride);
    // Rounded up, since rounding down would put exact multiples one index too low. With stride 48
    // this is 89478486, and offset 96 gives index 2; 89478485 would give 1.
    chunk->reciprocal = uint32_t(((uint64_t(1) << 32) + stride - 1) / stride);
    chunk->firstOffset = uint32_t(RoundUp(sizeof(SmallBlockChunk) + count * sizeof(uint16_t), kGranularity));
    chunk->blockCount = uint32_t(count);
    chunk->carved = 0;
    chunk->sizeClass = sizeClass;
    // posix_memalign does not clear memory, and a size other than 0 would make a free block look
    // live.
    std::memset(chunk->Sizes(), 0, count * sizeof(uint16_t));
    if (!Register(chunk))
    {
        free(chunk);
        return nullptr;
    }
    m_ChunkBytes += kChunkSize;
    m_HeaderBytes += chunk->firstOffset;
    return chunk;
}

bool SmallBlockPool::Register(SmallBlockChunk* chunk)
{
    if (m_ChunkCount == m_ChunkCapacity)
    {
        const size_t capacity = m_ChunkCapacity == 0 ? 64 : m_ChunkCapacity * 2;
        void* grown = realloc(m_Chunks, capacity * sizeof(SmallBlockChunk*));
        if (grown == nullptr)
            return false;
        m_Chunks = static_cast<SmallBlockChunk**>(grown);
        m_ChunkCapacity = capacity;
    }
    Leaf* root = m_Root.load(std::memory_order_relaxed);
    if (root == nullptr)
    {
        root = static_cast<Leaf*>(calloc(kRootEntries, sizeof(Leaf)));
        if (root == nullptr)
            return false;
        m_TableBytes += kRootEntries * sizeof(Leaf);
        m_Root.store(root, std::memory_order_release);
    }
    const uintptr_t address = reinterpret_cast<uintptr_t>(chunk);
    // A higher address would index past the end of the root table.
    if ((address >> kAddressBits) != 0)
        return false;
    Slot* leaf = root[address >> kLeafShift].load(std::memory_order_relaxed);
    if (leaf == nullptr)
    {
        leaf = static_cast<Slot*>(calloc(kLeafEntries, sizeof(Slot)));
        if (leaf == nullptr)
            return false;
        m_TableBytes += kLeafEntries * sizeof(Slot);
        root[address >> kLeafShift].store(leaf, std::memory_order_release);
    }
    // For address 0x7F1234560000 the root index is 0x7F12 and the leaf index 0x3456. The release
    // store pairs with the acquire load in FindBlock, so a reader that sees the chunk also sees
    // its header and cleared sizes.
    leaf[(address >> kChunkShift) & kLeafMask].store(chunk, std::memory_order_release);
    // Listed only after the last possible failure: NewChunk frees a chunk that was not registered,
    // and the destructor must not free it again.
    m_Chunks[m_ChunkCount++] = chunk;
    return true;
}

size_t SmallBlockPool::Take(int sizeClass, size_t count, void** head)
{
    RunStack& stack = m_Free[sizeClass];
    if (stack.count != 0)
    {
        Run& top = stack.runs[stack.count - 1];
        if (count == 1 && top.count > 1)
        {
            void* block = top.head;
            top.head = *static_cast<void**>(block);
            --top.count;
            *static_cast<void**>(block) = nullptr;
            *head = block;
            return 1;
        }
        *head = top.head;
        // The entry stays readable through top, because lowering the count does not overwrite it.
        --stack.count;
        return top.count;
    }

    void* first = nullptr;
    // Points to where the next block's address goes: first, then the first word of the block
    // carved last. If nothing is carved, the head becomes null.
    void** link = &first;
    size_t taken = 0;
    while (taken < count)
    {
        SmallBlockChunk* chunk = m_Carving[sizeClass];
        if (chunk == nullptr || chunk->carved == chunk->blockCount)
        {
            chunk = NewChunk(sizeClass);
            // A null from a failed NewChunk is stored too, so the next Take tries again; blocks
            // already carved in this call are still returned.
            m_Carving[sizeClass] = chunk;
            if (chunk == nullptr)
                break;
        }
        while (taken < count && chunk->carved < chunk->blockCount)
        {
            void* block = chunk->Block(chunk->carved++);
            *link = block;
            link = static_cast<void**>(block);
            ++taken;
        }
    }
    *link = nullptr;
    *head = first;
    return taken;
}

void SmallBlockPool::Give(int sizeClass, void* head, void* tail, size_t count)
{
    RunStack& stack = m_Free[sizeClass];
    // A top run of 20 takes in 12 more blocks to reach 32, while 13 would start a run of their
    // own.
    if (stack.count != 0 && stack.runs[stack.count - 1].count + count <= kRunLength)
    {
        Run& top = stack.runs[stack.count - 1];
        *static_cast<void**>(tail) = top.head;
        top.head = head;
        top.count += count;
        return;
    }
    if (stack.count == stack.capacity)
    {
        const size_t capacity = stack.capacity == 0 ? 16 : stack.capacity * 2;
        void* grown = realloc(stack.runs, capacity * sizeof(Run));
        if (grown == nullptr)
        {
            // No room to list the run: it joins the top one, however long.
            if (stack.count != 0)
            {
                Run& top = stack.runs[stack.count - 1];
                *static_cast<void**>(tail) = top.head;
                top.head = head;
                top.count += count;
            }
            return;
        }
        stack.runs = static_cast<Run*>(grown);
        stack.capacity = capacity;
    }
    *static_cast<void**>(tail) = nullptr;
    stack.runs[stack.count++] = Run{head, count};
}
