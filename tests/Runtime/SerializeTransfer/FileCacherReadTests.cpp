/*
 * Temporary files with a known byte pattern are read through FileCacherRead, which keeps a limited
 * number of file blocks in memory. LockCacheBlock loads a block and yields its begin and end, and
 * UnlockCacheBlock makes it a candidate for eviction; the limit may be exceeded while locks are
 * held. The tests follow which blocks stay cached, compare cached with direct reads, and check the
 * log output for short reads and for paths that cannot be opened.
 */
#include "Runtime/SerializeTransfer/FileCacherRead.h"

#include "Runtime/Serialize/SerializedFile.h"

#include "Support/LogCapture.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Byte i of the file is i mod 251, so every block's content is recognisable.
std::string PatternBytes(size_t size)
{
    // Values above 127 may turn negative in a char, which is why comparisons with block bytes cast
    // to uint8_t.
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

class FileCacherReadTest : public testing::Test
{
protected:
    // googletest builds a new fixture object for each test, so the folder object lives as long as
    // one test.
    TemporaryFolder m_Folder;
};
} // namespace

TEST_F(FileCacherReadTest, EvictsTheLeastRecentlyUsedUnlockedBlock)
{
    std::string path = m_Folder.Write("data.bin", PatternBytes(4 * 64));
    FileCacherRead reader(path, 64, 2);
    uint8_t* begin;
    uint8_t* end;

    reader.LockCacheBlock(0, &begin, &end);
    reader.LockCacheBlock(1, &begin, &end);
    reader.UnlockCacheBlock(0);
    reader.UnlockCacheBlock(1);
    EXPECT_EQ(reader.GetCachedBlockCount(), 2u);

    // With a maximum of 2, loading block 2 has to push out one of the unlocked blocks 0 and 1, and
    // block 0 was used longest ago.
    reader.LockCacheBlock(2, &begin, &end);
    EXPECT_FALSE(reader.IsBlockCached(0));
    EXPECT_TRUE(reader.IsBlockCached(1));
    EXPECT_EQ(begin[0], uint8_t(128 % 251));
    reader.UnlockCacheBlock(2);

    reader.LockCacheBlock(0, &begin, &end);
    EXPECT_FALSE(reader.IsBlockCached(1));
    EXPECT_TRUE(reader.IsBlockCached(2));
    EXPECT_EQ(begin[5], uint8_t(5));
    reader.UnlockCacheBlock(0);

    // Touching block 2 again makes block 0 the oldest.
    reader.LockCacheBlock(2, &begin, &end);
    reader.UnlockCacheBlock(2);
    // Without the extra use of block 2, it would be the oldest here and would go instead of block
    // 0.
    reader.LockCacheBlock(3, &begin, &end);
    EXPECT_FALSE(reader.IsBlockCached(0));
    EXPECT_TRUE(reader.IsBlockCached(2));
    reader.UnlockCacheBlock(3);
}

TEST_F(FileCacherReadTest, LockedBlocksAreKeptPastTheMaximum)
{
    std::string path = m_Folder.Write("data.bin", PatternBytes(4 * 64));
    FileCacherRead reader(path, 64, 2);
    uint8_t* begin;
    uint8_t* end;
    reader.LockCacheBlock(0, &begin, &end);
    reader.LockCacheBlock(1, &begin, &end);
    // No block can be evicted while all are locked, so the cache grows to 3 rather than refusing
    // the lock.
    reader.LockCacheBlock(2, &begin, &end);
    EXPECT_EQ(reader.GetCachedBlockCount(), 3u);

    // Releasing the last lock of a block while over the maximum evicts the
    // oldest unlocked one.
    reader.UnlockCacheBlock(1);
    EXPECT_EQ(reader.GetCachedBlockCount(), 2u);
    EXPECT_FALSE(reader.IsBlockCached(1));
    // The count is already back at 2, so these unlocks evict nothing and both blocks stay cached.
    reader.UnlockCacheBlock(0);
    reader.UnlockCacheBlock(2);
    EXPECT_EQ(reader.GetCachedBlockCount(), 2u);
}

