/*
 * Checks the binary stream format byte by byte: values are written to hex text, hex text is read
 * back into values, and both are compared with literals in the tests. WriteHex() and ReadHex()
 * each build their own memory stream and transfer, so no cursor state passes from one call to the
 * next. Small structs with a templated Transfer() supply member sequences where padding and
 * alignment matter, one function serving both directions. Other tests feed in counts, ranges and
 * streams that cannot be satisfied and expect a marked failure. The persistent ID converter
 * outlives a call, so the test that installs it also removes it.
 */
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/SerializeTransfer/BinaryReadTransfer.h"
#include "Runtime/SerializeTransfer/BinaryWriteTransfer.h"

#include "Support/HexBytes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/SerializeTransfer/MemoryCacheReader.h"
#include "Runtime/SerializeTransfer/MemoryCacheWriter.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// MemoryStream is the path name a MemoryCacheReader reports, so this text fits the streams
// ReadHex() makes and not ones read from a file.
const char* const kCorruptionMessage =
    "The file 'MemoryStream' is corrupted! Remove it and launch orrex again!\n[Position out of bounds!]";

template<class T>
std::string WriteHex(T& value, int options = 0)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    MemoryCacheWriter sink(bytes);
    BinaryWriteTransfer transfer(options);
    transfer.GetCachedWriter().Init(&sink);
    transfer.Transfer(value, "Base");
    // The transfer writes through a cached writer, so the array is complete only after this call;
    // converting to hex earlier could miss the tail.
    transfer.GetCachedWriter().CompleteWriting();
    return ToHex(bytes);
}

struct ReadOutcome
{
    size_t end;
    bool failed;
};

// The value is read over whatever it held. Tests rely on this: they fill it first to see what a
// read replaces, empties or leaves alone.
template<class T>
ReadOutcome ReadHex(const std::string& hex, T& value, int options = 0, ResourceImage** images = nullptr)
{
    std::vector<uint8_t> parsed = FromHex(hex);
    dynamic_array<uint8_t> bytes(kMemDefault);
    bytes.assign(parsed.data(), parsed.data() + parsed.size());
    MemoryCacheReader source(bytes);
    BinaryReadTransfer transfer(options);
    CachedBlockReader& cursor = transfer.GetCachedReader();
    cursor.InitResourceImages(images);
    cursor.Init(&source, 0, bytes.size());
    transfer.Transfer(value, "Base");
    ReadOutcome outcome;
    outcome.failed = cursor.HasReadOutOfBounds();
    outcome.end = cursor.End();
    return outcome;
}

// The bool takes one byte and no padding follows it, so the int starts at byte 1 and the pair is 5
// bytes long.
struct BoolThenInt
{
    bool flag = false;
    int value = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(flag, "flag");
        transfer.Transfer(value, "value");
    }
    static const char* GetTypeString() { return "BoolThenInt"; }
};

// Padding follows the byte array. With 3 bytes after the 4-byte count the data ends at 7, one zero
// takes the stream to 8, and the float starts there.
struct BytesThenFloat
{
    std::vector<uint8_t> bytes;
    float after = 0.0f;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(bytes, "bytes");
        transfer.Transfer(after, "after");
    }
    static const char* GetTypeString() { return "BytesThenFloat"; }
};

// A byte array and a string that live in the "res" image, then an inline int.
struct ImageHolder
{
    dynamic_array<uint8_t> data{kMemDefault};
    std::string text = "keep";
    int tail = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetActiveResourceImage(kResourceImageDefault);
        transfer.Transfer(data, "image data");
        transfer.SetActiveResourceImage(kResourceImageDefault);
        transfer.Transfer(text, "m_Text");
        transfer.Transfer(tail, "tail");
    }
    static const char* GetTypeString() { return "ImageHolder"; }
};

// A bool, a run of raw bytes, then one byte.
struct RawAfterBool
{
    bool flag = false;
    uint32_t size = 0;
    uint8_t data[8] = {};
    uint8_t last = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(flag, "flag");
        // The size goes first because a read needs it to know how many bytes to put into data.
        // That buffer holds 8, so a stream with more bytes than that left must not carry a size
        // above 8.
        transfer.TransferTypeless(&size, "m_Data");
        transfer.TransferTypelessData(size, data);
        transfer.Transfer(last, "last");
    }
    static const char* GetTypeString() { return "RawAfterBool"; }
};
} // namespace

