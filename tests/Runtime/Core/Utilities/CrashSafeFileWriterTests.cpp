// The crash-safe write: a new file or the old one, never a mix, whatever
// happens while it is written; each step's failure named.
#include "Runtime/Core/Utilities/CrashSafeFileWriter.h"

#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names in the folder other than the target.
std::vector<std::string> Others(const TemporaryFolder& folder, const std::string& target)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        if (entry.path().filename() != target)
            names.push_back(entry.path().filename().string());
    return names;
}

// Runs body in a child process and gives its exit status (-signal when killed).
template<class Body>
int InChild(Body body)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(CrashSafeFileWriter, WritesANewFileAndReplacesAnOldOneKeepingItsPermissions)
{
    TemporaryFolder folder;
    const std::string path = folder / "prefs";
    std::string error;
    ASSERT_TRUE(WriteFileCrashSafe(path, "first", 5, &error)) << error;
    EXPECT_EQ("first", ReadAll(path));
    ASSERT_EQ(0, chmod(path.c_str(), 0600));

    CrashSafeFileWriter writer;
    ASSERT_TRUE(writer.Open(path, &error)) << error;
    EXPECT_TRUE(writer.Write("xxxx-body", 9));
    EXPECT_TRUE(writer.WriteAt(0, "head", 4));
    // Until the commit the old file is what the name holds.
    EXPECT_EQ("first", ReadAll(path));
    ASSERT_TRUE(writer.Commit(&error)) << error;
    EXPECT_EQ("head-body", ReadAll(path));
    struct stat info;
    ASSERT_EQ(0, stat(path.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
    EXPECT_TRUE(Others(folder, "prefs").empty());

    // Abandoned, or never committed: the old file stays and no temporary.
    {
        CrashSafeFileWriter dropped;
        ASSERT_TRUE(dropped.Open(path));
        dropped.Write("lost", 4);
    }
    EXPECT_EQ("head-body", ReadAll(path));
    EXPECT_TRUE(Others(folder, "prefs").empty());
}

TEST(CrashSafeFileWriter, AFailingWriteLeavesTheOldFileAndNamesTheReason)
{
    TemporaryFolder folder;
    const std::string path = folder / "shot.png";
    ASSERT_TRUE(WriteFileCrashSafe(path, "old", 3));

    // A disk that fills up: the process may write no more than 4 KB a file.
    const int status = InChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string big(64 * 1024, 'n');
        std::string error;
        if (WriteFileCrashSafe(path, big.data(), big.size(), &error))
            return 1;
        return error == "File too large" ? 0 : 2;
    });
    EXPECT_EQ(0, status);
    EXPECT_EQ("old", ReadAll(path));
    EXPECT_TRUE(Others(folder, "shot.png").empty());

    // A device is written in place and its full disk is the error.
    std::string error;
    const std::string bytes(8192, 'd');
    EXPECT_FALSE(WriteFileCrashSafe("/dev/full", bytes.data(), bytes.size(), &error));
    EXPECT_EQ("No space left on device", error);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));

    // Other steps name theirs.
    EXPECT_FALSE(WriteFileCrashSafe(folder / "no/such/folder/file", "x", 1, &error));
    EXPECT_EQ("No such file or directory", error);
    EXPECT_FALSE(WriteFileCrashSafe(folder.Path(), "x", 1, &error));
    EXPECT_EQ("Is a directory", error);
}

TEST(CrashSafeFileWriter, AWriterKilledBeforeTheRenameLeavesTheOldFileAndItsTemporaryGoesNextTime)
{
    TemporaryFolder folder;
    const std::string path = folder / "cache.info";
    ASSERT_TRUE(WriteFileCrashSafe(path, "old", 3));
    const int status = InChild([&] {
        CrashSafeFileWriter writer;
        if (!writer.Open(path))
            return 1;
        writer.Write("half of the new", 15);
        raise(SIGKILL);
        return 2;
    });
    EXPECT_EQ(-SIGKILL, status);
    EXPECT_EQ("old", ReadAll(path));
    const std::vector<std::string> left = Others(folder, "cache.info");
    ASSERT_EQ(1u, left.size());
    EXPECT_EQ(0u, left[0].find("cache.info.tmp."));

    // The next write of the name removes what the ended process left.
    ASSERT_TRUE(WriteFileCrashSafe(path, "new", 3));
    EXPECT_EQ("new", ReadAll(path));
    EXPECT_TRUE(Others(folder, "cache.info").empty());
}

struct SyncRecord
{
    bool folder;
    ino_t inode;
    std::string targetThen;
};
std::vector<SyncRecord> g_Syncs;
std::string g_SyncTarget;

int RecordingSync(int descriptor)
{
    struct stat info;
    fstat(descriptor, &info);
    g_Syncs.push_back({S_ISDIR(info.st_mode), info.st_ino, ReadAll(g_SyncTarget)});
    return fsync(descriptor);
}

TEST(CrashSafeFileWriter, TheFileIsSyncedBeforeTheRenameAndTheFolderAfterIt)
{
    TemporaryFolder folder;
    g_SyncTarget = folder / "prefs";
    ASSERT_TRUE(WriteFileCrashSafe(g_SyncTarget, "old", 3));
    g_Syncs.clear();
    SetFileSyncFunction(&RecordingSync);
    const bool written = WriteFileCrashSafe(g_SyncTarget, "new", 3);
    SetFileSyncFunction(nullptr);
    ASSERT_TRUE(written);
    ASSERT_EQ(2u, g_Syncs.size());
    EXPECT_FALSE(g_Syncs[0].folder);
    EXPECT_EQ("old", g_Syncs[0].targetThen) << "the temporary is synced before it replaces the file";
    struct stat info;
    ASSERT_EQ(0, stat(folder.Path().c_str(), &info));
    EXPECT_TRUE(g_Syncs[1].folder);
    EXPECT_EQ(info.st_ino, g_Syncs[1].inode);
    EXPECT_EQ("new", g_Syncs[1].targetThen) << "the folder is synced after the rename";
}
} // namespace