TEST_F(FileCacherReadTest, LastBlockHoldsTheRemainder)
{
    // 7169 is one block of 7168 bytes plus one byte, so block 1 has to end after a single byte.
    std::string bytes = PatternBytes(7169);
    std::string path = m_Folder.Write("data.bin", bytes);
    FileCacherRead reader(path, 7168, 2);
    EXPECT_EQ(reader.GetFileLength(), 7169u);
    EXPECT_EQ(reader.GetPathName(), path);
    uint8_t* begin;
    uint8_t* end;
    reader.LockCacheBlock(1, &begin, &end);
    EXPECT_EQ(end - begin, 1);
    EXPECT_EQ(begin[0], uint8_t(bytes[7168]));
    reader.UnlockCacheBlock(1);
    reader.LockCacheBlock(0, &begin, &end);
    EXPECT_EQ(end - begin, 7168);
    reader.UnlockCacheBlock(0);
}

TEST_F(FileCacherReadTest, DirectReadAndReadFileCacheAgree)
{
    std::string bytes = PatternBytes(1000);
    std::string path = m_Folder.Write("data.bin", bytes);
    FileCacherRead reader(path, 64, 2);
    std::string direct(300, '\0'), cached(300, '\0');
    reader.DirectRead(&direct[0], 650, 300);
    // With 64-byte blocks, bytes 650 to 949 touch blocks 10 to 14: 54 bytes, three full blocks,
    // then 54 bytes.
    ReadFileCache(reader, &cached[0], 650, 300);
    EXPECT_EQ(direct, bytes.substr(650, 300));
    EXPECT_EQ(cached, direct);
    // Five blocks were visited, so at most 2 left means that ReadFileCache gave its locks back on
    // the way.
    EXPECT_LE(reader.GetCachedBlockCount(), 2u);
}

TEST_F(FileCacherReadTest, FailuresAreLogged)
{
    std::string path = m_Folder.Write("data.bin", PatternBytes(100));
    FileCacherRead reader(path, 64, 2);
    LogCapture log;
    std::string buffer(20, 'x');
    // Only 100 - 90 = 10 bytes are left for a request of 20. The read logs an assertion and zeroes
    // the other 10, which the 'x' filling makes visible.
    reader.DirectRead(&buffer[0], 90, 20);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "m_FileSize - position < size");
    EXPECT_EQ(log.Entries()[0].mode, kErrorMode | kAssertMode);
    EXPECT_EQ(buffer.substr(10), std::string(10, '\0'));

    log.Clear();
    std::string missing = m_Folder / "missing.bin";
    FileCacherRead absent(missing, 64, 2);
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"Could not open file " + missing + " for read\nNo such file or directory"}));
    EXPECT_EQ(absent.GetFileLength(), 0u);
    uint8_t* begin;
    uint8_t* end;
    // A file that failed to open has length 0, and locking its first block gives an empty range.
    // Callers have to compare begin with end before reading.
    absent.LockCacheBlock(0, &begin, &end);
    EXPECT_EQ(begin, end);
    absent.UnlockCacheBlock(0);
    EXPECT_EQ(absent.GetAddressOfMemory(), nullptr);
    EXPECT_TRUE(log.Contains("GetAddressOfMemory called on CacheReaderBase which does not support it"));

    // A folder opens for reading on this system; the reader refuses it.
    log.Clear();
    FileCacherRead folder(m_Folder.Path(), 64, 2);
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"Could not open file " + m_Folder.Path() + " for read\nIs a directory"}));
    EXPECT_FALSE(folder.IsOpen());
    EXPECT_EQ(folder.GetFileLength(), 0u);

    // A serialized file over it says only that.
    log.Clear();
    SerializedFile file;
    // The failure is reported through the return value, and the reader's message must not be
    // followed by a second one from SerializedFile.
    EXPECT_FALSE(file.InitializeReadFromFile(m_Folder.Path(), nullptr, 7168, 2, 0));
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"Could not open file " + m_Folder.Path() + " for read\nIs a directory"}));
}
