/*
 * Checks the download cache from its text formats up to the manager that owns it. The first tests
 * cover entry names and the two kinds of info text without touching the disk. The fixture tests
 * lay out folders with MakeEntry, let a DownloadCache learn of them by a scan or through AddEntry,
 * and compare its list, sizes and times with what is left on disk. The manager tests add start-up
 * cleaning, deletion by name, entry queries and the index of caches. Locks and a forked child
 * stand in for other users of the same files.
 */
#include "Platform/uikit/NoBackupFlag.h"
#include "Runtime/Settings/CachingManager.h"
#include "Runtime/Settings/DownloadCacheInfo.h"
#include "Runtime/Core/Utilities/File.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const uint32_t kMB = 1024 * 1024;

// A cache root in a temporary folder, and helpers that lay out entries.
class DownloadCacheTest : public ::testing::Test
{
protected:
    std::string Root() const { return m_Folder / "OrrexCache"; }
    std::string Shared() const { return Root() + "/Shared"; }

    // An entry folder with its "__info" (last used at time) and one file.
    std::string MakeEntry(const std::string& cacheFolder, const std::string& name, int lastUsed,
                          const std::string& contents = "bytes")
    {
        // This only writes to disk; a cache learns of the entry from its scan or from AddEntry.
        // AddEntry is passed no time, so the last-used time written here is what makes an entry
        // fresh or expired.
        std::string folder = cacheFolder + "/" + name;
        std::filesystem::create_directories(folder);
        CacheEntryInfo info;
        info.lastUsed = lastUsed;
        info.files = {"CustomAssetBundle-x"};
        // Write takes a path relative to the temporary folder, so its path and the slash after it
        // are cut off: with the folder /tmp/t, /tmp/t/OrrexCache/Shared/ten becomes
        // OrrexCache/Shared/ten. The cache folder therefore has to lie inside m_Folder.
        m_Folder.Write(folder.substr(m_Folder.Path().size() + 1) + "/__info", FormatCacheEntryInfo(info));
        m_Folder.Write(folder.substr(m_Folder.Path().size() + 1) + "/CustomAssetBundle-x", contents);
        return folder;
    }

    static void WaitReady(DownloadCache& cache)
    {
        // The wait is bounded, so a scan that doesn't finish shows as a failure and not as a hang.
        for (int i = 0; i < 1000 && !cache.IsReady(); ++i)
            Thread::Sleep(0.005);
        ASSERT_TRUE(cache.IsReady());
    }

    TemporaryFolder m_Folder;
};
} // namespace

TEST(DownloadCacheInfo, EntryNamesHashTheFileNameAndTheVersionOnly)
{
    struct Case
    {
        const char* address;
        int version;
        const char* name;
    };
    // Host, folders and query drop out, so the first two addresses share an entry, while version 0
    // of the same file gets another. The hashes are spelled out because they name folders on disk:
    // a changed hash would leave existing entries unfound.
    const Case cases[] = {
        {"http://127.0.0.1:8000/x/bundle.dat?q=1", 3, "adf7f877764683ea37f9019fe55f33971925aa62"},
        {"https://other.host/a/b/c/bundle.dat", 3, "adf7f877764683ea37f9019fe55f33971925aa62"},
        {"http://127.0.0.1:8000/x/bundle.dat?q=1", 0, "46d5487803d16c8afac04f56c6ee17280cdb0c82"},
        {"bundle.dat", 0, "46d5487803d16c8afac04f56c6ee17280cdb0c82"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(c.name, GetCacheEntryName(c.address, c.version));
    }
}

TEST(DownloadCacheInfo, EntryInfoIsValidOnlyInItsOneShape)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool valid;
        bool timeValid;
        std::vector<std::string> files;
    };
    // The text holds a negative first line, the last-used time, the number of names and then the
    // names, with empty lines skipped. Names beyond the count are dropped, but too few make the
    // text invalid.
    const Case cases[] = {
        {"valid", "-1\n1700000000\n2\na\nb\n", true, true, {"a", "b"}},
        {"empty lines skipped, extra names cut", "-1\n\n1700000000\n1\n\na\nb\n", true, true, {"a"}},
        {"no files but one more line", "-1\n5\n0\nx\n", true, true, {}},
        {"no files and nothing after, as written", "-1\n5\n0\n", true, true, {}},
        {"first line not negative", "0\n5\n1\na\n", false, false, {}},
        {"negative count", "-1\n5\n-2\na\n", false, true, {}},
        {"too few names", "-1\n5\n3\na\nb\n", false, true, {}},
        {"only the first line", "-1\n", false, false, {}},
        {"empty", "", false, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CacheEntryInfo info;
        EXPECT_EQ(c.valid, ParseCacheEntryInfo(c.text, &info));
        if (c.valid)
        {
            EXPECT_EQ(c.files, info.files);
        }
        // With true as the third argument only the part up to the time has to be right. A count of
        // -2 or a missing name still passes, while a bad first line or a missing time doesn't.
        EXPECT_EQ(c.timeValid, ParseCacheEntryInfo(c.text, &info, true));
    }
    CacheEntryInfo written;
    written.lastUsed = 1700000000;
    written.files = {"CustomAssetBundle-a", "b"};
    EXPECT_EQ("-1\n1700000000\n2\nCustomAssetBundle-a\nb\n", FormatCacheEntryInfo(written));
    written.files.clear();
    // The same object is source and target; the text is complete before parsing starts to write
    // into it.
    EXPECT_TRUE(ParseCacheEntryInfo(FormatCacheEntryInfo(written), &written)) << "an entry of no files reads back";
}

