/*
 * Headers made by the web data writer are parsed whole, cut short or with single fields
 * overwritten, and the parser's answer is checked. It has three answers: parsed, incomplete when
 * more bytes could still complete the header, and invalid when no further bytes could help. The
 * difference matters to a caller that parses while a download is running, because only an
 * incomplete header is worth trying again. Tests that overwrite a field start from a valid file,
 * so that the field is the only thing wrong.
 */
#include "WebDataFixtures.h"

#include "PlatformDependent/CommonWebPlugin/WebFileHeader.h"
#include "Runtime/SerializeTransfer/SerializedFileFormat.h"

#include <cstring>

namespace
{
// Offsets in a header written by the writer (14 bytes of version strings).
const size_t kHeaderSizeOffset = 31;
const size_t kLevelsNeededOffset = 35;
// The four bytes of the count end at 43, where the level table begins with eight bytes for each
// level.
const size_t kLevelCountOffset = 39;

// The length is separate from the vector so that a test can cut the input without copying it; it
// must not exceed the vector's size. Callers that only want the result leave the header out.
WebFileHeaderResult Parse(const std::vector<uint8_t>& bytes, size_t length, WebFileHeader* header = nullptr)
{
    WebFileHeader scratch;
    return ParseWebFileHeader(header != nullptr ? *header : scratch, bytes.data(), bytes.data() + length);
}

std::vector<WebDataEntry> TwoFiles()
{
    return {{"CustomAssetBundle-a", TextBytes(5000)}, {"b", TextBytes(300)}};
}
} // namespace

TEST(WebFileHeaderTest, EveryFieldIsReadInOrder)
{
    WebDataWriteOptions options;
    // The numbers are running totals: the first level ends after one file and the second after
    // both, which is why decodedBytes must grow from level to level.
    options.levelFiles = {1, 2};
    options.levelsNeeded = 1;
    const std::vector<uint8_t> file = WebFile(TwoFiles(), options);
    WebFileHeader header;
    ASSERT_EQ(Parse(file, file.size(), &header), kWebFileHeaderParsed);
    EXPECT_TRUE(header.parsed);
    EXPECT_TRUE(header.compressed);
    EXPECT_EQ(header.formatVersion, 3u);
    EXPECT_EQ(header.playerVersion, "3.x.x");
    EXPECT_EQ(header.engineVersion, "3.5.7f6");
    // The fields add up to 67 bytes, and the next multiple of 16 is 80.
    EXPECT_EQ(header.headerSize, 80u) << "43 + 2 * 8 + 8, padded to 16";
    EXPECT_EQ(header.levelsNeeded, 1u);
    ASSERT_EQ(header.levels.size(), 2u);
    EXPECT_LT(header.levels[0].decodedBytes, header.levels[1].decodedBytes);
    EXPECT_EQ(header.completeFileSize, file.size());
}

TEST(WebFileHeaderTest, AHeaderCutAtAnyPointIsIncomplete)
{
    const std::vector<uint8_t> file = WebFile(TwoFiles());
    const uint32_t headerSize = HeaderOf(file).headerSize;
    // Length 0 is included, so an empty range counts as incomplete and not as invalid.
    for (size_t length = 0; length < headerSize; ++length)
    {
        SCOPED_TRACE(length);
        EXPECT_EQ(Parse(file, length), kWebFileHeaderIncomplete);
    }
    EXPECT_EQ(Parse(file, headerSize), kWebFileHeaderParsed) << "the data block is not needed";
}

TEST(WebFileHeaderTest, OtherSignaturesAndTooFewLevelsAreNotWebDataFiles)
{
    std::vector<uint8_t> file = WebFile(TwoFiles());
    std::vector<uint8_t> other = file;
    // Eight characters are copied without the terminating zero, so the bytes after the signature
    // stay as they were.
    std::memcpy(other.data(), "OrrexZip", 8);
    EXPECT_EQ(Parse(other, other.size()), kWebFileHeaderInvalid);
    EXPECT_EQ(Parse(other, 6), kWebFileHeaderInvalid) << "a cut signature that can no longer match";
    // The same length as above gives the other answer here, because these six bytes can still grow
    // into a valid signature.
    EXPECT_EQ(Parse(file, 6), kWebFileHeaderIncomplete);

    // The level count stays at 1, so only the relation between the two fields is wrong.
    WriteBigEndian32(&file[kLevelsNeededOffset], 2);
    EXPECT_EQ(Parse(file, file.size()), kWebFileHeaderInvalid) << "one level, two needed";
}

TEST(WebFileHeaderTest, TheFormatVersionSelectsTheLastTwoFields)
{
    struct Case
    {
        uint32_t format;
        bool hasCompleteSize;
    };
    const Case cases[] = {{1, false}, {2, true}, {3, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        WebDataWriteOptions options;
        options.formatVersion = c.format;
        options.compressed = false;
        const std::vector<uint8_t> file = WebFile(TwoFiles(), options);
        WebFileHeader header;
        ASSERT_EQ(Parse(file, file.size(), &header), kWebFileHeaderParsed);
        EXPECT_EQ(header.formatVersion, c.format);
        EXPECT_EQ(header.completeFileSize, c.hasCompleteSize ? file.size() : 0u);
        ASSERT_EQ(header.levels.size(), 1u);
        // With a single level, its data runs from the end of the header to the end of the file.
        EXPECT_EQ(header.levels[0].dataBytes, file.size() - header.headerSize);
    }
}

TEST(WebFileHeaderTest, ALevelCountTheBytesCannotHoldIsNeverAllocated)
{
    std::vector<uint8_t> file = WebFile(TwoFiles());
    // At eight bytes a level this count would need about 34 GB. The parser has to compare it with
    // the bytes at hand before it reserves memory, and it answers as for any header that has not
    // fully arrived.
    WriteBigEndian32(&file[kLevelCountOffset], 0xFFFFFFFFu);
    EXPECT_EQ(Parse(file, file.size()), kWebFileHeaderIncomplete);
    // A header size past the bytes there are is incomplete too.
    WriteBigEndian32(&file[kLevelCountOffset], 1);
    // The level count is put back first, so the header size, one byte past the end of the file, is
    // the only reason for the answer.
    WriteBigEndian32(&file[kHeaderSizeOffset], uint32_t(file.size() + 1));
    EXPECT_EQ(Parse(file, file.size()), kWebFileHeaderIncomplete);
}
