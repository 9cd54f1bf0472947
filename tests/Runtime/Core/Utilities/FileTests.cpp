/*
 * Runs File and LockFile against real files in a temporary folder. The fixture swaps the pause
 * between open attempts for a recorder, so retry tests finish at once and can compare the delays.
 * Other tests follow the position that File reports through reads, writes and failures, and
 * compare the captured log with the exact messages expected. Written data is checked by closing
 * the File and reading the path back as a string.
 */
#include "Runtime/Core/Utilities/File.h"

#include "Runtime/Core/Utilities/FileContents.h"
#include "Support/LogCapture.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// RecordSleep is a free function with no object to write to, so the delays go here. SetUp empties
// the list so that a test sees only its own.
std::vector<double> g_Sleeps;
void RecordSleep(double seconds)
{
    g_Sleeps.push_back(seconds);
}

// Installs the sleep recorder before each test and removes it afterwards, so that later tests in
// the process do not go on using it.
class FileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_Sleeps.clear();
        SetFileOpenRetrySleep(RecordSleep);
    }
    void TearDown() override { SetFileOpenRetrySleep(nullptr); }

    TemporaryFolder m_Folder;
};
} // namespace

TEST_F(FileTest, MissingFileWithRetryTriesFiveTimesThenLogs)
{
    LogCapture log;
    File file;
    std::string path = m_Folder / "missing.bin";
    EXPECT_FALSE(file.Open(path, kReadPermission, kRetryOnOpenFail));
    // Five attempts have four pauses between them: none follows the last failure. The five
    // failures together give one log entry.
    EXPECT_EQ(g_Sleeps, (std::vector<double>{0.2, 0.2, 0.2, 0.2}));
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Failed to open file at path: " + path);
    EXPECT_EQ(log.Entries()[0].mode, kErrorMode);
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileTest, OpenWithoutRetryTriesOnceAndSilentFlagSuppressesTheLog)
{
    LogCapture log;
    File file;
    EXPECT_FALSE(file.Open(m_Folder / "missing", kReadPermission, kSilentReturnOnOpenFail));
    EXPECT_TRUE(g_Sleeps.empty());
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(FileTest, RetryStopsAtTheFirstSuccess)
{
    std::string path = m_Folder.Write("present.bin", "x");
    File file;
    EXPECT_TRUE(file.Open(path, kReadPermission, kRetryOnOpenFail));
    EXPECT_TRUE(g_Sleeps.empty());
}

TEST_F(FileTest, ReadPastTheEndReturnsTheShorterCount)
{
    std::string path = m_Folder.Write("ten.bin", "0123456789");
    LogCapture log;
    File file;
    ASSERT_TRUE(file.Open(path, kReadPermission));
    char buffer[16] = {};
    // Only bytes 6 to 9 exist, so 4 of the 16 requested arrive and the position becomes 6 + 4 =
    // 10.
    EXPECT_EQ(file.Read(6, buffer, 16), 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(file.GetPosition(), 10);
    // Starting beyond the end gives zero bytes. A short or empty read at the end of the file is
    // not an error, and the log stays empty.
    EXPECT_EQ(file.Read(20, buffer, 4), 0u);
    // Having met the end must not stop a later read at a lower offset.
    EXPECT_EQ(file.Read(2, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "234");
    EXPECT_EQ(file.GetPosition(), 5);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_TRUE(file.Close());
}

TEST_F(FileTest, PositionedWritesAndAppend)
{
    std::string path = m_Folder / "out.bin";
    File file;
    ASSERT_TRUE(file.Open(path, kWritePermission));
    EXPECT_TRUE(file.Write("abcdef", 6));
    // This overwrites offsets 2 and 3, giving abXYef, and leaves the position at 4. The next write
    // has no offset, so Z replaces the e there.
    EXPECT_TRUE(file.Write(2, "XY", 2));
    EXPECT_EQ(file.GetPosition(), 4);
    EXPECT_TRUE(file.Write("Z", 1));
    EXPECT_TRUE(file.Close());

    // The same File object is opened again. Append mode starts at the end, so the position is 6
    // before anything is written.
    ASSERT_TRUE(file.Open(path, kAppendPermission));
    EXPECT_EQ(file.GetPosition(), 6);
    EXPECT_TRUE(file.Write("!", 1));
    file.Close();

    // The contents are read after Close, when no written bytes can still be waiting in a buffer.
    std::string contents;
    ASSERT_TRUE(ReadStringFromFile(&contents, path));
    EXPECT_EQ(contents, "abXYZf!");
}

TEST_F(FileTest, ReadThenWriteInUpdateModeLandsAtThePosition)
{
    std::string path = m_Folder.Write("rw.bin", "0123456789");
    File file;
    ASSERT_TRUE(file.Open(path, kReadWritePermission));
    char buffer[3];
    EXPECT_EQ(file.Read(0, buffer, 3), 3u);
    EXPECT_TRUE(file.Write(3, "abc", 3)); // no seek needed: position is already 3
    // The write ended at 6, so this read also starts at the current position. Both changes of
    // direction, read to write and back, thus happen without a change of offset.
    EXPECT_EQ(file.Read(6, buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "67");
    file.Close();
    std::string contents;
    ASSERT_TRUE(ReadStringFromFile(&contents, path));
    EXPECT_EQ(contents, "012abc6789");
}

TEST_F(FileTest, OperationsOnAClosedFileAreLogged)
{
    LogCapture log;
    File file;
    char buffer[4];
    EXPECT_EQ(file.Read(0, buffer, 4), 0u);
    EXPECT_FALSE(file.Write(0, buffer, 4));
    EXPECT_FALSE(file.Write(buffer, 4));
    // Closing a file that was never opened succeeds and adds no message, which is why four calls
    // leave three entries.
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Reading failed because the file was not opened",
                                                        "Writing failed because the file was not opened",
                                                        "Writing failed because the file was not opened"}));
}

TEST_F(FileTest, FailedTransfersAreLoggedAndLeaveThePositionUnknown)
{
    std::string path = m_Folder.Write("ro.bin", "data");
    LogCapture log;
    File file;
    ASSERT_TRUE(file.Open(path, kReadPermission));
    EXPECT_FALSE(file.Write(0, "x", 1)); // read-only stream
    // After a failed transfer the position is reported as -1, so no later call can take an old
    // offset for the current one.
    EXPECT_EQ(file.GetPosition(), -1);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Writing to file " + path}));

    // The next positioned read seeks again and works.
    char buffer[4];
    EXPECT_EQ(file.Read(0, buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "data");

    File directory;
    ASSERT_TRUE(directory.Open(m_Folder.Path(), kReadPermission)); // a directory opens but cannot be read
    log.Clear();
    // Zero bytes here mean a failure, unlike at the end of a file: the error is logged and the
    // position is lost.
    EXPECT_EQ(directory.Read(0, buffer, 4), 0u);
    EXPECT_EQ(directory.GetPosition(), -1);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Reading from file " + m_Folder.Path()}));
}

TEST_F(FileTest, TwoOpensOfOneFileConflictOnTheLock)
{
    std::string path = m_Folder.Write("lock.bin", "x");
    // The file is opened twice because the lock belongs to the open file, not to the process: one
    // process can conflict with itself.
    File first, second;
    ASSERT_TRUE(first.Open(path, kReadPermission));
    ASSERT_TRUE(second.Open(path, kReadPermission));
    EXPECT_TRUE(LockFile(first, kFileLockExclusive, false));
    EXPECT_FALSE(LockFile(second, kFileLockExclusive, false));
    EXPECT_TRUE(LockFile(first, kFileUnlock, false));
    EXPECT_TRUE(LockFile(second, kFileLockExclusive, false));
    // Closing releases the lock.
    second.Close();
    // The second File held the lock until its Close, so the first can take it again now.
    EXPECT_TRUE(LockFile(first, kFileLockExclusive, true));
    File closed;
    EXPECT_FALSE(LockFile(closed, kFileLockExclusive, false));
}
