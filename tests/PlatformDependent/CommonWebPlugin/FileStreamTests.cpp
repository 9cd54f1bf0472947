/*
 * Feeds web file bytes, LZMA-compressed or stored, to the file streams and checks what comes out.
 * Test bytes are compressed, sometimes altered in the header or body, and passed on in pieces; the
 * stream decodes them into fixed-size blocks, which are read back and compared with the input.
 * Further tests cover the directory parsed from those blocks and the decoder's dictionary memory,
 * whose counters are shared by all streams.
 */
#include "WebDataFixtures.h"

#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"
#include "PlatformDependent/CommonWebPlugin/LzmaDecoderMemory.h"
#include "PlatformDependent/CommonWebPlugin/LzmaStepDecoder.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStream.h"
#include "Support/LogCapture.h"

#include <random>

namespace
{
// Records the steps the decoder hands on.
class StepRecorder : public CompressedFileStream
{
public:
    int GetKind() const override { return kCompressedMemoryStream; }
    // Keeps only the length of each step, so the test sees how the output was divided and not its
    // bytes.
    void WriteDecoded(size_t length) override { steps.push_back(length); }
    std::vector<size_t> steps;
};

std::vector<uint8_t> Compressed(const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(CompressLzmaAlone(bytes, &out, &error)) << error;
    return out;
}

void Feed(FileStream& stream, const std::vector<uint8_t>& bytes, size_t from = 0, size_t to = SIZE_MAX)
{
    // Clamping lets callers pass a piece that runs past the end, or leave out the end altogether.
    // An empty range makes no call on the stream.
    to = std::min(to, bytes.size());
    if (from < to)
        stream.Feed(bytes.data() + from, to - from);
}

// Overwrites the 8-byte little-endian size in the 13-byte LZMA header, which follows one
// properties byte and four dictionary size bytes. A low half of 6000, or 0x1770, is stored as 70
// 17 00 00 from byte 5 on.
void SetSizeField(std::vector<uint8_t>& lzma, uint32_t low, uint32_t high)
{
    for (int i = 0; i < 4; ++i)
    {
        lzma[5 + size_t(i)] = uint8_t(low >> (8 * i));
        lzma[9 + size_t(i)] = uint8_t(high >> (8 * i));
    }
}

size_t AllocatedBlocks(const FileStreamBlocks& blocks)
{
    size_t count = 0;
    // A block that has not been written yet is a null entry in the table, so this tells memory in
    // use from table size.
    for (size_t i = 0; i < blocks.GetBlockCount(); ++i)
        count += blocks.GetBlocks()[i] != nullptr ? 1 : 0;
    return count;
}

std::vector<std::string> DirectoryNames(const FileStream& stream)
{
    std::vector<std::string> names;
    for (const FileStreamEntry& entry : stream.GetDirectory())
        names.push_back(entry.name);
    return names;
}
} // namespace

TEST(FileStreamTest, OnlyTheLow32BitsOfTheSizeFieldCount)
{
    const std::vector<uint8_t> decoded = TextBytes(16);
    std::vector<uint8_t> lzma = Compressed(decoded);
    // Read as 64 bits the size would be 2^32 + 16; the stream must take it as 16.
    SetSizeField(lzma, 16, 1);
    CompressedFileStreamMemory stream;
    Feed(stream, lzma);
    EXPECT_EQ(stream.GetError(), "");
    EXPECT_EQ(stream.GetTotalSize(), 16u);
    EXPECT_EQ(stream.GetProcessedSize(), 16u);
    EXPECT_EQ(BlockBytes(stream.GetBlocks(), 16), decoded);
}

