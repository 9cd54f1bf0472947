/*
 * Web data files are built in memory, fed to a stream in various portions, and the directory,
 * progress, errors or decoded bytes are checked. Fed bytes pass through a queue of 128 KB buffers
 * to a processing thread, and the test calls Update or WaitAndUpdate to bring the results over
 * before looking at them. The last feed must carry the completion flag, because a partly filled
 * buffer is only handed on once the download is complete. Buffers come from a shared pool, and the
 * count of live streams is shared as well, so each test drops its stream through a holder.
 */
#include "WebDataFixtures.h"

#include "PlatformDependent/CommonWebPlugin/OrrexWebStream.h"
#include "PlatformDependent/CommonWebPlugin/WebStreamBuffers.h"
#include "Runtime/Core/Threads/AtomicOps.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Support/LogCapture.h"

#include <algorithm>
#include <chrono>
#include <random>

namespace
{
// A stream with the first reference, released at the end of the scope.
class StreamHolder
{
public:
    explicit StreamHolder(const char* cacheKey = nullptr) : m_Stream(OrrexWebStream::Create(cacheKey, 1))
    {
        m_Stream->Retain();
    }
    ~StreamHolder() { m_Stream->Release(); }
    OrrexWebStream* operator->() const { return m_Stream; }
    OrrexWebStream& operator*() const { return *m_Stream; }

private:
    OrrexWebStream* m_Stream;
};

// The single feed carries the completion flag, so WaitAndUpdate can run to the end or to an error.
// An empty vector works too: it becomes a zero-length final feed, which is how a download with no
// bytes is tested.
void FeedAll(OrrexWebStream& stream, const std::vector<uint8_t>& bytes)
{
    stream.FeedDownloadedData(bytes.data(), bytes.size(), true);
    stream.WaitAndUpdate();
}

// Calls Update until the condition holds or 10 seconds pass.
template<class Condition>
bool UpdateUntil(OrrexWebStream& stream, Condition condition)
{
    // A steady clock keeps the limit at ten seconds even if the system time is changed during the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition())
    {
        // The condition is tested before the deadline, so a condition that already holds succeeds
        // without an Update. Returning false lets the caller's ASSERT fail instead of hanging the
        // run.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        stream.Update();
        Thread::Sleep(0.01);
    }
    return true;
}

// Noise hardly shrinks under compression, so each file still takes more than two buffers (300000 /
// 131072 is about 2.3). That keeps the ends of the levels in different buffers, which the level
// test relies on. Each file has its own seed, so no file repeats another's bytes.
std::vector<WebDataEntry> FiveNoiseFiles()
{
    std::vector<WebDataEntry> entries;
    for (int i = 0; i < 5; ++i)
        entries.push_back({(i == 0 ? "CustomAssetBundle-" : "file") + std::to_string(i), NoiseBytes(300000, uint32_t(i))});
    return entries;
}

// Feeds a whole file from a second thread, so that a blocked feed does not block the test itself.
// The stream and the bytes are borrowed and must outlive the thread.
struct Producer
{
    OrrexWebStream* stream;
    const std::vector<uint8_t>* bytes;
    int done = 0;

    static void* Run(void* data)
    {
        Producer* producer = static_cast<Producer*>(data);
        // The download is left open here; the test marks its end with an empty feed after this
        // thread has exited.
        producer->stream->FeedDownloadedData(producer->bytes->data(), producer->bytes->size(), false);
        // Stored only after the feed returns, so a 0 read by the test means the feed has not
        // finished. The store is atomic because the test reads the field while this thread may be
        // writing it.
        AtomicStore(&producer->done, 1);
        return nullptr;
    }
};
} // namespace