TEST(DownloadCacheInfo, CacheInfoIsWrittenByteForByteAndReadByItsRules)
{
    EXPECT_EQ("2147483647\n1\n0\n", FormatCacheInfo(2147483647, 0));
    // An expiration of -1 is written as an unsigned 64-bit number, 2 to the 64th minus 1, and the
    // reader has to turn it back into -1.
    EXPECT_EQ("18446744073709551615\n1\n1700000000\n", FormatCacheInfo(-1, 1700000000));
    struct Case
    {
        const char* text;
        bool valid;
        int expiration;
    };
    // The expiration may stand alone, but once a second line follows it must not be 0 and the
    // third must be there too: one line is valid, two are not.
    const Case cases[] = {
        {"1800000000\n1\n1700000000\n", true, 1800000000},
        {"1800000000\n", true, 1800000000},
        {"18446744073709551615\n1\n0\n", true, -1},
        {"1800000000\n0\n5\n", false, 0},
        {"1800000000\n1\n", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        int expiration = 0;
        EXPECT_EQ(c.valid, ParseCacheInfo(c.text, &expiration));
        if (c.valid)
        {
            EXPECT_EQ(c.expiration, expiration);
        }
    }
}

TEST_F(DownloadCacheTest, ExpirationDelaysAreClampedWithAnError)
{
    std::filesystem::create_directories(Shared());
    DownloadCache cache(Root(), "Shared", nullptr);
    cache.Load("Shared", false);
    LogCapture log;
    // Too large a delay becomes the limit and a negative one becomes 0, each with a message. The
    // log is cleared between the steps so that each count stands for one call.
    cache.SetExpirationDelay(20000000);
    EXPECT_TRUE(log.Contains("Cache expiration may not be higher then 12960000"));
    EXPECT_EQ(12960000, cache.GetExpirationDelay());
    log.Clear();
    cache.SetExpirationDelay(-5);
    EXPECT_EQ(1u, log.Count());
    EXPECT_EQ(0, cache.GetExpirationDelay());
    log.Clear();
    cache.SetExpirationDelay(3600);
    EXPECT_EQ(0u, log.Count());
    // The refreshed expiration is on disk.
    std::string text;
    ASSERT_TRUE(ReadCacheText(Shared() + "/__info", &text));
    int expiration = 0;
    ASSERT_TRUE(ParseCacheInfo(text, &expiration));
    EXPECT_EQ(cache.GetExpirationTime(), expiration);
    // The clock may move on between setting the delay and this check, hence the margin of 5.
    EXPECT_NEAR(DownloadCache::Now() + 3600, expiration, 5);
}

TEST_F(DownloadCacheTest, TheScanCountsLiveEntriesAndDeletesExpiredOnes)
{
    int now = DownloadCache::Now();
    std::string fresh = MakeEntry(Shared(), "fresh", now - 10, std::string(1000, 'f'));
    std::string stale = MakeEntry(Shared(), "stale", now - kMaxCacheExpirationDelay - 100);
    std::string unknown = MakeEntry(Shared(), "unknown", now - 20, "u");
    // Overwrites the info MakeEntry just wrote, so the time can't be read. It then counts as 0,
    // yet the entry must not be deleted as expired.
    m_Folder.Write("OrrexCache/Shared/unknown/__info", "garbage");
    DownloadCache cache(Root(), "Shared", nullptr);
    cache.SetMaximumAvailableDiskSpace(100 * kMB);
    cache.Load("Shared", true);
    WaitReady(cache);
    EXPECT_FALSE(std::filesystem::exists(stale));
    std::vector<DownloadCache::Entry> entries = cache.GetEntries();
    ASSERT_EQ(2u, entries.size());
    // Unreadable times count as 0, the oldest.
    EXPECT_EQ(unknown, entries[0].path);
    EXPECT_EQ(0, entries[0].lastUsed);
    EXPECT_EQ(fresh, entries[1].path);
    // An entry's size includes its own info file, not just the downloaded bytes.
    uint64_t freshSize = 1000 + std::filesystem::file_size(fresh + "/__info");
    EXPECT_EQ(freshSize, entries[1].size);
    EXPECT_EQ(cache.GetSpaceUsed(), entries[0].size + entries[1].size);
    // The scan wrote the cache info with the oldest time.
    std::string text;
    ASSERT_TRUE(ReadCacheText(Shared() + "/__info", &text));
    // The 0 is the time of the unreadable entry, the oldest in the list.
    EXPECT_EQ(FormatCacheInfo(cache.GetExpirationTime(), 0), text);

    // Added later, an expired entry is deleted as well and never counted.
    std::string late = MakeEntry(Shared(), "late", now - kMaxCacheExpirationDelay - 1);
    // Taken before the call, so that the 5 MB claimed for the expired entry would show if they
    // were counted.
    uint64_t used = cache.GetSpaceUsed();
    cache.AddEntry(late, 5 * kMB);
    EXPECT_FALSE(std::filesystem::exists(late));
    EXPECT_EQ(used, cache.GetSpaceUsed());
}

TEST_F(DownloadCacheTest, MakeRoomDeletesTheOldestEntriesUntilTheBytesFit)
{
    int now = DownloadCache::Now();
    DownloadCache cache(Root(), "Shared", nullptr);
    cache.Load("Shared", false);
    cache.SetMaximumAvailableDiskSpace(70 * kMB);
    const char* names[] = {"ten", "twenty", "thirty"};
    // The sizes are only claimed to AddEntry; the files hold a few bytes. 10, 20 and 30 MB under a
    // limit of 70 leave 10 free. Asking for 35 deletes ten, which gives 20, then twenty, which
    // gives 40. That is enough, so thirty stays.
    for (int i = 0; i < 3; ++i)
        cache.AddEntry(MakeEntry(Shared(), names[i], now - 300 + i * 100), (i + 1) * 10 * kMB);
    ASSERT_EQ(10 * kMB, cache.GetFreeSpace());
    EXPECT_TRUE(cache.MakeRoom(35 * kMB));
    ASSERT_EQ(1u, cache.GetEntries().size());
    EXPECT_EQ(Shared() + "/thirty", cache.GetEntries()[0].path);
    EXPECT_FALSE(std::filesystem::exists(Shared() + "/ten"));
    EXPECT_FALSE(std::filesystem::exists(Shared() + "/twenty"));
    EXPECT_EQ(40 * kMB, cache.GetFreeSpace());

    // An entry in use stays; with nothing else to delete there is no room.
    File holder;
    ASSERT_TRUE(holder.Open(Shared() + "/thirty/CustomAssetBundle-x", kReadPermission));
    // An exclusive lock on a file of the entry marks it as in use. 40 MB are free, so 50 would
    // need this last entry deleted, and MakeRoom has to give up instead.
    ASSERT_TRUE(LockFile(holder, kFileLockExclusive, false));
    EXPECT_FALSE(cache.MakeRoom(50 * kMB));
    EXPECT_TRUE(std::filesystem::exists(Shared() + "/thirty"));
    EXPECT_EQ(1u, cache.GetEntries().size());
}

TEST_F(DownloadCacheTest, TouchMovesAnEntryToItsNewTime)
{
    DownloadCache cache(Root(), "Shared", nullptr);
    cache.Load("Shared", false);
    int now = DownloadCache::Now();
    std::string a = MakeEntry(Shared(), "a", now - 50);
    std::string b = MakeEntry(Shared(), "b", now - 40);
    cache.AddEntry(a, 1);
    cache.AddEntry(b, 2);
    // The entry a starts out older than b and must move behind it. Its size of 1 shows that the
    // move kept the rest of the entry.
    cache.TouchEntry(a, now);
    std::vector<DownloadCache::Entry> entries = cache.GetEntries();
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(b, entries[0].path);
    EXPECT_EQ(a, entries[1].path);
    EXPECT_EQ(now, entries[1].lastUsed);
    EXPECT_EQ(1u, entries[1].size);
}

TEST_F(DownloadCacheTest, StartUpCleansTemporaryFoldersNotInUse)
{
    m_Folder.Write("OrrexCache/Temp/held/__lock", "");
    m_Folder.Write("OrrexCache/Temp/held/part", "x");
    m_Folder.Write("OrrexCache/Temp/free/__lock", "");
    m_Folder.Write("OrrexCache/Temp/nolock/part", "x");
    File lock;
    // The lock must be held before the manager is built, because its constructor does the
    // cleaning. A lock file alone protects nothing: free has one that nobody holds and goes, just
    // like nolock, which has none.
    ASSERT_TRUE(lock.Open(Root() + "/Temp/held/__lock", kWritePermission));
    ASSERT_TRUE(LockFile(lock, kFileLockExclusive, false));
    CachingManager manager(Root());
    EXPECT_TRUE(std::filesystem::exists(Root() + "/Temp/held/part"));
    EXPECT_FALSE(std::filesystem::exists(Root() + "/Temp/free"));
    EXPECT_FALSE(std::filesystem::exists(Root() + "/Temp/nolock"));
    EXPECT_TRUE(manager.GetEnabled());

    std::string temp = manager.CreateTempFolder();
    std::string name = GetLastPathComponent(temp);
    EXPECT_EQ(Root() + "/Temp/" + name, temp);
    EXPECT_EQ(32u, name.size());
    EXPECT_EQ(std::string::npos, name.find_first_not_of("0123456789abcdef"));
    EXPECT_TRUE(std::filesystem::is_directory(temp));
}

TEST_F(DownloadCacheTest, CleanNamedCacheDeletesOnlyADirectChildOfTheRoot)
{
    m_Folder.Write("OrrexCache/Shared/e/__info", "-1\n1\n0\nx\n");
    m_Folder.Write("OrrexCache/a/b/file", "x");
    m_Folder.Write("outside/file", "x");
    CachingManager manager(Root());
    WaitReady(manager.GetCurrentCache());
    // The empty name and the dot mean the root itself, two dots its parent, and a/b and ../outside
    // are existing folders that aren't direct children. Accepting one of these would delete more
    // than a single cache or something outside the root.
    for (const char* name : {"", ".", "..", "a/b", "../outside", "missing"})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(manager.DeleteCacheFolder(name));
    }
    EXPECT_TRUE(std::filesystem::exists(Root() + "/a/b/file"));
    EXPECT_TRUE(std::filesystem::exists(m_Folder / "outside/file"));
    EXPECT_TRUE(manager.DeleteCacheFolder("Shared"));
    EXPECT_FALSE(std::filesystem::exists(Shared()));
    EXPECT_TRUE(std::filesystem::exists(Root() + "/a"));
}

