/*
 * Runs the folder and whole-file helpers against real temporary folders, checking both their
 * return values and what is left on disk. The cases centre on where such helpers tend to go wrong:
 * symbolic links, names that already exist as the other kind, two processes creating the same
 * folders, locks held through another handle, and disks that refuse data. Failures are expected as
 * false returns, in places with the system's reason text or a logged message as well.
 */
#include "Runtime/Core/Utilities/Directories.h"

#include "Runtime/Core/Utilities/File.h"
#include "Runtime/Core/Utilities/FileContents.h"
#include "Support/LogCapture.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(DirectoriesTest, RecursiveDeleteRemovesALinkButNotItsTarget)
{
    TemporaryFolder outside;
    std::string kept = outside.Write("keep/precious.txt", "keep me");

    TemporaryFolder folder;
    folder.Write("doomed/a.txt", "a");
    folder.Write("doomed/sub/deeper/b.txt", "b");
    // One link to a folder and one to a file, both leading out of the doomed tree: a delete that
    // followed either would destroy the kept file.
    ASSERT_EQ(symlink((outside / "keep").c_str(), (folder / "doomed/sub/link").c_str()), 0);
    ASSERT_EQ(symlink(kept.c_str(), (folder / "doomed/filelink").c_str()), 0);

    EXPECT_TRUE(DeleteFileOrDirectory(folder / "doomed"));
    // symlink_status looks at the name itself, so a leftover dangling link would still be noticed.
    // Plain exists follows links and would report it as gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "doomed")));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_TRUE(fs::exists(outside / "keep"));

    // A link given directly is deleted itself, even with a trailing slash.
    ASSERT_EQ(symlink((outside / "keep").c_str(), (folder / "toplink").c_str()), 0);
    // With a trailing slash the system resolves the link to its target folder, so the slash has to
    // be dropped before the link can be removed.
    EXPECT_TRUE(DeleteFileOrDirectory(folder / "toplink/"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "toplink")));
    EXPECT_TRUE(fs::exists(kept));
}

TEST(DirectoriesTest, DeleteReportsFailure)
{
    TemporaryFolder folder;
    EXPECT_FALSE(DeleteFileOrDirectory(folder / "missing"));
    std::string file = folder.Write("plain.txt", "x");
    EXPECT_TRUE(DeleteFileOrDirectory(file));
    EXPECT_FALSE(fs::exists(file));
}

TEST(DirectoriesTest, CreateDirectoryAndExistence)
{
    TemporaryFolder folder;
    std::string file = folder.Write("file", "x");
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(DirectoryExists(file));
    // An existing name counts as success only if it is a folder. This one is a plain file, so the
    // call fails, while repeating the call for an existing folder succeeds.
    EXPECT_FALSE(CreateDirectory(file));

    EXPECT_TRUE(CreateDirectory(folder / "dir"));
    EXPECT_TRUE(DirectoryExists(folder / "dir"));
    EXPECT_FALSE(FileExists(folder / "dir"));
    EXPECT_TRUE(CreateDirectory(folder / "dir"));
    // The expected mode is 0755: everything for the owner, read and search for the others.
    EXPECT_EQ(fs::status(folder / "dir").permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                  fs::perms::others_exec);
    // Only the last component is created here; missing parents need the recursive variant.
    EXPECT_FALSE(CreateDirectory(folder / "no/parent"));
}

TEST(DirectoriesTest, CreateDirectoryRecursiveMakesMissingParents)
{
    TemporaryFolder folder;
    EXPECT_TRUE(CreateDirectoryRecursive(folder / "a/b/c"));
    EXPECT_TRUE(DirectoryExists(folder / "a/b/c"));
    EXPECT_TRUE(CreateDirectoryRecursive(folder / "a/b/c"));

    folder.Write("a/file", "x");
    // Neither a file at the end of the path nor one in the middle can pass for a folder, so both
    // calls fail and the file is not replaced.
    EXPECT_FALSE(CreateDirectoryRecursive(folder / "a/file"));
    EXPECT_FALSE(CreateDirectoryRecursive(folder / "a/file/below"));
    EXPECT_FALSE(CreateDirectoryRecursive("no-slash-and-no-base"));
}