TEST(FileStreamTest, AnUnknownSizeAllocatesOnlyTheBlocksWritten)
{
    // The stand-alone encoders' "unknown size": every size byte 0xFF.
    const std::vector<uint8_t> decoded = TextBytes(150000);
    std::vector<uint8_t> lzma = Compressed(decoded);
    SetSizeField(lzma, 0xFFFFFFFFu, 0xFFFFFFFFu);
    CompressedFileStreamMemory stream;
    Feed(stream, lzma);
    EXPECT_EQ(stream.GetError(), "") << "the stream ended early; only the end of input can tell";
    EXPECT_EQ(stream.GetTotalSize(), 0xFFFFFFFFu);
    EXPECT_EQ(stream.GetProcessedSize(), decoded.size());
    // The table covers the whole declared size: 4294967295 / 102400 is 41943 and a remainder, so
    // 41944 entries. Only two blocks are allocated, as 150000 bytes fill one and 47600 bytes of
    // the next.
    EXPECT_EQ(stream.GetBlocks().GetBlockCount(), size_t(0xFFFFFFFFu / 102400 + 1));
    EXPECT_EQ(AllocatedBlocks(stream.GetBlocks()), 2u);
    EXPECT_EQ(BlockBytes(stream.GetBlocks(), decoded.size()), decoded);
}

TEST(FileStreamTest, DecodingStepsAreAtMost256KBAndTheLastOneFinishes)
{
    // The second argument is the output produced so far. Of 300000 bytes the first step takes the
    // limit of 262144, the second the remaining 37856 and sets finish, and at 300000 nothing is
    // left to ask for.
    const LzmaDecodeStep first = PlanLzmaDecodeStep(300000, 0);
    EXPECT_EQ(first.outputLimit, 262144u);
    EXPECT_FALSE(first.finish);
    const LzmaDecodeStep second = PlanLzmaDecodeStep(300000, 262144);
    EXPECT_EQ(second.outputLimit, 37856u);
    EXPECT_TRUE(second.finish);
    EXPECT_EQ(PlanLzmaDecodeStep(300000, 300000).outputLimit, 0u);

    StepRecorder stream;
    Feed(stream, Compressed(TextBytes(300000)));
    EXPECT_EQ(stream.steps, (std::vector<size_t>{262144, 37856}));
}

TEST(FileStreamTest, BrokenStreamsSetTheirErrorAndIgnoreLaterInput)
{
    const std::vector<uint8_t> good = Compressed(TextBytes(1000));
    std::vector<uint8_t> badProperties = good;
    // LZMA packs its three parameters into this byte as a value below 9 * 5 * 5 = 225, so 255 can
    // never be valid.
    badProperties[0] = 0xFF;
    std::vector<uint8_t> corrupt = good;
    // The range coder's first byte is always 0.
    corrupt[13] = 0xFF;

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string error;
    };
    // The first case shows that the first piece must hold the whole 13-byte header: a stream given
    // 12 bytes fails at once and does not wait for more.
    const Case cases[] = {
        {"12 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 12),
         "Invalid Orrex Web File (LZMA header to short, got 12, needed 13)."},
        {"bad properties", badProperties,
         "Invalid Orrex Web File (Couldn't Decode LZMA Header, Error 8, props: ff00008000)"},
        {"corrupt stream", corrupt, "Invalid Orrex Web File (Decompression Failure)."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CompressedFileStreamMemory stream;
        Feed(stream, c.bytes);
        EXPECT_EQ(stream.GetError(), c.error);
        const uint32_t processed = stream.GetProcessedSize();
        // Even a complete valid stream is ignored after an error: neither the message nor the
        // processed count may change.
        Feed(stream, good);
        EXPECT_EQ(stream.GetError(), c.error);
        EXPECT_EQ(stream.GetProcessedSize(), processed);
    }
}

TEST(FileStreamTest, InputAfterTheDeclaredSizeIsIgnored)
{
    std::vector<uint8_t> lzma = Compressed(TextBytes(5000));
    lzma.insert(lzma.end(), 1000, 0xAB);
    CompressedFileStreamMemory stream;
    Feed(stream, lzma);
    EXPECT_EQ(stream.GetError(), "");
    EXPECT_EQ(stream.GetProcessedSize(), 5000u);
}