TEST_F(DownloadCacheTest, EntryQueriesReadTheEntryInfo)
{
    const std::string address = "http://127.0.0.1/bundles/level.dat?v=2";
    CachingManager manager(Root());
    WaitReady(manager.GetCurrentCache());
    EXPECT_FALSE(manager.IsVersionCached(address, 2));
    EXPECT_FALSE(manager.MarkAsUsed(address, 2));
    // The folder name comes from the same function the manager uses, so the queries find this
    // entry under address and version 2 but not under 3.
    std::string folder = MakeEntry(Shared(), GetCacheEntryName(address, 2), DownloadCache::Now() - 1000);
    EXPECT_EQ(folder, manager.GetEntryFolder(address, 2));
    manager.GetCurrentCache().AddEntry(folder, 10);
    EXPECT_TRUE(manager.IsVersionCached(address, 2));
    EXPECT_FALSE(manager.IsVersionCached(address, 3));

    // Has to update both places that hold the time, the info file and the cache's list, and to
    // keep the file names. The entry was 1000 behind, so a time within 5 of now shows that it was
    // rewritten.
    EXPECT_TRUE(manager.MarkAsUsed(address, 2));
    CacheEntryInfo info;
    ASSERT_TRUE(manager.ReadEntryInfo(address, 2, &info));
    EXPECT_NEAR(DownloadCache::Now(), info.lastUsed, 5);
    EXPECT_EQ((std::vector<std::string>{"CustomAssetBundle-x"}), info.files);
    EXPECT_EQ(info.lastUsed, manager.GetCurrentCache().GetEntries().back().lastUsed);

    const std::string file = folder + "/CustomAssetBundle-x";
    manager.SetNoBackupFlag(address, 2);
    // Not every file system can store the flag. Skipping here comes after the other checks, so
    // those still count.
    if (!HasNoBackupFlag(file))
        GTEST_SKIP() << "the temporary folder's file system keeps no extended attributes";
    manager.ResetNoBackupFlag(address, 2);
    EXPECT_FALSE(HasNoBackupFlag(file));
}