// Two processes making the same new folders at once: each finds them made,
// whichever mkdir came first.
TEST(DirectoriesTest, CreateDirectoryRecursiveRacedByAnotherProcessSucceeds)
{
    TemporaryFolder folder;
    // Both processes walk the same 300 names in the same order, so they often meet on one folder.
    // The mkdir that comes second finds the name taken and must treat that as success.
    const auto makeMany = [&folder] {
        for (int round = 0; round < 300; ++round)
            if (!CreateDirectoryRecursive(folder / ("r" + std::to_string(round) + "/a/b")))
                return false;
        return true;
    };
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    // _exit ends the child without running destructors or exit handlers, so it neither tears down
    // the shared temporary folder nor continues the test run.
    if (child == 0)
        _exit(makeMany() ? 0 : 1);
    const bool made = makeMany();
    int status = 0;
    // Waiting here also keeps the folder alive until the child has finished creating in it.
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(made);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
}

TEST(DirectoriesTest, DirectoryContentsSkipHiddenAndTemporaryNames)
{
    TemporaryFolder folder;
    // "sub/c" makes a folder with a file inside. Only the folder is expected in the result, which
    // shows that the listing does not descend.
    for (const char* name : {"a.txt", "b", ".hidden", "old~", "x.tmp", "CVS", "sub/c"})
        folder.Write(name, "x");
    set_labeled<std::string> contents;
    EXPECT_TRUE(GetDirectoryContents(folder.Path(), &contents));
    // Entries come back as full paths, not bare names. Copying into a plain std::set allows the
    // comparison with the expected set.
    EXPECT_EQ(std::set<std::string>(contents.begin(), contents.end()),
              (std::set<std::string>{folder / "a.txt", folder / "b", folder / "sub"}));
    EXPECT_FALSE(GetDirectoryContents(folder / "missing", &contents));
}

TEST(DirectoriesTest, LockedFilesAndFolders)
{
    TemporaryFolder folder;
    std::string inner = folder.Write("tree/sub/inner.bin", "x");
    folder.Write("tree/other.bin", "y");
    // A link cycle must not make the folder walk recurse forever.
    ASSERT_EQ(symlink((folder / "tree").c_str(), (folder / "tree/sub/loop").c_str()), 0);

    EXPECT_FALSE(IsFileOrDirectoryLocked(folder / "tree"));
    // A missing path counts as unlocked, unlike a file that exists but cannot be opened.
    EXPECT_FALSE(IsFileOrDirectoryLocked(folder / "missing"));

    File holder;
    ASSERT_TRUE(holder.Open(inner, kReadPermission));
    // Holder and query are in one process, so the lock must conflict between separate opens of a
    // file. POSIX fcntl record locks belong to the process and would not show up here.
    ASSERT_TRUE(LockFile(holder, kFileLockExclusive, false));
    EXPECT_TRUE(IsFileOrDirectoryLocked(inner));
    // One locked file deep in the tree makes the whole folder count as locked, while its unlocked
    // sibling still does not.
    EXPECT_TRUE(IsFileOrDirectoryLocked(folder / "tree"));
    EXPECT_FALSE(IsFileOrDirectoryLocked(folder / "tree/other.bin"));

    LockFile(holder, kFileUnlock, false);
    EXPECT_FALSE(IsFileOrDirectoryLocked(folder / "tree"));

    // A test lock is released at once: the holder can still take it.
    EXPECT_TRUE(LockFile(holder, kFileLockExclusive, false));
}

TEST(DirectoriesTest, UnreadableFileCountsAsLocked)
{
    // Permission bits do not stop root from opening the file, so the failure this test needs would
    // not occur.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    TemporaryFolder folder;
    std::string path = folder.Write("secret", "x");
    fs::permissions(path, fs::perms::none);
    LogCapture log;
    EXPECT_TRUE(IsFileOrDirectoryLocked(path));
    EXPECT_TRUE(log.Contains("Failed to open file at path: " + path));
}

