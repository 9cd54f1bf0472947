/*
 * Checks how a CachedBlockReader moves a cursor over a range of a block source, and what it
 * reports when asked to leave that range. A test sets a source and a range with Init(), reads or
 * repositions, and then closes with End(), which gives the locked block back, or with Finish(),
 * which keeps it for the next range. Known byte patterns show whether the right bytes arrive,
 * while the source's lock count and the captured log show the side effects. The last test uses the
 * memory sources directly, without a cursor.
 */
#include "Runtime/SerializeTransfer/CachedBlockReader.h"

#include "Runtime/SerializeTransfer/FileCacherRead.h"
#include "Runtime/SerializeTransfer/MemoryCacheReader.h"
#include "Support/LogCapture.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const char* const kCorruptionMessage =
    "The file 'MemoryStream' is corrupted! Remove it and launch orrex again!\n[Position out of bounds!]";

dynamic_array<uint8_t> PatternArray(size_t size)
{
    dynamic_array<uint8_t> data(kMemDefault);
    // The value is (i * 7 + 3) modulo 256, so neighbouring bytes differ and a read that starts a
    // few bytes off is noticed.
    for (size_t i = 0; i < size; ++i)
        data.push_back(uint8_t(i * 7 + 3));
    return data;
}

std::vector<uint8_t> Slice(const dynamic_array<uint8_t>& data, size_t start, size_t size)
{
    return std::vector<uint8_t>(data.begin() + start, data.begin() + start + size);
}

std::vector<uint8_t> ReadBytes(CachedBlockReader& reader, size_t size)
{
    // The filler is neither zero nor left to chance: where a test expects zeros from a refused
    // read, the reader must have written them.
    std::vector<uint8_t> out(size, 0xEE);
    reader.Read(out.data(), size);
    return out;
}
} // namespace

TEST(CachedBlockReaderTest, ReadsCrossBlockBoundaries)
{
    dynamic_array<uint8_t> data = PatternArray(1000);
    MemoryCacheReader source(data);
    CachedBlockReader reader;
    reader.Init(&source, 0, 1000);

    EXPECT_EQ(ReadBytes(reader, 250), Slice(data, 0, 250));
    EXPECT_EQ(ReadBytes(reader, 100), Slice(data, 250, 100)); // crosses 256
    EXPECT_EQ(reader.GetPosition(), 350u);
    EXPECT_EQ(ReadBytes(reader, 600), Slice(data, 350, 600)); // longer than a block
    reader.SetPosition(10);
    EXPECT_EQ(ReadBytes(reader, 4), Slice(data, 10, 4));
    EXPECT_EQ(reader.End(), 14u);
    EXPECT_FALSE(reader.HasReadOutOfBounds());
    // End() returned the position and also gave up the block, so no lock remains on the source.
    EXPECT_EQ(source.GetLockCount(), 0);
}