TEST_F(DownloadCacheTest, WithoutACacheRootNothingIsCachedWrittenOrDeleted)
{
    LogCapture log;
    // An empty root leaves the manager with nowhere to write: it is ready at once, and its calls
    // answer with false or empty values. All of them together may log at most one message.
    CachingManager manager("");
    EXPECT_TRUE(manager.GetCurrentCache().IsReady());
    EXPECT_FALSE(manager.IsVersionCached("http://h/b.dat", 1));
    EXPECT_EQ("", manager.CreateTempFolder());
    EXPECT_EQ("", manager.GetEntryFolder("http://h/b.dat", 1));
    EXPECT_FALSE(manager.DeleteCacheFolder("Shared"));
    EXPECT_TRUE(manager.GetCacheIndex().empty());
    EXPECT_LE(log.Count(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(m_Folder.Path()));
}

TEST_F(DownloadCacheTest, TheIndexListsLiveCachesAndDeletesExpiredOnes)
{
    m_Folder.Write("OrrexCache/Live/__info", FormatCacheInfo(DownloadCache::Now() + 1000, 0));
    m_Folder.Write("OrrexCache/Old/__info", FormatCacheInfo(DownloadCache::Now() - 1000, 0));
    // Temp lies beside the caches but is not one, so the index must leave it out.
    m_Folder.Write("OrrexCache/Temp/x/part", "x");
    CachingManager manager(Root());
    std::vector<std::string> names;
    for (const auto& cache : manager.GetCacheIndex())
        names.push_back(cache->GetName());
    EXPECT_EQ((std::vector<std::string>{"Live"}), names);
    EXPECT_FALSE(std::filesystem::exists(Root() + "/Old"));
}

// Two processes writing one info file at once: each through a temporary of
// its own, so the file is always one side's whole text.
TEST_F(DownloadCacheTest, TwoProcessesWritingAnInfoFileNeverShareATemporary)
{
    const std::string path = m_Folder / "__info";
    // The time names the writer and the number of names has to agree with it: side 1 writes 51
    // names, side 2 writes 52. A file mixed from both would break that match or fail to parse.
    const auto writeMany = [&path](int side) {
        for (int round = 0; round < 300; ++round)
        {
            CacheEntryInfo info;
            info.lastUsed = side;
            info.files.assign(size_t(50 + side), std::string(200, char('a' + side)));
            if (!WriteCacheTextAtomically(path, FormatCacheEntryInfo(info)))
                return false;
        }
        return true;
    };
    // Forked before either side writes, so that the 300 rounds of both can overlap. The child
    // reports its result through the exit status.
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0)
        _exit(writeMany(2) ? 0 : 1);
    // Kept in a variable and checked after waitpid, so the child has ended before the file is
    // read.
    const bool wrote = writeMany(1);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(wrote);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    std::string text;
    ASSERT_TRUE(ReadCacheText(path, &text));
    CacheEntryInfo info;
    ASSERT_TRUE(ParseCacheEntryInfo(text, &info));
    EXPECT_EQ(size_t(50 + info.lastUsed), info.files.size());
    // Only the info file itself may remain in the folder.
    EXPECT_EQ(1u, std::distance(std::filesystem::directory_iterator(m_Folder.Path()),
                                std::filesystem::directory_iterator()))
        << "no temporary is left";
}
