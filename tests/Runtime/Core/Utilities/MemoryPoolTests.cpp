/*
 * Tests a pool that hands out fixed-size blocks cut from larger chunks. The tests count chunks to
 * see when a new one is made, and compare block addresses to see spacing and reuse. Chunks appear
 * on demand, and freed blocks are handed out again before untouched ones.
 */
#include "Runtime/Core/Utilities/MemoryPool.h"

#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

TEST(MemoryPoolTest, ChunksHoldChunkSizeOverBlockSizeBlocks)
{
    // 32768 / 40 is 819.2, rounded down to 819 blocks. No chunk exists until the first allocation,
    // and the 820th block needs a second one.
    MemoryPool pool(false, "test", 40, 32768, kMemPoolAlloc);
    EXPECT_EQ(pool.GetBlocksPerChunk(), 819);
    EXPECT_EQ(pool.GetChunkCount(), 0u);

    std::set<void*> blocks;
    for (int i = 0; i < 819; ++i)
    {
        void* block = pool.Allocate(40);
        ASSERT_NE(block, nullptr);
        blocks.insert(block);
    }
    EXPECT_EQ(pool.GetChunkCount(), 1u);
    EXPECT_EQ(blocks.size(), 819u);

    void* extra = pool.Allocate(40);
    EXPECT_NE(extra, nullptr);
    EXPECT_EQ(pool.GetChunkCount(), 2u);
    EXPECT_EQ(blocks.count(extra), 0u);

    // First chunk's blocks come out in address order, 40 bytes apart.
    std::vector<char*> ordered;
    for (void* block : blocks)
        ordered.push_back(static_cast<char*>(block));
    for (size_t i = 1; i < ordered.size(); ++i)
        EXPECT_EQ(ordered[i] - ordered[i - 1], 40);
}

TEST(MemoryPoolTest, SmallBlocksAreRaisedToHoldTheFreeLink)
{
    // A free block stores a pointer to the next one, so two bytes are raised to pointer size: with
    // 8-byte pointers, 64 / 8 = 8 blocks.
    MemoryPool pool(false, "test", 2, 64, kMemPoolAlloc);
    EXPECT_EQ(pool.GetBlockSize(), int(sizeof(void*)));
    EXPECT_EQ(pool.GetBlocksPerChunk(), 64 / int(sizeof(void*)));
    char* a = static_cast<char*>(pool.Allocate(2));
    char* b = static_cast<char*>(pool.Allocate(2));
    EXPECT_EQ(b - a, int(sizeof(void*)));
}

TEST(MemoryPoolTest, ChunkSmallerThanABlockStillServesOne)
{
    // 16 / 64 would give zero blocks. The count is raised to one, so each allocation takes its own
    // chunk.
    MemoryPool pool(false, "test", 64, 16, kMemPoolAlloc);
    EXPECT_EQ(pool.GetBlocksPerChunk(), 1);
    EXPECT_NE(pool.Allocate(64), nullptr);
    EXPECT_NE(pool.Allocate(64), nullptr);
    EXPECT_EQ(pool.GetChunkCount(), 2u);
}

TEST(MemoryPoolTest, OversizeRequestIsLoggedAndRefused)
{
    LogCapture log;
    MemoryPool pool(false, "test", 40, 32768, kMemPoolAlloc);
    EXPECT_EQ(pool.Allocate(41), nullptr);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "requested larger amount than block size! requested: 41, blocksize: 40");
    EXPECT_EQ(log.Entries()[0].mode, kErrorMode);
    // The request is refused before any chunk is made.
    EXPECT_EQ(pool.GetChunkCount(), 0u);
}

TEST(MemoryPoolTest, FreedBlocksAreReusedLastInFirstOut)
{
    MemoryPool pool(false, "test", 16, 1024, kMemPoolAlloc);
    void* a = pool.Allocate(16);
    void* b = pool.Allocate(16);
    void* c = pool.Allocate(16);
    pool.Deallocate(a);
    pool.Deallocate(c);
    pool.Deallocate(nullptr);
    // The block freed last comes back first, and the null in between changes nothing. The third
    // request must not return b, which is still in use.
    EXPECT_EQ(pool.Allocate(16), c);
    EXPECT_EQ(pool.Allocate(16), a);
    EXPECT_NE(pool.Allocate(16), b);
}

TEST(MemoryPoolTest, DeallocateAllStartsOver)
{
    MemoryPool pool(false, "test", 16, 64, kMemPoolAlloc);
    // Each chunk holds 64 / 16 = 4 blocks, so ten blocks take three chunks.
    for (int i = 0; i < 10; ++i)
        pool.Allocate(16);
    EXPECT_EQ(pool.GetChunkCount(), 3u);
    pool.DeallocateAll();
    EXPECT_EQ(pool.GetChunkCount(), 0u);
    EXPECT_NE(pool.Allocate(16), nullptr);
    EXPECT_EQ(pool.GetChunkCount(), 1u);
}