TEST(FileStreamTest, AStreamEndingShortOfItsSizeWithInputLeftIsADecompressionFailure)
{
    std::vector<uint8_t> lzma = Compressed(TextBytes(5000));
    // The header promises 6000 bytes but the data ends after 5000. The 10 extra bytes leave input
    // over at that point, which is what makes this an error; in the unknown-size test the input
    // simply runs out and no error is set.
    SetSizeField(lzma, 6000, 0);
    lzma.insert(lzma.end(), 10, 0);
    CompressedFileStreamMemory stream;
    Feed(stream, lzma);
    EXPECT_EQ(stream.GetError(), "Invalid Orrex Web File (Decompression Failure).");
}

TEST(FileStreamTest, TheSameBytesDecodeTheSameHoweverTheyArrive)
{
    std::vector<uint8_t> decoded = TextBytes(180000);
    const std::vector<uint8_t> noise = NoiseBytes(70000, 3);
    // Text compresses well and noise hardly at all, so single input bytes yield very different
    // amounts of output. The 250000 bytes in total spread over three blocks.
    decoded.insert(decoded.end(), noise.begin(), noise.end());
    const std::vector<uint8_t> lzma = Compressed(decoded);

    CompressedFileStreamMemory whole;
    Feed(whole, lzma);
    // The first piece holds the LZMA header, as the web stream's first
    // buffer does; then single bytes and pieces of any size.
    CompressedFileStreamMemory pieces;
    // A fixed seed gives the same piece sizes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    size_t at = 13;
    Feed(pieces, lzma, 0, at);
    for (int i = 0; i < 5000; ++i, ++at)
        Feed(pieces, lzma, at, at + 1);
    while (at < lzma.size())
    {
        const size_t piece = 1 + random() % 70000;
        Feed(pieces, lzma, at, at + piece);
        at += piece;
    }
    UncompressedFileStream stored;
    // A stored stream has no header to read its size from, so the total is set before any input.
    stored.SetTotalSize(uint32_t(decoded.size()));
    // Steps of 4099 do not line up with the block size: the 25th piece covers bytes 98376 to
    // 102474 and so crosses the block boundary at 102400.
    for (size_t i = 0; i < decoded.size(); i += 4099)
        Feed(stored, decoded, i, i + 4099);

    for (const FileStream* stream : std::vector<const FileStream*>{&whole, &pieces, &stored})
    {
        EXPECT_EQ(stream->GetError(), "");
        EXPECT_EQ(stream->GetProcessedSize(), decoded.size());
        EXPECT_EQ(BlockBytes(*GetFileStreamBlocks(*stream), decoded.size()), decoded);
    }
}

TEST(FileStreamTest, AStoredStreamDropsInputPastItsTotal)
{
    LogCapture log;
    UncompressedFileStream stream;
    stream.SetTotalSize(10);
    const std::vector<uint8_t> bytes = TextBytes(12);
    Feed(stream, bytes, 0, 8);
    // A piece that would pass the total is dropped whole. 8 + 4 = 12 exceeds 10, so not even the
    // two bytes that would fit are taken, and the count stays at 8 until a piece of 2 arrives.
    Feed(stream, bytes, 8, 12);
    EXPECT_EQ(stream.GetProcessedSize(), 8u);
    EXPECT_TRUE(log.Contains("Processing more than expected, 12 < 10"));
    Feed(stream, bytes, 8, 10);
    EXPECT_EQ(stream.GetProcessedSize(), 10u);
}

