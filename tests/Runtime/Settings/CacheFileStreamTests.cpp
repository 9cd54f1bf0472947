/*
 * Feeds whole, cut and malformed web files to a cache-writing stream and checks that a download
 * ends either as a complete entry or as nothing at all. The fixture points the global caching
 * manager at a folder of its own and installs the stream factory. Download then hands over the
 * bytes in pieces, waits and returns the error text, after which the tests look at the entry
 * folder, the Temp folder and the cache's list. One test kills a child process in the middle of a
 * replacement to check the recovery.
 */
#include "Platform/uikit/ApplicationFolders.h"
#include "PlatformDependent/CommonWebPlugin/OrrexWebStream.h"
#include "PlatformDependent/CommonWebPlugin/WebDataFixtures.h"
#include "Runtime/Player/CacheEntryWriter.h"
#include "Runtime/Settings/CachingManager.h"
#include "Runtime/Settings/DownloadCacheInfo.h"
#include "Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const char* const kAddress = "http://127.0.0.1:9/bundles/bundle.dat?x=1";

std::string FileText(const std::string& path)
{
    // A missing file and an empty one both come back as an empty string.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The global caching manager over a library folder of the test's own.
class CacheFileStream : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousRoot = GetSandboxRoot();
        SetSandboxRoot(m_Folder.Path());
        // Dropped only after the root has changed, so that GetCachingManager below builds a new
        // one over the test's folder.
        DestroyCachingManager();
        InstallDownloadCacheFileStreams();
        CachingManager& manager = GetCachingManager();
        for (int i = 0; i < 1000 && !manager.GetCurrentCache().IsReady(); ++i)
            Thread::Sleep(0.005);
    }
    void TearDown() override
    {
        DestroyCachingManager();
        SetCacheFileStreamFactory(nullptr);
        SetSandboxRoot(m_PreviousRoot);
    }

    // Feeds the whole file (or its first `length` bytes) to a cache-writing
    // stream and waits for it; the stream's error text.
    std::string Download(const std::vector<uint8_t>& file, size_t length = SIZE_MAX)
    {
        OrrexWebStream* stream = OrrexWebStream::Create(kAddress, 3);
        // This reference keeps the stream alive until its error text has been copied.
        stream->Retain();
        const size_t fed = length < file.size() ? length : file.size();
        // In pieces, as a download arrives.
        for (size_t at = 0; at < fed; at += 100000)
            stream->FeedDownloadedData(file.data() + at, std::min<size_t>(100000, fed - at), false);
        // The end is signalled by a separate call without bytes, also for a short download; that
        // is how the stream gets to see the end with data missing.
        stream->FeedDownloadedData(nullptr, 0, true);
        stream->WaitAndUpdate();
        std::string error = stream->GetErrorText();
        stream->Release();
        return error;
    }

    std::string EntryFolder() { return GetCachingManager().GetEntryFolder(kAddress, 3); }
    bool TempIsEmpty()
    {
        std::string temp = GetCachingManager().GetCacheRoot() + "/Temp";
        return !std::filesystem::exists(temp) || std::filesystem::is_empty(temp);
    }

    TemporaryFolder m_Folder;
    std::string m_PreviousRoot;
};

std::vector<WebDataEntry> BundleFiles()
{
    // Over 1,100,000 bytes when stored, so the files cross the 100000-byte pieces. The last one
    // has no bytes and must still appear in the entry.
    return {{"CustomAssetBundle-1", NoiseBytes(400000, 1)}, {"second.resource", TextBytes(700000)}, {"empty", {}}};
}