TEST(WebStreamBufferQueueTest, BytesFillBuffersOf128KBInOrder)
{
    WebStreamBufferQueue queue;
    std::vector<uint8_t*> obtained;
    // Keeps a record of each buffer handed out, so the test can count how many the queue asked
    // for.
    auto obtain = [&obtained] {
        obtained.push_back(TakeWebStreamBuffer());
        return obtained.back();
    };
    const std::vector<uint8_t> bytes = NoiseBytes(400000, 9);
    EXPECT_EQ(queue.Append(bytes.data(), 300000, obtain), 300000u);
    // 300000 is two full buffers of 131072 and a rest of 37856.
    EXPECT_EQ(queue.GetLengths(), (vector_labeled<int>{131072, 131072, 37856}));
    // The second append first tops up the open buffer with 93216 bytes (131072 - 37856), and only
    // the remaining 6784 go into a new one. A queue that started a new buffer for each append
    // would ask for more than four.
    EXPECT_EQ(queue.Append(bytes.data() + 300000, 100000, obtain), 100000u);
    EXPECT_EQ(queue.GetLengths(), (vector_labeled<int>{131072, 131072, 131072, 6784}));
    EXPECT_EQ(obtained.size(), 4u);

    WebStreamBuffer first;
    ASSERT_EQ(queue.TakeFirst(false, &first), WebStreamBufferQueue::kBufferTaken);
    EXPECT_TRUE(std::equal(first.bytes, first.bytes + first.length, bytes.begin()));
    // TakeFirst passes the buffer to the caller, who has to return it to the pool. The bytes are
    // compared first because they belong to the pool again afterwards.
    ReturnWebStreamBuffer(first.bytes);
    WebStreamBuffer buffer;
    ASSERT_EQ(queue.TakeFirst(false, &buffer), WebStreamBufferQueue::kBufferTaken);
    ReturnWebStreamBuffer(buffer.bytes);
    ASSERT_EQ(queue.TakeFirst(false, &buffer), WebStreamBufferQueue::kBufferTaken);
    ReturnWebStreamBuffer(buffer.bytes);
    // Only the buffer with 6784 bytes is left. It could still grow, so it stays in the queue until
    // the caller says that the download is complete.
    EXPECT_EQ(queue.TakeFirst(false, &buffer), WebStreamBufferQueue::kBufferFilling);
    EXPECT_EQ(queue.TakeFirst(true, &buffer), WebStreamBufferQueue::kBufferTaken) << "the download is complete";
    EXPECT_EQ(buffer.length, 6784);
    ReturnWebStreamBuffer(buffer.bytes);
    EXPECT_EQ(queue.TakeFirst(true, &buffer), WebStreamBufferQueue::kQueueEmpty);
    EXPECT_LE(GetPooledWebStreamBufferCount(), kWebStreamBufferPoolSize);

    auto none = [] { return static_cast<uint8_t*>(nullptr); };
    // The return value counts the bytes placed, so a caller that gets no buffer can tell that none
    // of its 10 bytes were taken.
    EXPECT_EQ(queue.Append(bytes.data(), 10, none), 0u) << "no buffer, nothing placed";
}

TEST(OrrexWebStreamTest, AWholeFileDecodesIntoItsDirectory)
{
    const std::vector<WebDataEntry> entries = {{"CustomAssetBundle-a", TextBytes(400000)}, {"b", NoiseBytes(5000, 1)}};
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed);
        WebDataWriteOptions options;
        options.compressed = compressed;
        const std::vector<uint8_t> file = WebFile(entries, options);
        StreamHolder stream;
        FeedAll(*stream, file);
        EXPECT_FALSE(stream->HasError()) << stream->GetErrorText();
        EXPECT_TRUE(stream->IsProcessingFinished());
        EXPECT_TRUE(stream->IsReady());
        EXPECT_EQ(stream->GetLevelsComplete(), 1);
        EXPECT_EQ(stream->GetAnnouncedSize(), file.size());
        EXPECT_EQ(stream->GetProgress(), 1.0f);
        ASSERT_NE(stream->GetFileStream(), nullptr);
        EXPECT_EQ(stream->GetFileStream()->GetKind(), compressed ? kCompressedMemoryStream : kUncompressedMemoryStream);
        EXPECT_EQ(stream->GetFileStream()->GetDirectory().size(), 2u);
        // The processed count covers the data block alone: the header is parsed but not counted,
        // in compressed and in stored files.
        EXPECT_EQ(stream->GetProcessed(), int(file.size() - stream->GetHeader().headerSize));
    }
}

TEST(OrrexWebStreamTest, BytesFedOneByOneOrInPiecesDecodeAsTheWholeFile)
{
    // Text that compresses well is followed by noise that does not, so the decoder meets both
    // dense and sparse input in one file.
    std::vector<uint8_t> contents = TextBytes(200000);
    const std::vector<uint8_t> noise = NoiseBytes(100000, 6);
    contents.insert(contents.end(), noise.begin(), noise.end());
    const std::vector<uint8_t> file = WebFile({{"CustomAssetBundle-a", contents}});
    // The expected bytes come from writing the same entry uncompressed, so they do not depend on
    // the decoder under test.
    const std::vector<uint8_t> decoded = DecodedBlockOf({{"CustomAssetBundle-a", contents}});

    StreamHolder whole;
    FeedAll(*whole, file);
    StreamHolder byByte;
    for (size_t i = 0; i < file.size(); ++i)
        byByte->FeedDownloadedData(&file[i], 1, false);
    // The end of a download may arrive without bytes: a null pointer is accepted together with a
    // length of zero.
    byByte->FeedDownloadedData(nullptr, 0, true);
    byByte->WaitAndUpdate();
    StreamHolder pieces;
    // A fixed seed gives the same pieces on each run, so a failure can be repeated.
    std::mt19937 random(11);
    for (size_t at = 0; at < file.size();)
    {
        // Pieces run from 1 to 200000 bytes, cut to what is left. Those above 131072 cannot fit in
        // one buffer, so a single feed has to spread over several.
        const size_t piece = std::min<size_t>(1 + random() % 200000, file.size() - at);
        pieces->FeedDownloadedData(&file[at], piece, at + piece == file.size());
        at += piece;
    }
    pieces->WaitAndUpdate();
    // The list holds pointers because a list of holders would copy them, and each copy's
    // destructor would release a reference it had not taken.
    for (const StreamHolder* stream : {&whole, &byByte, &pieces})
    {
        ASSERT_FALSE((*stream)->HasError()) << (*stream)->GetErrorText();
        const FileStream& files = *(*stream)->GetFileStream();
        EXPECT_EQ(BlockBytes(*GetFileStreamBlocks(files), decoded.size()), decoded);
    }
}