TEST(FileContentsTest, WholeFileHelpers)
{
    TemporaryFolder folder;
    std::string path = folder / "blob.bin";
    // The array holds 12 bytes: five letters, the embedded zero, five letters and the terminator.
    // The zero in the middle exposes any helper that treats the data as a C string.
    const char data[] = "hello\0world";
    EXPECT_TRUE(WriteBytesToFile(data, sizeof(data), path));
    EXPECT_EQ(GetFileLength(path), int64_t(sizeof(data)));
    EXPECT_EQ(GetFileLength(folder / "missing"), 0);

    std::string contents = "old";
    EXPECT_TRUE(ReadStringFromFile(&contents, path));
    EXPECT_EQ(contents, std::string(data, sizeof(data)));
    EXPECT_FALSE(ReadStringFromFile(&contents, folder / "missing"));

    // There is no room for a terminator, so the string below is built with an explicit length.
    char head[5];
    EXPECT_TRUE(ReadFromFile(path, head, 5));
    EXPECT_EQ(std::string(head, 5), "hello");
    char tooMuch[64];
    // Asking for 64 bytes of a 12-byte file fails; a short read is not reported as success.
    EXPECT_FALSE(ReadFromFile(path, tooMuch, sizeof(tooMuch)));

    // Writing zero bytes still truncates the file, and reading an empty file succeeds with an
    // empty string.
    EXPECT_TRUE(WriteBytesToFile("", 0, path));
    EXPECT_EQ(GetFileLength(path), 0);
    EXPECT_TRUE(ReadStringFromFile(&contents, path));
    EXPECT_TRUE(contents.empty());

    LogCapture log;
    EXPECT_FALSE(WriteBytesToFile("x", 1, folder / "no/such/folder/file"));
    EXPECT_EQ(log.Count(), 1u);
}

// For each bad path the read gives the system's reason and empties the output string, so old
// contents cannot be mistaken for the file's.
TEST(FileContentsTest, AFolderOrAMissingFileIsRefusedWithTheSystemsReason)
{
    TemporaryFolder folder;
    fs::create_directories(folder / "sub");
    struct Case
    {
        const char* name;
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {"folder", folder / "sub", "Is a directory"},
        {"missing", folder / "missing", "No such file or directory"},
        {"below a missing folder", folder / "no/such/file", "No such file or directory"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string contents = "old";
        std::string reason;
        EXPECT_FALSE(ReadStringFromFile(&contents, c.path, &reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_TRUE(contents.empty());
        EXPECT_EQ(GetFileLength(c.path), 0);
        char buffer[4];
        // Even a request for zero bytes fails, so the path is checked although nothing would be
        // copied.
        EXPECT_FALSE(ReadFromFile(c.path, buffer, 0));
    }

    LogCapture log;
    std::string reason;
    // Writing to a folder is refused when it is opened, hence the open message in the log next to
    // the same reason text.
    EXPECT_FALSE(WriteBytesToFile("x", 1, folder / "sub", &reason));
    EXPECT_EQ(reason, "Is a directory");
    EXPECT_TRUE(log.Contains("Failed to open file at path: " + (folder / "sub")));
}

TEST(FileContentsTest, FullDiskIsReportedAsFailure)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // The two sizes reach different failure points. One byte waits in the stream buffer and fails
    // at close, while 65536 bytes overflow the buffer and fail during the write.
    struct Case
    {
        size_t size;
        const char* message;
    } cases[] = {
        {1, "Closing file /dev/full"},         // buffered: only the final flush fails
        {1 << 16, "Writing to file /dev/full"}, // larger than the stream buffer
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        LogCapture log;
        std::vector<char> data(c.size, 'x');
        std::string reason;
        // Whichever step fails, the caller gets the same reason, and only the logged message tells
        // the steps apart.
        EXPECT_FALSE(WriteBytesToFile(data.data(), data.size(), "/dev/full", &reason));
        EXPECT_TRUE(log.Contains(c.message));
        EXPECT_EQ(reason, "No space left on device");
    }
}