// An uncompressed web file whose directory entry `index` is moved to start at
// `start` (same size).
std::vector<uint8_t> WithEntryMoved(const std::vector<WebDataEntry>& entries, size_t index, uint32_t start)
{
    WebDataWriteOptions raw;
    raw.compressed = false;
    std::vector<uint8_t> file = WebFile(entries, raw);
    const size_t block = HeaderOf(file).headerSize;
    // Entries start four bytes into the block, each a name ended by a NUL, a four-byte offset with
    // the highest byte first, and four more bytes. Editing in place needs the uncompressed form. A
    // start of 300 is written as 00 00 01 2C. The index must be that of an existing entry, or the
    // walk leaves the directory.
    size_t at = block + 4;
    for (size_t i = 0; i <= index; ++i)
    {
        while (file[at] != 0)
            ++at;
        ++at; // past the NUL: the offset
        if (i == index)
        {
            file[at] = uint8_t(start >> 24);
            file[at + 1] = uint8_t(start >> 16);
            file[at + 2] = uint8_t(start >> 8);
            file[at + 3] = uint8_t(start);
        }
        at += 8;
    }
    return file;
}
} // namespace

TEST_F(CacheFileStream, ACompleteDownloadIsCommittedAsItsEntryInBothKinds)
{
    // The second round uses the same address and version, so it also replaces the entry of the
    // first.
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed ? "compressed" : "stored");
        WebDataWriteOptions options;
        options.compressed = compressed;
        std::vector<WebDataEntry> files = BundleFiles();
        testing::internal::CaptureStdout();
        EXPECT_EQ("", Download(WebFile(files, options)));
        const std::string console = testing::internal::GetCapturedStdout();
        const std::string entry = EntryFolder();
        for (const WebDataEntry& file : files)
            EXPECT_TRUE(std::string(file.bytes.begin(), file.bytes.end()) == FileText(entry + "/" + file.name))
                << file.name << ": " << FileText(entry + "/" + file.name).size() << " bytes";
        CacheEntryInfo info;
        ASSERT_TRUE(GetCachingManager().ReadEntryInfo(kAddress, 3, &info));
        EXPECT_EQ((std::vector<std::string>{"CustomAssetBundle-1", "second.resource", "empty"}), info.files);
        EXPECT_FALSE(std::filesystem::exists(entry + "/__lock"));
        EXPECT_TRUE(TempIsEmpty());
        EXPECT_NE(std::string::npos, console.find(std::string(kAddress) + " cached to " + entry + "\n"));
        std::vector<DownloadCache::Entry> entries = GetCachingManager().GetCurrentCache().GetEntries();
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entry, entries.back().path);
        // The files add up to 400000 + 700000 + 0 bytes. This is a lower bound, as the entry
        // folder holds an info file besides them.
        EXPECT_GE(entries.back().size, 1100000u);
    }
}

TEST_F(CacheFileStream, AShortOrFailedDownloadLeavesNothingBehind)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> file;
        size_t length;
        const char* error;
    };
    WebDataWriteOptions raw;
    raw.compressed = false;
    std::vector<WebDataEntry> big = {{"CustomAssetBundle-1", NoiseBytes(600000, 2)}, {"inside", TextBytes(10)}};
    // The cut lengths have to stay below the size of the built file, since Download would
    // otherwise feed all of it. In the overlap case the second entry starts at 300, inside the
    // first piece of 100000 bytes, while the first entry still lacks most of its 600000.
    const Case cases[] = {
        {"short compressed", WebFile(BundleFiles()), 200000, "Bad file length."},
        {"short stored", WebFile(BundleFiles(), raw), 500000, "Bad file length."},
        // The second file lies inside the first, which the first piece
        // cannot finish: no loop, no commit.
        {"overlapping entries", WithEntryMoved(big, 1, 300), SIZE_MAX, "Couldn't write to cache file!"},
        {"a name that leaves the folder", WebFile({{"CustomAssetBundle-1", TextBytes(10)}, {"../../escape", TextBytes(5)}}, raw),
         SIZE_MAX, "Couldn't write to cache file!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error, Download(c.file, c.length));
        EXPECT_FALSE(std::filesystem::exists(EntryFolder()));
        EXPECT_TRUE(TempIsEmpty());
    }
    // From a folder two levels below the cache root, such as one in Temp, the name ../../escape
    // leads to the root itself.
    EXPECT_FALSE(std::filesystem::exists(GetCachingManager().GetCacheRoot() + "/escape"));
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "Library/escape"));
}