TEST(FileStreamTest, TheDirectoryListsAFileOnlyOnceItIsDecoded)
{
    // Noise keeps nearly its full size when compressed, so the first half of the input decodes
    // past the small first file but stops inside the second.
    const std::vector<WebDataEntry> entries = {{"CustomAssetBundle-a", NoiseBytes(1000, 1)},
                                               {"b", NoiseBytes(200000, 2)}};
    const std::vector<uint8_t> decoded = DecodedBlockOf(entries);
    const std::vector<uint8_t> lzma = Compressed(decoded);

    CompressedFileStreamMemory stream;
    EXPECT_TRUE(stream.ParseDirectory(true)) << "nothing decoded yet";
    Feed(stream, lzma, 0, lzma.size() / 2);
    ASSERT_TRUE(stream.ParseDirectory(true));
    EXPECT_EQ(DirectoryNames(stream), std::vector<std::string>{"CustomAssetBundle-a"});
    Feed(stream, lzma, lzma.size() / 2);
    ASSERT_TRUE(stream.ParseDirectory(true));
    EXPECT_EQ(DirectoryNames(stream), (std::vector<std::string>{"CustomAssetBundle-a", "b"}));
    const FileStreamEntry& b = stream.GetDirectory()[1];
    EXPECT_EQ(b.end - b.start, 200000u);
    // The entry refers to the stream's own block table and holds no copy. Its start and end are
    // offsets into the decoded data, and Read gathers the bytes across block boundaries.
    EXPECT_EQ(b.blocks, stream.GetBlocks().GetBlocks());
    std::vector<uint8_t> bytes(b.end - b.start);
    stream.GetBlocks().Read(b.start, bytes.data(), bytes.size());
    EXPECT_EQ(bytes, entries[1].bytes);
}

TEST(FileStreamTest, ADirectoryPast102400BytesWaitsWithoutAnError)
{
    std::vector<WebDataEntry> entries;
    // Each name has at least 99 characters, so the 1100 names alone take 111090 bytes, more than
    // one block of 102400.
    for (int i = 0; i < 1100; ++i)
        entries.push_back({"CustomAssetBundle-" + std::string(80, 'x') + std::to_string(i), {uint8_t(i)}});
    const std::vector<uint8_t> decoded = DecodedBlockOf(entries);
    ASSERT_GT(decoded.size(), 102400u);
    UncompressedFileStream stream;
    stream.SetTotalSize(uint32_t(decoded.size()));
    Feed(stream, decoded, 0, 50000);
    EXPECT_FALSE(stream.ParseDirectory(true));
    EXPECT_EQ(stream.GetError(), "");
    Feed(stream, decoded, 50000);
    EXPECT_FALSE(stream.ParseDirectory(true)) << "it never fits";
    EXPECT_EQ(stream.GetError(), "");
    // The argument decides how an unreadable directory is treated: with true it may still be
    // completed and no error is set, with false the same state is final and sets the error.
    EXPECT_FALSE(stream.ParseDirectory(false));
    EXPECT_EQ(stream.GetError(), "Invalid Orrex Web File (Can't read Directory).");
}

TEST(FileStreamTest, StreamsInTurnShareOneDictionaryAndStreamsAtOnceDoNot)
{
    const std::vector<uint8_t> lzma = Compressed(TextBytes(1000));
    // The counters run on across tests, so the separate blocks are compared with this starting
    // value.
    const LzmaDictionaryStatistics before = GetLzmaDictionaryStatistics();
    {
        CompressedFileStreamMemory first;
        Feed(first, lzma);
        // Finish gives the shared dictionary back while the first stream still exists, so the
        // second can borrow it and no separate block is needed.
        first.Finish();
        CompressedFileStreamMemory second;
        Feed(second, lzma);
        EXPECT_TRUE(GetLzmaDictionaryStatistics().cachedBlockLent);
    }
    const LzmaDictionaryStatistics inTurn = GetLzmaDictionaryStatistics();
    EXPECT_LE(inTurn.cachedBlocksAllocated, 1u);
    EXPECT_EQ(inTurn.separateBlocksAllocated, before.separateBlocksAllocated);
    EXPECT_FALSE(inTurn.cachedBlockLent);
    {
        CompressedFileStreamMemory first;
        CompressedFileStreamMemory second;
        Feed(first, lzma);
        // The first stream has not been finished and still holds the shared block, so the second
        // gets one of its own: one more separate block, while the cached count stays at 1.
        Feed(second, lzma);
        EXPECT_EQ(second.GetProcessedSize(), 1000u);
    }
    const LzmaDictionaryStatistics atOnce = GetLzmaDictionaryStatistics();
    EXPECT_EQ(atOnce.cachedBlocksAllocated, 1u);
    EXPECT_EQ(atOnce.separateBlocksAllocated, before.separateBlocksAllocated + 1);
}