TEST(OrrexWebStreamTest, BrokenInputEndsWithTheStreamsError)
{
    std::vector<uint8_t> good = WebFile({{"CustomAssetBundle-a", TextBytes(1000)}});
    std::vector<uint8_t> cut(good.begin(), good.end() - 20);
    // Format 1 has no complete file size. The header parser accepts such a file, as the header
    // tests show, so it is the stream that refuses it, with the same text as for a bad header.
    WebDataWriteOptions format1;
    format1.formatVersion = 1;
    format1.compressed = false;
    std::vector<uint8_t> corrupt = good;
    // The data block starts with LZMA's 13-byte header, whose last eight bytes (offsets 5 to 12)
    // hold the decoded size. Offset 13 is therefore the first byte of coded data, which LZMA
    // requires to be zero, so 0xFF makes the decoder itself fail.
    corrupt[HeaderOf(good).headerSize + 13] = 0xFF;
    // The stand-alone encoders' unknown size: decoding ends at the stream's
    // end marker, short of it.
    std::vector<uint8_t> unknownSize = good;
    std::fill(unknownSize.begin() + HeaderOf(good).headerSize + 5, unknownSize.begin() + HeaderOf(good).headerSize + 13,
              uint8_t(0xFF));

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // The texts tell three stages apart: the header, the decoder and the final length check. With
    // no bytes at all the header is merely incomplete, but once the download has ended that counts
    // as a header that cannot be parsed.
    const Case cases[] = {
        {"not a web data file", TextBytes(200), "Invalid Orrex Web File (Can't parse header)."},
        {"nothing at all", {}, "Invalid Orrex Web File (Can't parse header)."},
        {"stored without a file size", WebFile({{"CustomAssetBundle-a", TextBytes(10)}}, format1),
         "Invalid Orrex Web File (Can't parse header)."},
        {"cut short", cut, "Bad file length."},
        {"corrupt", corrupt, "Invalid Orrex Web File (Decompression Failure)."},
        {"unknown size", unknownSize, "Bad file length."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StreamHolder stream;
        FeedAll(*stream, c.bytes);
        EXPECT_TRUE(stream->HasError());
        EXPECT_EQ(stream->GetErrorText(), c.error);
        EXPECT_FALSE(stream->IsReady());
    }
}

TEST(OrrexWebStreamTest, ACacheKeyWithoutADownloadCacheIsRefused)
{
    // The file fed below is well formed, so the error can only come from the cache key.
    StreamHolder stream("http://127.0.0.1/bundle.orrex3d");
    FeedAll(*stream, WebFile({{"CustomAssetBundle-a", TextBytes(1000)}}));
    EXPECT_EQ(stream->GetErrorText(), "Invalid Orrex Web File (No download cache to write into).");
}

TEST(OrrexWebStreamTest, TheStreamIsReadyOnceTheLevelsNeededAreDecoded)
{
    WebDataWriteOptions options;
    options.levelFiles = {1, 2, 3, 4, 5};
    options.levelsNeeded = 2;
    const std::vector<uint8_t> file = WebFile(FiveNoiseFiles(), options);
    const WebFileHeader header = HeaderOf(file);
    // Whole buffers up to the second level: only full buffers are processed
    // while the download goes on.
    const size_t secondLevelEnd = header.headerSize + header.levels[1].dataBytes;
    // Rounds up to whole buffers. If the second level ended at byte 600100, (600100 + 131071) /
    // 131072 gives 5 buffers, or 655360 bytes. Rounding down would leave the end of the level in a
    // buffer that is not yet processed.
    const size_t fed = (secondLevelEnd + kWebStreamBufferSize - 1) / kWebStreamBufferSize * kWebStreamBufferSize;
    // The rounding must not reach the end of the third level, or three levels could be complete
    // where exactly two are expected.
    ASSERT_LT(fed, header.headerSize + header.levels[2].dataBytes);

    StreamHolder stream;
    {
        SCOPED_TRACE("before the header: no levels yet");
        LogCapture log;
        EXPECT_EQ(stream->GetProgress(), 0.0f);
        EXPECT_EQ(stream->GetProgressForLevel(0), 0.0f);
        // Comparing the whole list also shows that GetProgress logs nothing before the header is
        // known.
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"GetProgressForLevel level index is out of range"});
    }
    stream->FeedDownloadedData(file.data(), fed, false);
    // Decoding runs on another thread, so readiness is polled for; WaitAndUpdate is kept for the
    // completed download.
    ASSERT_TRUE(UpdateUntil(*stream, [&] { return stream->IsReady(); }));
    EXPECT_EQ(stream->GetLevelsComplete(), 2);
    EXPECT_FALSE(stream->IsProcessingFinished());
    EXPECT_EQ(stream->GetFileStream()->GetDirectory().size(), 2u) << "the files decoded so far";
    EXPECT_EQ(stream->GetProgressForLevel(1), 1.0f);
    EXPECT_LT(stream->GetProgressForLevel(4), 1.0f);
    {
        LogCapture log;
        // With five levels the valid indexes are 0 to 4, so 5 and -1 test both ends. Each is
        // answered with 0 and logged, which makes two messages.
        EXPECT_EQ(stream->GetProgressForLevel(5), 0.0f);
        EXPECT_EQ(stream->GetProgressForLevel(-1), 0.0f);
        EXPECT_EQ(log.CountContaining("GetProgressForLevel level index is out of range"), 2u);
    }
    EXPECT_GE(GetLiveWebStreamCount(), 1);

    stream->FeedDownloadedData(file.data() + fed, file.size() - fed, true);
    stream->WaitAndUpdate();
    EXPECT_EQ(stream->GetLevelsComplete(), 5);
    EXPECT_EQ(stream->GetFileStream()->GetDirectory().size(), 5u);
    // The holder still has its reference here: the stream leaves the live count because it is
    // complete, not because it is destroyed.
    EXPECT_EQ(GetLiveWebStreamCount(), 0) << "a complete stream is updated no more";
}