TEST_F(CacheFileStream, ADownloadThatDoesNotFitFailsBeforeWriting)
{
    DownloadCache& cache = GetCachingManager().GetCurrentCache();
    cache.SetMaximumAvailableDiskSpace(1000);
    for (bool compressed : {true, false})
    {
        WebDataWriteOptions options;
        options.compressed = compressed;
        EXPECT_EQ("Not enough space in cache to write file.", Download(WebFile(BundleFiles(), options)));
        EXPECT_FALSE(std::filesystem::exists(EntryFolder()));
        EXPECT_TRUE(TempIsEmpty());
    }
}

TEST_F(CacheFileStream, ANewDownloadReplacesTheEntry)
{
    ASSERT_EQ("", Download(WebFile({{"CustomAssetBundle-1", TextBytes(100)}, {"old", TextBytes(5)}})));
    ASSERT_EQ("", Download(WebFile({{"CustomAssetBundle-1", TextBytes(200)}})));
    // The entry is replaced as a whole and not merged, so a file the new download lacks must go.
    EXPECT_FALSE(std::filesystem::exists(EntryFolder() + "/old"));
    EXPECT_EQ(200u, std::filesystem::file_size(EntryFolder() + "/CustomAssetBundle-1"));
}

namespace
{
[[noreturn]] void KillThisProcess()
{
    // SIGKILL can't be caught, so no destructor or cleanup runs in the child. Should raise return,
    // the plain exit below makes the parent's WIFSIGNALED check fail.
    raise(SIGKILL);
    _exit(3);
}
} // namespace

// A replacement killed between moving the old entry aside and moving the
// new one in: the next start puts the old entry back.
TEST_F(CacheFileStream, AReplacementKilledBetweenItsTwoMovesKeepsTheOldEntryAfterTheNextStart)
{
    ASSERT_EQ("", Download(WebFile({{"CustomAssetBundle-1", TextBytes(100)}, {"old", TextBytes(5)}})));
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0)
    {
        // Set in the child only, so the parent's later download runs without it.
        SetCacheEntryReplaceHookForTests(&KillThisProcess);
        Download(WebFile({{"CustomAssetBundle-1", TextBytes(200)}}));
        // Reached only if the hook didn't end the process; the parent then sees a normal exit and
        // fails. _exit also keeps the child from running the rest of the test program.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child got to the replacement";
    EXPECT_FALSE(std::filesystem::exists(EntryFolder())) << "killed between the moves";
    EXPECT_TRUE(std::filesystem::exists(EntryFolder() + kCacheReplacedEntrySuffix));

    // Rebuilding the manager in this process stands for the next start; this is the step that has
    // to move the old entry back.
    DestroyCachingManager();
    CachingManager& restarted = GetCachingManager();
    for (int i = 0; i < 1000 && !restarted.GetCurrentCache().IsReady(); ++i)
        Thread::Sleep(0.005);
    EXPECT_TRUE(restarted.IsVersionCached(kAddress, 3));
    EXPECT_TRUE(std::filesystem::exists(EntryFolder() + "/old"));
    // 100 bytes is the old size; 200 would mean the killed download had got in.
    EXPECT_EQ(100u, std::filesystem::file_size(EntryFolder() + "/CustomAssetBundle-1"));
    EXPECT_FALSE(std::filesystem::exists(EntryFolder() + kCacheReplacedEntrySuffix));
    EXPECT_TRUE(TempIsEmpty()) << "the killed download's folder is cleaned";

    // A replacement that ran to its end leaves nothing aside.
    ASSERT_EQ("", Download(WebFile({{"CustomAssetBundle-1", TextBytes(300)}})));
    EXPECT_EQ(300u, std::filesystem::file_size(EntryFolder() + "/CustomAssetBundle-1"));
    EXPECT_FALSE(std::filesystem::exists(EntryFolder() + kCacheReplacedEntrySuffix));
}