TEST(CachedBlockReaderTest, ReadEndingAtTheRangeEndSucceedsOneMoreByteIsReportedOnce)
{
    struct Case
    {
        const char* name;
        size_t start;
        size_t size;
    } cases[] = {
        {"range ends inside the first block", 10, 90},
        {"range ends in a later block", 100, 500},
        {"range is the whole source", 0, 1000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<uint8_t> data = PatternArray(1000);
        MemoryCacheReader source(data);
        LogCapture log;
        CachedBlockReader reader;
        reader.Init(&source, c.start, c.size);

        // Stopping 3 bytes short and then reading exactly 3 tests the limit itself: a read may end
        // on the range end. For start 100 and size 500 the reads end at 597 and 600.
        EXPECT_EQ(ReadBytes(reader, c.size - 3), Slice(data, c.start, c.size - 3));
        EXPECT_EQ(ReadBytes(reader, 3), Slice(data, c.start + c.size - 3, 3));
        EXPECT_EQ(log.Count(), 0u);

        // In the first two cases the source does have a byte here, 191 at index 100 and 107 at
        // index 600. Getting zero shows that the range sets the limit, not the length of the
        // source.
        EXPECT_EQ(ReadBytes(reader, 1), std::vector<uint8_t>(1, 0));
        EXPECT_TRUE(reader.HasReadOutOfBounds());
        EXPECT_EQ(log.Messages(), std::vector<std::string>{kCorruptionMessage});

        // Later slow-path reads of this cursor give zeros without a message.
        reader.SetPosition(c.start);
        EXPECT_EQ(ReadBytes(reader, 300), std::vector<uint8_t>(300, 0));
        EXPECT_EQ(log.Count(), 1u);
        // After a failure End() gives the range end and not the cursor's progress: in the second
        // case 100 plus 300 bytes would be 400, but 600 is returned.
        EXPECT_EQ(reader.End(), c.start + c.size);
    }
}

// A cursor that finishes a range keeps its block locked for the next range
// of the same source; each range still ends where it says, in a kept block
// and in a newly locked one alike.
TEST(CachedBlockReaderTest, ANextRangeInTheKeptBlockLocksNothingAndEndsWhereItSays)
{
    dynamic_array<uint8_t> data = PatternArray(1000);
    MemoryCacheReader source(data);
    LogCapture log;
    CachedBlockReader reader;
    reader.Init(&source, 0, 40);
    EXPECT_EQ(ReadBytes(reader, 40), Slice(data, 0, 40));
    EXPECT_EQ(reader.Finish(), 40u);
    EXPECT_EQ(source.GetLockCount(), 1);

    struct Range
    {
        size_t start;
        size_t size;
    };
    // In the kept block, shorter than the last range, then into the next block.
    for (const Range& range : {Range{40, 8}, Range{48, 100}, Range{250, 20}, Range{20, 4}})
    {
        SCOPED_TRACE(range.start);
        // The previous round ended with a failed read. Init() must clear that state, or this range
        // would give zeros.
        reader.Init(&source, range.start, range.size);
        EXPECT_EQ(ReadBytes(reader, range.size), Slice(data, range.start, range.size));
        EXPECT_EQ(source.GetLockCount(), 1);
        EXPECT_EQ(log.Count(), 0u);
        EXPECT_EQ(ReadBytes(reader, 1), std::vector<uint8_t>(1, 0));
        EXPECT_TRUE(reader.HasReadOutOfBounds());
        EXPECT_EQ(log.Count(), 1u);
        log.Clear();
        EXPECT_EQ(reader.Finish(), range.start + range.size);
    }
    // Finish() left the block locked, so Release() is needed to bring the count back to 0.
    reader.Release();
    EXPECT_EQ(source.GetLockCount(), 0);
}

TEST(CachedBlockReaderTest, PositionsOutsideTheRangeAreRefused)
{
    dynamic_array<uint8_t> data = PatternArray(1000);
    MemoryCacheReader source(data);
    struct Case
    {
        const char* name;
        size_t position;
    } cases[] = {{"before the start", 99}, {"after the end", 401}, {"past the source", 5000}};
    // The range covers 100 to 400, so 99 and 401 are the nearest positions on either side that
    // must be refused.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        CachedBlockReader reader;
        reader.Init(&source, 100, 300);
        reader.SetPosition(c.position);
        EXPECT_TRUE(reader.HasReadOutOfBounds());
        EXPECT_EQ(reader.GetPosition(), 100u); // the cursor did not move
        EXPECT_EQ(log.Count(), 1u);
        reader.End();
    }
    // The range end itself is a valid position.
    CachedBlockReader reader;
    reader.Init(&source, 100, 300);
    reader.SetPosition(400);
    EXPECT_FALSE(reader.HasReadOutOfBounds());
    EXPECT_EQ(reader.End(), 400u);

    // A range reaching past the source is caught by the source's length.
    LogCapture log;
    dynamic_array<uint8_t> small = PatternArray(10);
    MemoryCacheReader smallSource(small);
    reader.Init(&smallSource, 0, 100);
    // The range claims 100 bytes but the source has 10. Asking for 11 gives zeros throughout, even
    // for the 10 bytes that exist: a plain read is refused as a whole.
    EXPECT_EQ(ReadBytes(reader, 11), std::vector<uint8_t>(11, 0));
    EXPECT_EQ(log.Count(), 1u);
    reader.End(); // smallSource goes first
}

TEST(CachedBlockReaderTest, SkipAndAlign)
{
    dynamic_array<uint8_t> data = PatternArray(1000);
    MemoryCacheReader source(data);
    CachedBlockReader reader;
    reader.Init(&source, 0, 1000);
    reader.Skip(5);
    reader.Align();
    EXPECT_EQ(reader.GetPosition(), 8u);
    reader.Align();
    EXPECT_EQ(reader.GetPosition(), 8u);
    reader.Skip(500); // leaves the block
    EXPECT_EQ(reader.GetPosition(), 508u);
    EXPECT_EQ(ReadBytes(reader, 2), Slice(data, 508, 2));
    // The cursor is at 510 after the 2-byte read, so this skip lands on 1000. The range end is a
    // valid place to stand, and nothing is reported.
    reader.Skip(490);
    EXPECT_EQ(reader.End(), 1000u);
    EXPECT_FALSE(reader.HasReadOutOfBounds());
}

