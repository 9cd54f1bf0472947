/*
 * Checks the bitmap that records which addresses are live blocks, one bit for every 8 bytes of
 * address space. Bits are set, tested and cleared on made-up addresses that are never
 * dereferenced, so node boundaries can be hit exactly. Memory use is followed through the node
 * byte count, which grows as leaves are needed and falls only when more emptied leaves pile up
 * than the bitmap keeps.
 */
#include "Runtime/Core/Allocator/LiveBlockBitmap.h"
#include "Runtime/Core/Allocator/LowLevelAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
typedef LiveBlockBitmap<LowLevelAllocator> Bitmap;

// The bitmap only stores bits, so any address may stand in for a block.
const void* At(uint64_t address)
{
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(address));
}

const size_t kFullPathBytes = 3 * Bitmap::kInteriorNodeBytes + Bitmap::kLeafNodeBytes;
} // namespace

TEST(LiveBlockBitmap, AnswersExactlyPerEightByteSlotAcrossTheAddressSpace)
{
    Bitmap bitmap;
    // The list holds low and high addresses, and one pair only 8 bytes apart to show that
    // neighbouring slots stay separate.
    const uint64_t addresses[] = {0x8, 0x7FFFFFFFFFF8ull, 0x55555555A000ull, 0x55555555A008ull, 0x7F0000000000ull};
    for (uint64_t address : addresses)
        ASSERT_TRUE(bitmap.Set(At(address)));

    for (uint64_t address : addresses)
    {
        SCOPED_TRACE(address);
        EXPECT_TRUE(bitmap.Test(At(address)));
        // The step is 16 and not 8 because 0x55555555A000 + 8 is itself in the list.
        EXPECT_FALSE(bitmap.Test(At(address + 16)));
        EXPECT_FALSE(bitmap.Test(At(address + 1))) << "unaligned pointers are never blocks";
    }
    EXPECT_FALSE(bitmap.Test(At(0x55555555A010ull)));
    EXPECT_FALSE(bitmap.Test(nullptr));

    bitmap.Clear(At(0x55555555A000ull));
    EXPECT_FALSE(bitmap.Test(At(0x55555555A000ull)));
    EXPECT_TRUE(bitmap.Test(At(0x55555555A008ull))) << "clearing one slot leaves its neighbour";
}

TEST(LiveBlockBitmap, RefusesAddressesItCannotRepresent)
{
    Bitmap bitmap;
    // This is 2 to the power 48, past the range covered. The next address is in range but not a
    // multiple of 8.
    EXPECT_FALSE(bitmap.Set(At(0x1000000000000ull)));
    EXPECT_FALSE(bitmap.Set(At(0x1004)));
    // A refused address must not leave a partly built path behind.
    EXPECT_EQ(0u, bitmap.GetNodeBytes());
    EXPECT_FALSE(bitmap.Test(At(0x1000000000000ull)));
}

TEST(LiveBlockBitmap, NodeBytesFollowTheNodesHeld)
{
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.Set(At(0x10000)));
    EXPECT_EQ(kFullPathBytes, bitmap.GetNodeBytes()) << "root, two interior levels and a leaf";

    // One leaf covers 256 KB: nothing new within it, one more leaf past it.
    ASSERT_TRUE(bitmap.Set(At(0x10008)));
    // 0x3FFF8 is the last slot of the leaf covering 0 to 0x3FFFF, and 0x40000 is the first slot of
    // the next.
    ASSERT_TRUE(bitmap.Set(At(0x3FFF8)));
    EXPECT_EQ(kFullPathBytes, bitmap.GetNodeBytes());
    ASSERT_TRUE(bitmap.Set(At(0x40000)));
    EXPECT_EQ(kFullPathBytes + Bitmap::kLeafNodeBytes, bitmap.GetNodeBytes());

    // Setting a set bit twice must not inflate the leaf's count: one clear
    // each still empties it.
    ASSERT_TRUE(bitmap.Set(At(0x10008)));
    bitmap.Clear(At(0x10000));
    bitmap.Clear(At(0x10008));
    bitmap.Clear(At(0x3FFF8));
    bitmap.Clear(At(0x40000));
    // Clearing a bit that is already clear must change nothing, or the leaf's count would go
    // wrong.
    bitmap.Clear(At(0x40000));
    EXPECT_FALSE(bitmap.Test(At(0x10008)));
    EXPECT_FALSE(bitmap.Test(At(0x40000)));

    // Emptied leaves are kept for reuse, so setting bits again costs nothing.
    EXPECT_EQ(kFullPathBytes + Bitmap::kLeafNodeBytes, bitmap.GetNodeBytes());
    // These two addresses lie in two further leaves, so both emptied ones are taken up again and
    // the total stays the same.
    ASSERT_TRUE(bitmap.Set(At(0x80000)));
    ASSERT_TRUE(bitmap.Set(At(0xC0000)));
    EXPECT_EQ(kFullPathBytes + Bitmap::kLeafNodeBytes, bitmap.GetNodeBytes());
    EXPECT_TRUE(bitmap.Test(At(0x80000)));
    EXPECT_FALSE(bitmap.Test(At(0x10000))) << "a reused leaf starts empty";
}

TEST(LiveBlockBitmap, OnlyAFewEmptiedLeavesAreKept)
{
    Bitmap bitmap;
    const int kLeaves = 3 * Bitmap::kKeptLeaves;
    // A stride of 0x40000, or 256 KB, gives every address a leaf of its own, while all of them
    // share the same interior nodes.
    for (int i = 0; i < kLeaves; ++i)
        ASSERT_TRUE(bitmap.Set(At(0x10000000ull + (uint64_t)i * 0x40000)));
    const size_t interior = 3 * Bitmap::kInteriorNodeBytes;
    EXPECT_EQ(interior + kLeaves * Bitmap::kLeafNodeBytes, bitmap.GetNodeBytes());
    for (int i = 0; i < kLeaves; ++i)
        bitmap.Clear(At(0x10000000ull + (uint64_t)i * 0x40000));
    // Leaves beyond the limit are released, here two thirds of them, but the interior nodes stay.
    EXPECT_EQ(interior + Bitmap::kKeptLeaves * Bitmap::kLeafNodeBytes, bitmap.GetNodeBytes());
}
