/*
 * Records live addresses in a sparse four-level tree with one bit per 8-byte step, creating nodes
 * on demand and giving them back when they empty. Set walks down from the root and adds what is
 * missing, Test and Clear look the path up through FindPath, and ReleaseEmptyNodes prunes it after
 * a Clear or a failed Set. The count in a node's last word drives that pruning, so it must change
 * together with the slot or bit it counts. Node bytes are reported to the caller for its own
 * totals.
 */
#include "Runtime/Allocator/LiveBlockBitmap.h"

#include "Runtime/Allocator/LowLevelAllocator.h"

static_assert(sizeof(uintptr_t) == sizeof(uint64_t), "node slots hold 64-bit addresses");

namespace
{
const int kAddressBits = 48;
const int kBitShift = 3;
// Shift and mask of the index into the root, level 2, level 3 and the leaf.
const int kLevelShift[4] = {38, 28, 18, 9};
const uint64_t kLevelMask[4] = {1023, 1023, 1023, 511};
const int kRootCount = 1024;

// For address 0x1238, level 3 gives 0x1238 >> 9 = 9, the leaf word, and the three levels above
// give 0. Its bit in that word is (0x1238 >> 3) & 63 = 7.
inline size_t Index(uint64_t address, int level)
{
    return (size_t)((address >> kLevelShift[level]) & kLevelMask[level]);
}

inline uint64_t* NodeAt(uint64_t slot)
{
    return reinterpret_cast<uint64_t*>(static_cast<uintptr_t>(slot));
}

// The trailing word of every node counts its non-empty children.
inline uint64_t& CountOf(uint64_t* node, int childCount)
{
    return node[childCount];
}

// Calloc's zeroed memory is what makes a fresh node valid: null slots, clear bits and a count of
// 0.
template<class LowLevel>
uint64_t* NewNode(int childCount)
{
    return static_cast<uint64_t*>(LowLevel::Calloc((size_t)childCount + 1, sizeof(uint64_t)));
}

// depth 0 is the root; depth 3 a leaf.
template<class LowLevel>
void FreeSubtree(uint64_t* node, int depth)
{
    if (node == nullptr)
        return;
    // A leaf's words are bits, not node addresses, so the recursion must not follow them. Children
    // go before their parent, whose slots are needed to find them.
    if (depth < 3)
        for (int i = 0; i < kRootCount; ++i)
            FreeSubtree<LowLevel>(NodeAt(node[i]), depth + 1);
    LowLevel::Free(node);
}
} // namespace

template<class LowLevel>
LiveBlockBitmap<LowLevel>::~LiveBlockBitmap()
{
    FreeSubtree<LowLevel>(m_Root, 0);
}

// The tree ignores the low 3 bits and those from bit 48 up, so an address that has one of them set
// would share its bit with another address.
template<class LowLevel>
bool LiveBlockBitmap<LowLevel>::IsRepresentable(uint64_t address)
{
    return (address & ((uint64_t(1) << kBitShift) - 1)) == 0 && (address >> kAddressBits) == 0;
}

template<class LowLevel>
void LiveBlockBitmap<LowLevel>::FindPath(uint64_t address, uint64_t* path[3]) const
{
    path[0] = path[1] = path[2] = nullptr;
    uint64_t* node = m_Root;
    for (int level = 0; level < 3 && node != nullptr; ++level)
    {
        node = NodeAt(node[Index(address, level)]);
        path[level] = node;
    }
}

template<class LowLevel>
bool LiveBlockBitmap<LowLevel>::Set(const void* ptr, size_t& nodeBytesAdded)
{
    uint64_t address = reinterpret_cast<uintptr_t>(ptr);
    if (!IsRepresentable(address))
        return false;

    // Kept apart from nodeBytesAdded until success, so a failed Set leaves the caller's total
    // alone. The first Set in an empty tree adds three interior nodes and a leaf: 3 * 8200 + 4104
    // = 28704 bytes.
    size_t added = 0;
    if (m_Root == nullptr)
    {
        m_Root = NewNode<LowLevel>(kInteriorChildren);
        if (m_Root == nullptr)
            return false;
        added += kInteriorNodeBytes;
    }
    uint64_t* node = m_Root;
    for (int level = 0; level < 3; ++level)
    {
        uint64_t& slot = node[Index(address, level)];
        if (slot == 0)
        {
            bool leaf = level == 2;
            uint64_t* child = NewNode<LowLevel>(leaf ? kLeafWords : kInteriorChildren);
            if (child == nullptr)
            {
                size_t freed = 0;
                // Nodes made earlier in this call still have a count of 0, so pruning the path
                // removes them and restores the former tree. The freed bytes are dropped because
                // they were not reported as added.
                ReleaseEmptyNodes(address, freed);
                return false;
            }
            slot = reinterpret_cast<uintptr_t>(child);
            CountOf(node, kInteriorChildren) += 1;
            added += leaf ? kLeafNodeBytes : kInteriorNodeBytes;
        }
        node = NodeAt(slot);
    }

    uint64_t& word = node[Index(address, 3)];
    uint64_t bit = uint64_t(1) << ((address >> kBitShift) & 63);
    // Setting a bit twice must not count it twice, or the leaf's count could not return to 0.
    if ((word & bit) == 0)
    {
        word |= bit;
        CountOf(node, kLeafWords) += 1;
    }
    nodeBytesAdded += added;
    return true;
}

template<class LowLevel>
size_t LiveBlockBitmap<LowLevel>::Clear(const void* ptr)
{
    uint64_t address = reinterpret_cast<uintptr_t>(ptr);
    if (!IsRepresentable(address))
        return 0;
    uint64_t* path[3];
    FindPath(address, path);
    uint64_t* leaf = path[2];
    if (leaf == nullptr)
        return 0;
    uint64_t& word = leaf[Index(address, 3)];
    uint64_t bit = uint64_t(1) << ((address >> kBitShift) & 63);
    if ((word & bit) == 0)
        return 0;
    word &= ~bit;
    CountOf(leaf, kLeafWords) -= 1;

    size_t freed = 0;
    ReleaseEmptyNodes(address, freed);
    return freed;
}

template<class LowLevel>
void LiveBlockBitmap<LowLevel>::ReleaseEmptyNodes(uint64_t address, size_t& nodeBytesFreed)
{
    if (m_Root == nullptr)
        return;
    uint64_t* path[3];
    FindPath(address, path);
    // Bottom up: a node with no children left is unlinked from its parent.
    for (int level = 2; level >= 0; --level)
    {
        uint64_t* node = path[level];
        // After a Set that failed part way down, the lower levels are absent.
        if (node == nullptr)
            continue;
        bool leaf = level == 2;
        // A node still in use keeps its ancestors in use too, so the walk can stop.
        if (CountOf(node, leaf ? kLeafWords : kInteriorChildren) != 0)
            return;
        uint64_t* parent = level == 0 ? m_Root : path[level - 1];
        parent[Index(address, level)] = 0;
        CountOf(parent, kInteriorChildren) -= 1;
        LowLevel::Free(node);
        nodeBytesFreed += leaf ? kLeafNodeBytes : kInteriorNodeBytes;
    }
    if (CountOf(m_Root, kInteriorChildren) == 0)
    {
        LowLevel::Free(m_Root);
        m_Root = nullptr;
        nodeBytesFreed += kInteriorNodeBytes;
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
    if (path[2] == nullptr)
        return false;
    return (path[2][Index(address, 3)] >> ((address >> kBitShift) & 63)) & 1;
}

// The member templates are defined in this source file, so other files can link against them only
// if they are instantiated here.
template class LiveBlockBitmap<LowLevelAllocator>;