TEST(BinaryTransferTest, StringsAreALengthTheBytesAndPadding)
{
    struct Case
    {
        const char* text;
        const char* hex;
    };
    // The count is 32 bits, low byte first, and leaves out the padding. For abcde, 4 bytes of
    // count, 5 of text and 3 zeros give 12; abcd already ends on 8 and gets none.
    const Case cases[] = {
        {"", "00000000"},
        {"abcde", "05000000 61626364 65000000"},
        {"abcd", "04000000 61626364"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        EXPECT_EQ(WriteHex(text), c.hex);
        // Old text makes the empty case count: a zero length must clear the string, not skip it.
        std::string read = "previous";
        ReadOutcome outcome = ReadHex(c.hex, read);
        EXPECT_EQ(read, c.text);
        EXPECT_EQ(outcome.end, FromHex(c.hex).size());
        EXPECT_FALSE(outcome.failed);
    }
}

TEST(BinaryTransferTest, ContainerEncodingsByteForByte)
{
    BoolThenInt unaligned;
    unaligned.flag = true;
    unaligned.value = 0x11223344;
    EXPECT_EQ(WriteHex(unaligned), "01443322 11");
    BoolThenInt unalignedRead;
    EXPECT_EQ(ReadHex("01443322 11", unalignedRead).end, 5u);
    EXPECT_TRUE(unalignedRead.flag);
    EXPECT_EQ(unalignedRead.value, 0x11223344);

    BytesThenFloat bytes;
    bytes.bytes = {1, 2, 3};
    bytes.after = 1.0f;
    EXPECT_EQ(WriteHex(bytes), "03000000 01020300 0000803f");
    BytesThenFloat bytesRead;
    ReadHex("03000000 01020300 0000803f", bytesRead);
    EXPECT_EQ(bytesRead.bytes, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(bytesRead.after, 1.0f);

    // Pairs are written in the map's key order, so a comes first though bc is listed first here.
    // Each key is padded to four before its int follows.
    std::map<std::string, int> map = {{"bc", 2}, {"a", 1}};
    const char* mapHex = "02000000 01000000 61000000 01000000 02000000 62630000 02000000";
    EXPECT_EQ(WriteHex(map), mapHex);
    // A read replaces the map and does not merge into it, so this entry must be gone afterwards.
    std::map<std::string, int> mapRead = {{"stale", 9}};
    ReadHex(mapHex, mapRead);
    EXPECT_EQ(mapRead, map);

    std::vector<std::string> words = {"a", "bcd"};
    EXPECT_EQ(WriteHex(words), "02000000 01000000 61000000 03000000 62636400");

    ColorRGBA32 color(1, 2, 3, 4);
    EXPECT_EQ(WriteHex(color), "01020304");

    // Column-major in memory, row-major in the stream.
    Matrix4x4f matrix;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            matrix.Get(row, column) = float(row * 4 + column);
    std::string matrixHex = WriteHex(matrix);
    // The hex text has a space between groups of 4 bytes, so 26 characters are three groups of 8
    // digits and two spaces: 0, 1 and 2, the start of the first row. Column order would give 0, 4
    // and 8.
    EXPECT_EQ(matrixHex.substr(0, 26), "00000000 0000803f 00000040");
    Matrix4x4f matrixRead;
    ReadHex(matrixHex, matrixRead);
    EXPECT_EQ(matrixRead.Get(0, 1), 1.0f);
    EXPECT_EQ(matrixRead.Get(3, 2), 14.0f);
}

TEST(BinaryTransferTest, AGradientPadsItsKeyCountsToFour)
{
    Gradient gradient;
    gradient.m_Keys[1] = ColorRGBA32(10, 20, 30, 40);
    gradient.m_ColorTimes[1] = 0x1234;
    gradient.m_NumColorKeys = 3;
    std::string hex = WriteHex(gradient);
    // 64 bytes come before the two one-byte counts; the counts and 2 bytes of padding make 68.
    EXPECT_EQ(FromHex(hex).size(), 68u);
    EXPECT_EQ(hex.substr(9, 8), "0a141e28");           // key1, bytes r g b a
    EXPECT_EQ(hex.substr(hex.size() - 8), "03020000"); // the counts, then padding
    Gradient read;
    EXPECT_EQ(ReadHex(hex, read).end, 68u);
    EXPECT_EQ(read.m_Keys[1], gradient.m_Keys[1]);
    EXPECT_EQ(read.m_ColorTimes[1], 0x1234);
    EXPECT_EQ(read.m_NumColorKeys, 3);
}

TEST(BinaryTransferTest, MultimapsKeepEqualKeysInStreamOrderAndSetsDropRepeats)
{
    std::multimap<int, std::string> tags;
    ReadHex("02000000 07000000 01000000 78000000 07000000 01000000 79000000", tags);
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags.begin()->second, "x");
    EXPECT_EQ(std::next(tags.begin())->second, "y");

    std::set<int> numbers;
    // The second 5 is dropped from the set but still consumed: 4 bytes of count and three ints end
    // at 16, where a following member would start.
    ReadOutcome outcome = ReadHex("03000000 05000000 03000000 05000000", numbers);
    EXPECT_EQ(numbers, (std::set<int>{3, 5}));
    EXPECT_EQ(outcome.end, 16u);
}

TEST(BinaryTransferTest, NonZeroBoolBytesReadAsTrue)
{
    bool value = false;
    ReadHex("02", value);
    EXPECT_TRUE(value);
}

namespace
{
// Instance ID = fileID * 1000 + pathID, and back.
class ArithmeticConverter : public PersistentIDConverter
{
public:
    // The way back works only for path IDs from 0 to 999. File 1 with path 1002 would give 2002,
    // which splits into file 2 and path 2.
    int FileAndPathIDToInstanceID(int fileID, int pathID) override { return fileID * 1000 + pathID; }
    void InstanceIDToFileAndPathID(int instanceID, int* fileID, int* pathID) override
    {
        *fileID = instanceID / 1000;
        *pathID = instanceID % 1000;
    }
};
} // namespace

TEST(BinaryTransferTest, PersistentPointersUseFileFormOnlyForSerializedFileTransfers)
{
    PPtr<Object> plain;
    // Without the flag the first int, 0x2a = 42, is the instance ID itself. The second is read
    // past and is written back as zero.
    ReadHex("2a000000 63000000", plain);
    EXPECT_EQ(plain.GetInstanceID(), 42); // m_PathID ignored
    EXPECT_EQ(WriteHex(plain), "2a000000 00000000");

    ArithmeticConverter converter;
    SetPersistentIDConverter(&converter);
    PPtr<Object> converted;
    ReadHex("02000000 07000000", converted, kSerializedFileTransfer);
    EXPECT_EQ(converted.GetInstanceID(), 2007);
    EXPECT_EQ(WriteHex(converted, kSerializedFileTransfer), "02000000 07000000");
    // The converter is a local of this test but stays installed beyond the calls above, so it has
    // to be taken out before the test returns.
    SetPersistentIDConverter(nullptr);

    // Nothing installed: every pointer converts to null.
    ReadHex("02000000 07000000", converted, kSerializedFileTransfer);
    EXPECT_EQ(converted.GetInstanceID(), 0);
}

TEST(BinaryTransferTest, ArraysInAResourceImageReadOnlyTheirRange)
{
    uint8_t imageBytes[] = {0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    ResourceImage image{imageBytes, sizeof(imageBytes), "file.res"};
    // The slots are in the order GPU, default, streamed; ImageHolder selects the middle one.
    ResourceImage* images[kResourceImageGroupCount] = {nullptr, &image, nullptr};
    // In an image, an array is stored inline as a size and an offset. These five ints are 3 bytes
    // from offset 2 for data, 4 bytes from offset 0 for the text, and 7 for tail, 20 bytes in all.
    const char* hex = "03000000 02000000 04000000 00000000 07000000";

    ImageHolder holder;
    ReadOutcome outcome = ReadHex(hex, holder, 0, images);
    EXPECT_EQ(outcome.end, 20u);
    EXPECT_EQ(holder.data.size(), 3u);
    // The array refers to the image's own memory instead of a copy, so the image bytes must
    // outlive it.
    EXPECT_EQ(holder.data.data(), imageBytes + 2);
    EXPECT_FALSE(holder.data.owns_data());
    EXPECT_EQ(holder.text, "keep");
    EXPECT_EQ(holder.tail, 7);

    // An image without loaded data (a streamed one): logged, the byte array
    // refers to nothing.
    ResourceImage streamed{nullptr, 0, "file.resS"};
    ResourceImage* streamedImages[kResourceImageGroupCount] = {nullptr, &streamed, nullptr};
    ImageHolder missing;
    LogCapture log;
    ReadHex(hex, missing, 0, streamedImages);
    // One message comes from the byte array and one from the text. Their sizes and offsets are
    // consumed all the same, so tail still reads 7.
    EXPECT_EQ(log.CountContaining("Resource image for 'MemoryStream' couldn't be loaded!"), 2u);
    EXPECT_TRUE(missing.data.empty());
    EXPECT_EQ(missing.tail, 7);

    // A range past the image's end is never handed out.
    ImageHolder outside;
    log.Clear();
    // Size 3 at offset 4 would end at 7, one past the 6 bytes of the image.
    ReadHex("03000000 04000000 00000000 00000000 07000000", outside, 0, images);
    EXPECT_TRUE(outside.data.empty());
    EXPECT_TRUE(log.Contains("couldn't be loaded!"));
}

TEST(BinaryTransferTest, CountsTheBytesLeftCannotHoldFailTheReadBeforeAllocating)
{
    struct Case
    {
        const char* name;
        const char* hex;
        bool (*read)(const char* hex);
    };
    // Each count needs more than the bytes left: 100 characters against 8, two vectors of 12 bytes
    // against 12, three strings of at least 4 bytes against 8, two pairs of 8 bytes against 8, 9
    // raw bytes against 8. Part of the elements would fit in some cases, yet the container must
    // stay empty. The lambdas capture nothing, which lets them convert to plain function pointers.
    const Case cases[] = {
        {"huge vector", "ffffff7f 01000000",
         [](const char* hex) { std::vector<int> v{1}; return ReadHex(hex, v).failed && v.empty(); }},
        {"negative count", "ffffffff 01000000",
         [](const char* hex) { std::vector<int> v; return ReadHex(hex, v).failed && v.empty(); }},
        {"long string", "64000000 61626364 65666768",
         [](const char* hex) { std::string s = "x"; return ReadHex(hex, s).failed && s.empty(); }},
        {"vectors of compounds", "02000000 00000000 00000000 00000000",
         [](const char* hex) { std::vector<Vector3f> v; return ReadHex(hex, v).failed && v.empty(); }},
        {"vector of strings", "03000000 00000000 00000000",
         [](const char* hex) { std::vector<std::string> v; return ReadHex(hex, v).failed && v.empty(); }},
        {"map", "02000000 01000000 02000000",
         [](const char* hex) { std::map<int, int> m; return ReadHex(hex, m).failed && m.empty(); }},
        {"raw bytes", "00 09000000 01020304 05060708",
         [](const char* hex) { RawAfterBool r; return ReadHex(hex, r).failed && r.size == 0; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_TRUE(c.read(c.hex));
        EXPECT_EQ(log.CountContaining(kCorruptionMessage), 1u);
    }

    // Exactly enough bytes is fine.
    std::vector<Vector3f> fits;
    LogCapture log;
    // Two vectors need 24 bytes and exactly 24 follow the count, so a check that refused an equal
    // size would fail here.
    EXPECT_FALSE(ReadHex("02000000 00000000 00000000 00000000 00000000 00000000 0000803f", fits).failed);
    ASSERT_EQ(fits.size(), 2u);
    EXPECT_EQ(fits[1].z, 1.0f);
    EXPECT_EQ(log.Count(), 0u);
}

// A count the bytes left can hold, but the memory left cannot: the read
// fails as corruption instead of writing past the array's old block. In a
// child process whose address space is capped just above what it uses.
TEST(BinaryTransferTest, AnArrayTheMemoryCannotHoldFailsTheReadWithoutWritingPastIt)
{
    const size_t count = 96u << 20;
    // The address space limit applies to a whole process, so it is set in a child and the
    // remaining tests keep their memory. The parent can also tell a crash from a wrong result.
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0)
    {
        dynamic_array<uint8_t> bytes(kMemDefault);
        // The stream is allocated before the limit is set, and the count matches the bytes after
        // it exactly. The check against the bytes left therefore passes, and only the allocation
        // can fail.
        bytes.resize_filled(4 + count, 0x5a);
        const uint32_t size = uint32_t(count);
        std::memcpy(bytes.data(), &size, sizeof(size));
        MemoryCacheReader source(bytes);
        BinaryReadTransfer transfer(0);
        transfer.GetCachedReader().Init(&source, 0, bytes.size());

        long pages = 0, resident = 0;
        FILE* statm = std::fopen("/proc/self/statm", "r");
        if (statm == nullptr || std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            _exit(3);
        std::fclose(statm);
        // The first number in statm is the total program size in pages. Adding 32 MiB leaves room
        // for small allocations but not for the 96 MiB the array asks for.
        const rlim_t cap = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (32u << 20);
        const rlimit limit = {cap, cap};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(4);

        dynamic_array<uint8_t> read(kMemDefault);
        transfer.Transfer(read, "Base");
        // The child leaves through _exit() and uses no assertion macros, so it neither returns
        // into the test runner nor flushes output buffers inherited from the parent. Code 0 is
        // success, 1 a wrong read result, 3 and 4 a failed setup.
        _exit(transfer.GetCachedReader().HasReadOutOfBounds() && read.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    // The exit status has a meaning only if the child ended normally, so this is checked before
    // WEXITSTATUS is used.
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(0, WEXITSTATUS(status));
}

namespace
{
// Single bytes up to offset, then values that a block end (every 256 bytes
// of a memory stream) may cut.
template<size_t offset>
struct ValuesAfterBytes
{
    uint8_t lead[offset] = {};
    Quaternionf rotation{0.0f, 0.0f, 0.0f, 0.0f};
    PPtr<Object> target;
    std::string name;
    Vector3f position;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Bytes are transferred singly because an array would add a count and padding; this way
        // the rotation starts at exactly offset.
        for (uint8_t& byte : lead)
            transfer.Transfer(byte, "byte");
        transfer.Transfer(rotation, "rotation");
        transfer.Transfer(target, "target");
        transfer.Transfer(name, "name");
        transfer.Transfer(position, "position");
    }
    static const char* GetTypeString() { return "ValuesAfterBytes"; }
};

// The offset is a template argument because it sets the length of the lead array. It must be at
// least 1, since the first lead byte is used as a marker.
template<size_t offset>
void ExpectValuesReadWhereverTheBlockEnds()
{
    SCOPED_TRACE(offset);
    ValuesAfterBytes<offset> written;
    written.lead[0] = 9;
    written.rotation = Quaternionf(1.0f, 2.0f, 3.0f, 4.0f);
    written.target = PPtr<Object>(77);
    written.name = "abcde";
    written.position = Vector3f(5.0f, 6.0f, 7.0f);
    const std::string hex = WriteHex(written);

    ValuesAfterBytes<offset> read;
    EXPECT_FALSE(ReadHex(hex, read).failed);
    EXPECT_EQ(read.lead[0], 9);
    EXPECT_EQ(read.rotation.x, 1.0f);
    EXPECT_EQ(read.rotation.w, 4.0f);
    EXPECT_EQ(read.target.GetInstanceID(), 77);
    EXPECT_EQ(read.name, "abcde");
    EXPECT_EQ(read.position.x, 5.0f);
    EXPECT_EQ(read.position.z, 7.0f);
}
} // namespace

// Plain-float values and pointers inside the locked block are one copy each;
// across a block end and where the range ends inside them, field by field.
TEST(BinaryTransferTest, ValuesReadTheSameInABlockAcrossItsEndAndCutByTheRangeEnd)
{
    // With 4 leading bytes the whole value is 52 bytes and stays in the first block. In the cases
    // below, the rotation covers 250 to 265, the pointer 250 to 257, and the text 254 to 258,
    // after a length at 250.
    ExpectValuesReadWhereverTheBlockEnds<4>();
    ExpectValuesReadWhereverTheBlockEnds<250>(); // the rotation crosses byte 256
    ExpectValuesReadWhereverTheBlockEnds<234>(); // the pointer does
    ExpectValuesReadWhereverTheBlockEnds<226>(); // the text's bytes do

    // The range ends inside the value: the fields before the cut are read,
    // the rest are zero and the read is marked corrupted.
    LogCapture log;
    // The nines show that z is set to zero by the failed read and not merely left alone.
    Vector3f cut(9.0f, 9.0f, 9.0f);
    EXPECT_TRUE(ReadHex("0000803f 00000040", cut).failed);
    EXPECT_EQ(cut.x, 1.0f);
    EXPECT_EQ(cut.y, 2.0f);
    EXPECT_EQ(cut.z, 0.0f);
    PPtr<Object> half;
    EXPECT_TRUE(ReadHex("05000000", half).failed);
    EXPECT_EQ(half.GetInstanceID(), 5);
    EXPECT_EQ(log.CountContaining(kCorruptionMessage), 2u);
}

TEST(BinaryTransferTest, EmptyRawRunReadsNothingAndDoesNotAlign)
{
    RawAfterBool value;
    value.flag = true;
    value.last = 0xab;
    // The size ends at byte 5, and the last byte follows directly. If an empty run aligned the
    // stream, 0xab would move to byte 8.
    EXPECT_EQ(WriteHex(value), "01000000 00ab");
    RawAfterBool read;
    ReadOutcome outcome = ReadHex("01000000 00ab", read);
    EXPECT_EQ(outcome.end, 6u);
    EXPECT_EQ(read.last, 0xab);

    RawAfterBool filled;
    filled.size = 3;
    filled.data[0] = 7;
    filled.last = 1;
    // The flag is byte 0, the size bytes 1 to 4 and the data bytes 5 to 7, so the run ends on 8
    // and the last byte follows without padding.
    EXPECT_EQ(WriteHex(filled), "00030000 00070000 01");
}
