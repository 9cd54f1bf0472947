/*
 * Records live pointers as single bits at the bottom of a four-level tree of word arrays. Set
 * builds the missing nodes on an address's path, while Test and Clear only follow it and take a
 * gap to mean a clear bit. The counts that Set raises and Clear lowers decide when a leaf leaves
 * the tree. An emptied leaf goes to a small stock, which NewNode draws on before it asks LowLevel
 * for memory.
 */
#include "Runtime/Core/Allocator/LiveBlockBitmap.h"

#include "Runtime/Core/Allocator/LowLevelAllocator.h"

static_assert(sizeof(uintptr_t) == sizeof(uint64_t), "node slots hold 64-bit addresses");

namespace
{
const int kAddressBits = 48;
const int kBitShift = 3;
// Shift and mask of the index into the root, level 2, level 3 and the leaf.
const int kLevelShift[4] = {38, 28, 18, 9};
const uint64_t kLevelMask[4] = {1023, 1023, 1023, 511};
const int kInteriorCount = LiveBlockBitmap<LowLevelAllocator>::kInteriorChildren;
const int kLeafCount = LiveBlockBitmap<LowLevelAllocator>::kLeafWords;

// Address 0x40001238 takes root slot 0, level 2 slot 4, level 3 slot 0 and leaf word 9; Bit then
// picks bit 7 of that word.
inline size_t Index(uint64_t address, int level)
{
    return (size_t)((address >> kLevelShift[level]) & kLevelMask[level]);
}

inline uint64_t Bit(uint64_t address)
{
    return uint64_t(1) << ((address >> kBitShift) & 63);
}

inline uint64_t* NodeAt(uint64_t slot)
{
    return reinterpret_cast<uint64_t*>(static_cast<uintptr_t>(slot));
}

// The trailing word of every node counts its non-empty children.
inline uint64_t& CountOf(uint64_t* node, bool leaf)
{
    return node[leaf ? kLeafCount : kInteriorCount];
}

// depth 0 is the root; depth 3 a leaf.
template<class LowLevel>
void FreeSubtree(uint64_t* node, int depth)
{
    // An unused slot holds 0, which NodeAt turns into null, so the loop below needs no test of its
    // own.
    if (node == nullptr)
        return;
    // A leaf's words are bits, not addresses, so the descent has to stop there.
    if (depth < 3)
        for (int i = 0; i < kInteriorCount; ++i)
            FreeSubtree<LowLevel>(NodeAt(node[i]), depth + 1);
    LowLevel::Free(node);
}
} // namespace

template<class LowLevel>
LiveBlockBitmap<LowLevel>::~LiveBlockBitmap()
{
    FreeSubtree<LowLevel>(m_Root, 0);
    // Kept leaves are no longer linked into the tree, so the walk above has not freed them.
    for (int i = 0; i < m_KeptLeafCount; ++i)
        LowLevel::Free(m_KeptLeaves[i]);
}

template<class LowLevel>
bool LiveBlockBitmap<LowLevel>::IsRepresentable(uint64_t address)
{
    return (address & ((uint64_t(1) << kBitShift) - 1)) == 0 && (address >> kAddressBits) == 0;
}

template<class LowLevel>
uint64_t* LiveBlockBitmap<LowLevel>::NewNode(bool leaf)
{
    // A kept leaf is still included in m_NodeBytes, so reusing it adds nothing.
    if (leaf && m_KeptLeafCount > 0)
        return m_KeptLeaves[--m_KeptLeafCount];
    uint64_t* node = static_cast<uint64_t*>(LowLevel::Calloc((size_t)(leaf ? kLeafCount : kInteriorCount) + 1, sizeof(uint64_t)));
    if (node != nullptr)
        m_NodeBytes += leaf ? kLeafNodeBytes : kInteriorNodeBytes;
    return node;
}

// Only empty leaves are released, so a kept leaf is all-zero when reused.
template<class LowLevel>
void LiveBlockBitmap<LowLevel>::ReleaseLeaf(uint64_t* leaf)
{
    if (m_KeptLeafCount < kKeptLeaves)
    {
        m_KeptLeaves[m_KeptLeafCount++] = leaf;
        return;
    }
    LowLevel::Free(leaf);
    m_NodeBytes -= kLeafNodeBytes;
}

template<class LowLevel>
void LiveBlockBitmap<LowLevel>::FindPath(uint64_t address, uint64_t* path[3]) const
{
    path[0] = m_Root != nullptr ? NodeAt(m_Root[Index(address, 0)]) : nullptr;
    path[1] = path[0] != nullptr ? NodeAt(path[0][Index(address, 1)]) : nullptr;
    path[2] = path[1] != nullptr ? NodeAt(path[1][Index(address, 2)]) : nullptr;
}

template<class LowLevel>
bool LiveBlockBitmap<LowLevel>::Set(const void* ptr)
{
    uint64_t address = reinterpret_cast<uintptr_t>(ptr);
    if (!IsRepresentable(address))
        return false;
    if (m_Root == nullptr)
    {
        m_Root = NewNode(false);
        if (m_Root == nullptr)
            return false;
    }
    uint64_t* node = m_Root;
    for (int level = 0; level < 3; ++level)
    {
        uint64_t& slot = node[Index(address, level)];
        if (slot == 0)
        {
            uint64_t* child = NewNode(level == 2);
            if (child == nullptr)
                return false;
            slot = reinterpret_cast<uintptr_t>(child);
            CountOf(node, false) += 1;
        }
        node = NodeAt(slot);
    }
    uint64_t& word = node[Index(address, 3)];
    // Setting a bit twice must count once, or the leaf would never get back to 0.
    if ((word & Bit(address)) == 0)
    {
        word |= Bit(address);
        CountOf(node, true) += 1;
    }
    return true;
}

template<class LowLevel>
void LiveBlockBitmap<LowLevel>::Clear(const void* ptr)
{
    uint64_t address = reinterpret_cast<uintptr_t>(ptr);
    if (!IsRepresentable(address))
        return;
    uint64_t* path[3];
    FindPath(address, path);
    uint64_t* leaf = path[2];
    if (leaf == nullptr)
        return;
    uint64_t& word = leaf[Index(address, 3)];
    if ((word & Bit(address)) == 0)
        return;
    word &= ~Bit(address);
    // The slot is zeroed before the leaf is released, so that no path leads to a leaf that is
    // freed or waiting for reuse elsewhere.
    if (--CountOf(leaf, true) == 0)
    {
        path[1][Index(address, 2)] = 0;
        CountOf(path[1], false) -= 1;
        ReleaseLeaf(leaf);
    }
}

template<class LowLevel>
bool LiveBlockBitmap<LowLevel>::Test(const void* ptr) const
{
    uint64_t address = reinterpret_cast<uintptr_t>(ptr);
    if (!IsRepresentable(address))
        return false;
    uint64_t* path[3];
    FindPath(address, path);
    return path[2] != nullptr && (path[2][Index(address, 3)] & Bit(address)) != 0;
}

// The member bodies live in this source file, so another LowLevel type needs its own instantiation
// here.
template class LiveBlockBitmap<LowLevelAllocator>;
