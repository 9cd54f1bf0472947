/*
 * Bytes go through a CachedBlockWriter into a memory sink and are checked at the far end, either
 * as one contiguous array or as a set of 256-byte blocks. The order is the same throughout: Init
 * binds the writer to the sink, Write and Align move the cursor, and CompleteWriting releases the
 * last block and sets the final length. Contents and length are therefore compared after
 * CompleteWriting. One test feeds the blocks to CachedBlockReader to prove that both sides agree
 * on block borders.
 */
#include "Runtime/SerializeTransfer/CachedBlockWriter.h"

#include "Runtime/SerializeTransfer/CachedBlockReader.h"
#include "Runtime/SerializeTransfer/MemoryCacheReader.h"
#include "Runtime/SerializeTransfer/MemoryCacheWriter.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

// Runs after a few bytes written first (prefix) start inside a block, long
// ones fill their whole blocks with one copy, and one more byte follows them.
TEST(CachedBlockWriterTest, WritesFillTheArrayExactly)
{
    // The sizes are picked around the 256-byte border: 5 + 251 stops exactly on it, 5 + 300 = 305
    // passes it once, and 5 + 251 + 40 * 256 = 10496 ends on the border of block 41.
    struct Case
    {
        const char* name;
        size_t prefix;
        size_t size;
    } cases[] = {{"nothing", 0, 0},
                 {"one byte", 0, 1},
                 {"exactly one block", 0, 256},
                 {"several blocks", 0, 1000},
                 {"to the end of the first block", 5, 251},
                 {"over one border", 5, 300},
                 {"long, ending on a border", 5, 251 + 40 * 256},
                 {"long, ending inside a block", 5, 251 + 40 * 256 + 17},
                 {"long, after a whole block", 256, 3 * 256 + 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t total = c.prefix + c.size;
        std::vector<uint8_t> bytes(total);
        // The i / 256 term makes neighbouring blocks differ, since i * 3 alone repeats every 256
        // bytes: byte 0 is 0 but byte 256 is 1. A block copied to the wrong place then shows up.
        for (size_t i = 0; i < total; ++i)
            bytes[i] = uint8_t(i * 3 + i / 256);
        dynamic_array<uint8_t> data(kMemDefault);
        MemoryCacheWriter sink(data);
        CachedBlockWriter writer;
        writer.Init(&sink);
        writer.Write(bytes.data(), c.prefix);
        writer.Write(bytes.data() + c.prefix, c.size);
        EXPECT_EQ(writer.GetPosition(), total);
        if (c.prefix != 0)
        {
            // The cursor stays usable after the run.
            const uint8_t tail = 0xC5;
            // After a run that ended on a border, this byte is the first of a new block: with 5 +
            // 251 bytes before it, it lands at position 256.
            writer.Write(&tail, 1);
            bytes.push_back(tail);
            EXPECT_EQ(writer.GetPosition(), total + 1);
        }
        EXPECT_TRUE(writer.CompleteWriting());
        EXPECT_EQ(data.size(), bytes.size());
        // Capacity must match as well, so finishing leaves no unused rest of the last 256-byte
        // block allocated.
        EXPECT_EQ(data.capacity(), bytes.size());
        EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.end()), bytes);
    }
}

TEST(CachedBlockWriterTest, AlignPadsWithZeros)
{
    dynamic_array<uint8_t> data(kMemDefault);
    MemoryCacheWriter sink(data);
    CachedBlockWriter writer;
    writer.Init(&sink);
    uint8_t one = 0xAB;
    writer.Write(&one, 1);
    writer.Align();
    EXPECT_EQ(writer.GetPosition(), 4u);
    writer.Align();
    EXPECT_EQ(writer.GetPosition(), 4u);
    // From position 4, 251 more bytes lead to 255, so the next Align has one byte to pad, at the
    // very end of block 0.
    for (int i = 0; i < 251; ++i)
        writer.Write(&one, 1);
    writer.Align(); // 255 -> 256 crosses into the next block
    writer.Write(&one, 1);
    writer.CompleteWriting();
    ASSERT_EQ(data.size(), 257u);
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 4), (std::vector<uint8_t>{0xAB, 0, 0, 0}));
    EXPECT_EQ(data[255], 0);
    EXPECT_EQ(data[256], 0xAB);
}