TEST(OrrexWebStreamTest, ATenthBufferWaitsUntilTheProcessingThreadReturnsOne)
{
    // Eleven buffers of noise stay above ten even after compression, so the producer is certain to
    // need a tenth.
    const std::vector<uint8_t> file = WebFile({{"CustomAssetBundle-a", NoiseBytes(11 * kWebStreamBufferSize, 4)}});
    StreamHolder stream;
    Producer producer{&*stream, &file};
    Thread thread;
    {
        // The processing thread creates its file stream under this lock: it
        // stops there, holding the first buffer.
        MutexAutoLock lock(GetWebStreamMutex());
        thread.Run(&Producer::Run, &producer);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (stream->GetBuffersHeld() < kMaxWebStreamBuffersHeld && std::chrono::steady_clock::now() < deadline)
            Thread::Sleep(0.01);
        // Gives a producer that ignored the limit time to take another buffer or to finish, so
        // that the two checks below would notice it.
        Thread::Sleep(0.2);
        EXPECT_EQ(stream->GetBuffersHeld(), kMaxWebStreamBuffersHeld);
        EXPECT_EQ(AtomicLoad(&producer.done), 0) << "the tenth buffer is withheld";
    }
    // The wait has to come after the lock's scope. The producer needs a buffer back from the
    // processing thread, which needs the mutex, so waiting inside the scope would deadlock.
    thread.WaitForExit();
    EXPECT_EQ(AtomicLoad(&producer.done), 1);
    stream->FeedDownloadedData(nullptr, 0, true);
    stream->WaitAndUpdate();
    EXPECT_FALSE(stream->HasError()) << stream->GetErrorText();
    EXPECT_TRUE(stream->IsReady());
}

TEST(OrrexWebStreamTest, AfterAnErrorTheProducerStopsOnceNineBuffersAreHeld)
{
    const std::vector<uint8_t> garbage = NoiseBytes(20 * kWebStreamBufferSize, 5);
    StreamHolder stream;
    // Exactly one full buffer, since a shorter one would not be processed while the download is
    // open and the error would never appear.
    stream->FeedDownloadedData(garbage.data(), kWebStreamBufferSize, false);
    ASSERT_TRUE(UpdateUntil(*stream, [&] { return stream->HasError(); }));
    // This feed of twenty buffers runs on the test's own thread, so it must return although the
    // processing has stopped; a feed that waited for a free buffer would hang the test.
    stream->FeedDownloadedData(garbage.data(), garbage.size(), true);
    EXPECT_LE(stream->GetBuffersHeld(), kMaxWebStreamBuffersHeld);
    // The first error stays, and the bytes fed after it do not replace it.
    EXPECT_EQ(stream->GetErrorText(), "Invalid Orrex Web File (Can't parse header).");
}