TEST(CachedBlockReaderTest, ReadDirectMatchesTheFileAndBypassesTheCache)
{
    TemporaryFolder folder;
    std::string bytes(50000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 13) % 256);
    std::string path = folder.Write("data.bin", bytes);
    // Blocks are 7168 bytes and at most 2 may stay cached. The first case below, bytes 100 to
    // 30099, touches five blocks, so a read that went through the cache block by block would have
    // to evict some.
    FileCacherRead source(path, 7168, 2);

    struct Case
    {
        const char* name;
        size_t position;
        size_t size;
    } cases[] = {
        {"unaligned start and end", 100, 30000},
        {"block aligned start", 7168, 14336},
        {"to the end of the file", 7000, 43000},
        {"inside one block", 10, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CachedBlockReader reader;
        reader.Init(&source, 0, bytes.size());
        reader.SetPosition(c.position);
        std::string out(c.size, 'x');
        reader.ReadDirect(&out[0], c.size);
        EXPECT_EQ(out, bytes.substr(c.position, c.size));
        // A direct read moves the cursor just as Read() does.
        EXPECT_EQ(reader.End(), c.position + c.size);
        EXPECT_LE(source.GetCachedBlockCount(), 2u);
    }

    LogCapture log;
    CachedBlockReader reader;
    reader.Init(&source, 0, 20000);
    reader.SetPosition(10000);
    // From 10000 this asks for one byte more than the range of 20000 allows. The file itself is
    // long enough, yet the whole output must be zeroed, including the 10000 bytes inside the
    // range.
    std::string out(10001, 'x');
    reader.ReadDirect(&out[0], out.size());
    EXPECT_EQ(out, std::string(out.size(), '\0'));
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_TRUE(log.Contains("The file '" + path + "' is corrupted!"));
}

TEST(CachedBlockReaderTest, ResourceImages)
{
    dynamic_array<uint8_t> data = PatternArray(16);
    MemoryCacheReader source(data);
    CachedBlockReader reader;
    reader.Init(&source, 0, 16);

    uint8_t bulk[32] = {};
    ResourceImage gpu = {bulk, sizeof(bulk), "level0.resG"};
    ResourceImage streamed = {nullptr, 0, "level0.resS"};
    ResourceImage* images[kResourceImageGroupCount] = {&gpu, nullptr, &streamed};

    LogCapture log;
    // No images are installed yet, so there is nothing to point to: the result is null and one
    // message is logged.
    EXPECT_EQ(reader.ReadResourceImage(0, 4), nullptr);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Resource image for 'MemoryStream' couldn't be loaded!"});

    reader.InitResourceImages(images);
    reader.SetActiveResourceImage(kResourceImageGPU);
    // Offset 8 plus 24 is exactly the 32 bytes of the image; one byte more is refused.
    EXPECT_EQ(reader.ReadResourceImage(8, 24), bulk + 8);
    EXPECT_EQ(reader.ReadResourceImage(8, 25), nullptr); // past the image
    reader.SetActiveResourceImage(kResourceImageDefault);
    EXPECT_EQ(reader.GetActiveResourceImage(), nullptr);

    reader.SetActiveResourceImage(kResourceImageStreamed);
    // A streamed image has no memory here, so the caller gets the offset, size and path to load
    // from. The numbers are passed through without a check against the image's size of 0.
    ResourceImageStream stream = reader.GetResourceImageStream(100, 50);
    EXPECT_EQ(stream.offset, 100u);
    EXPECT_EQ(stream.size, 50u);
    EXPECT_EQ(stream.path, "level0.resS");
    reader.End();
}

TEST(MemoryCacheReaderTest, BlocksAndNames)
{
    dynamic_array<uint8_t> data = PatternArray(300);
    MemoryCacheReader reader(data);
    EXPECT_EQ(reader.GetPathName(), "MemoryStream");
    EXPECT_EQ(reader.GetCacheSize(), 256u);
    EXPECT_EQ(reader.GetAddressOfMemory(), data.data());
    uint8_t* begin;
    uint8_t* end;
    // Of 300 bytes the first block holds 256 and the second 44. The third would start at 512, past
    // the end, so its start is null, but it still counts as a lock and needs its own unlock.
    reader.LockCacheBlock(1, &begin, &end);
    EXPECT_EQ(begin, data.data() + 256);
    EXPECT_EQ(end - begin, 44);
    reader.LockCacheBlock(2, &begin, &end);
    EXPECT_EQ(begin, nullptr);
    EXPECT_EQ(reader.GetLockCount(), 2);
    reader.UnlockCacheBlock(1);
    reader.UnlockCacheBlock(2);

    uint8_t a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8}, c[4] = {9, 0, 0, 0};
    uint8_t* blocks[] = {a, b, c};
    // The 9 bytes lie in separate blocks of 4, so the last block has one valid byte. Reading 7
    // bytes from offset 2 joins 3, 4 from the first, 5 to 8 from the second and 9 from the third.
    MemoryCacherReadBlocks blockReader(blocks, 9, 4);
    EXPECT_EQ(blockReader.GetPathName(), "none");
    EXPECT_EQ(blockReader.GetAddressOfMemory(), a);
    uint8_t out[7];
    blockReader.DirectRead(out, 2, 7);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 7), (std::vector<uint8_t>{3, 4, 5, 6, 7, 8, 9}));
    blockReader.LockCacheBlock(2, &begin, &end);
    EXPECT_EQ(end - begin, 1);
}