TEST(CachedBlockWriterTest, BlockWriterRoundTripsThroughTheBlockReader)
{
    std::vector<uint32_t> values;
    // The product wraps modulo 2^32. The multiplier is odd, so the 300 values are all different
    // and a swapped or repeated one is caught.
    for (uint32_t i = 0; i < 300; ++i)
        values.push_back(i * 2654435761u);

    BlockMemoryCacheWriter sink(kMemDefault);
    CachedBlockWriter writer;
    writer.Init(&sink);
    for (uint32_t v : values)
        writer.Write(&v, sizeof(v));
    EXPECT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(sink.GetFileLength(), 1200u);
    // 1200 / 256 is 4, plus one block for the remaining 176 bytes, makes 5.
    EXPECT_EQ(sink.GetBlockCount(), 1200u / 256 + 1);

    MemoryCacherReadBlocks source(sink.GetBlocks(), sink.GetFileLength(), 256);
    CachedBlockReader reader;
    reader.Init(&source, 0, source.GetFileLength());
    for (uint32_t expected : values)
    {
        uint32_t v = 0;
        reader.Read(&v, sizeof(v));
        ASSERT_EQ(v, expected);
    }
    EXPECT_EQ(reader.End(), 1200u);
    EXPECT_FALSE(reader.HasReadOutOfBounds());
}

TEST(CachedBlockWriterTest, BlockWriterReusedFromTheStartKeepsOnlyTheBlocksOfTheLastWrite)
{
    BlockMemoryCacheWriter sink(kMemDefault);
    const std::vector<uint8_t> big(1000, 0x5A);
    const uint8_t small[3] = {1, 2, 3};
    // The big write needs 1000 / 256 + 1 = 4 blocks, the small one 3 / 256 + 1 = 1, so the second
    // pass fails if blocks of the first are still counted.
    for (const auto& write : {std::make_pair(big.data(), big.size()), std::make_pair(small + 0, sizeof(small))})
    {
        CachedBlockWriter writer;
        writer.Init(&sink);
        writer.Write(write.first, write.second);
        // One lock remains even after 1000 bytes: blocks the cursor has left are released, and the
        // current one stays locked until CompleteWriting.
        EXPECT_EQ(sink.GetLockCount(), 1);
        EXPECT_TRUE(writer.CompleteWriting());
        EXPECT_EQ(sink.GetLockCount(), 0);
        EXPECT_EQ(sink.GetFileLength(), write.second);
        EXPECT_EQ(sink.GetBlockCount(), write.second / 256 + 1);
    }
    EXPECT_EQ(std::vector<uint8_t>(sink.GetBlocks()[0], sink.GetBlocks()[0] + 3), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(CachedBlockWriterTest, WriterNamesAndMemory)
{
    LogCapture log;
    BlockMemoryCacheWriter blocks(kMemDefault);
    EXPECT_EQ(blocks.GetCacheSize(), 256u);
    EXPECT_EQ(blocks.GetPathName(), "MemoryStream");
    EXPECT_EQ(blocks.GetAddressOfMemory(), nullptr);
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{"GetAddressOfMemory called on CacheWriterBase which does not support it"});

    dynamic_array<uint8_t> data(kMemDefault);
    MemoryCacheWriter sink(data);
    uint8_t* begin;
    uint8_t* end;
    // Locking block 2 of an empty array grows it to 3 * 256 = 768 bytes. Growth can move the
    // storage, so data.data() is read after the lock.
    sink.LockCacheBlock(2, &begin, &end);
    EXPECT_EQ(sink.GetFileLength(), 768u);
    EXPECT_EQ(sink.GetAddressOfMemory(), data.data());
    EXPECT_EQ(begin, data.data() + 512);
    EXPECT_EQ(end - begin, 256);
}
