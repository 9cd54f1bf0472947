/*
 * Checks the byte layout of serialized vertex data and how VertexData reacts to input that does
 * not fit. The templated Transfer method of VertexData is driven by two small in-memory transfers,
 * one collecting bytes and field names, the other feeding bytes back. Inputs come from a hex
 * fixture with known vertices or are assembled word by word, which allows short, misaligned or
 * contradictory data. Reads through the small reader must consume the input to its last byte, even
 * when the result is emptied. The last test puts the fixture through the engine's own binary
 * transfers, so both ways are held to one layout.
 */
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/SerializeTransfer/BinaryReadTransfer.h"
#include "Runtime/SerializeTransfer/BinaryWriteTransfer.h"
#include "Runtime/SerializeTransfer/MemoryCacheReader.h"
#include "Runtime/SerializeTransfer/MemoryCacheWriter.h"

#include "Support/HexBytes.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The smallest transfer VertexData::Transfer needs: little-endian words,
// typeless data as a count, the bytes and padding to 4. Writing records the
// field names too.
class ByteWriter
{
public:
    std::vector<uint8_t> bytes;
    std::vector<std::string> names;

    bool IsReading() const { return false; }
    // A plain function wins overload resolution over the template below for a uint32_t, so the
    // recursion through nested types ends here. A field of another arithmetic type would pick the
    // template and fail to compile, having no Transfer member.
    void Transfer(uint32_t& value, const char* name)
    {
        names.push_back(name);
        Word(value);
    }
    template<class T>
    void Transfer(T& value, const char* name)
    {
        // Recorded before descending, so a parent's name comes before those of its fields:
        // "m_Streams[0]", then "channelMask", "offset" and so on.
        names.push_back(name);
        value.Transfer(*this);
    }
    void TransferTypeless(uint32_t* byteCount, const char* name)
    {
        names.push_back(name);
        // The count goes out as an ordinary word. The bytes follow in a separate call without a
        // name, which is why "m_DataSize" ends the expected name list.
        Word(*byteCount);
    }
    void TransferTypelessData(uint32_t byteCount, const void* data)
    {
        const uint8_t* p = (const uint8_t*)data;
        bytes.insert(bytes.end(), p, p + byteCount);
        // Pads the total length, not byteCount. That comes to the same here because whole words
        // precede the data: 76 bytes of fields and 9 of data make 85, padded to 88.
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }

private:
    void Word(uint32_t value)
    {
        // Shifting out the low byte first fixes the byte order whatever the host's is: 20 becomes
        // 14 00 00 00.
        for (int i = 0; i < 4; ++i)
            bytes.push_back((uint8_t)(value >> (8 * i)));
    }
};

// Mirror of ByteWriter: takes fields purely by order and ignores their names. It keeps a reference
// to the source, so the vector must outlive the reader.
class ByteReader
{
public:
    explicit ByteReader(const std::vector<uint8_t>& source) : m_Bytes(source) {}

    bool IsReading() const { return true; }
    void Transfer(uint32_t& value, const char*) { value = Word(); }
    template<class T>
    void Transfer(T& value, const char*)
    {
        value.Transfer(*this);
    }
    void TransferTypeless(uint32_t* byteCount, const char*) { *byteCount = Word(); }
    void TransferTypelessData(uint32_t byteCount, void* data)
    {
        // On failure this returns from this function before the copy; the calling test goes on.
        ASSERT_LE(m_Position + byteCount, m_Bytes.size());
        std::memcpy(data, m_Bytes.data() + m_Position, byteCount);
        m_Position += byteCount;
        // Skips the padding by rounding up to a multiple of 4: from 85, (85 + 3) & ~3 gives 88. A
        // position already on a multiple of 4 stays put.
        m_Position = (m_Position + 3) & ~(size_t)3;
    }
    size_t Position() const { return m_Position; }

private:
    uint32_t Word()
    {
        uint32_t value = 0;
        // The cast comes before the shift because a byte promotes to signed int, where a top byte
        // such as BF shifted by 24 would not fit.
        for (int i = 0; i < 4; ++i)
            value |= (uint32_t)m_Bytes[m_Position + i] << (8 * i);
        m_Position += 4;
        return value;
    }

    const std::vector<uint8_t>& m_Bytes;
    size_t m_Position = 0;
};

// Builds serialized vertex data field by field.
struct SerializedVertexData
{
    std::vector<uint8_t> bytes;

    void Word(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back((uint8_t)(value >> (8 * i)));
    }
    // The comma operator evaluates left to right, so the channels are written before the count.
    void Header(uint32_t channels, uint32_t count) { Word(channels), Word(count); }
    void Stream(uint32_t mask, uint32_t offset, uint32_t stride, uint32_t align)
    {
        Word(mask), Word(offset), Word(stride), Word(align);
    }
    // The layout has exactly four streams and no stream count. Calls to Stream plus the count
    // given here must therefore add up to four, or the reader would take the data size for part of
    // a stream.
    void EmptyStreams(int count)
    {
        for (int i = 0; i < count; ++i)
            Stream(0, 0, 0, 16);
    }
    // The byte count, then bytes 0, 1, 2, ... and the padding.
    void Data(uint32_t byteCount)
    {
        // As byte i holds the value i, a value read back shows the offset it came from.
        Word(byteCount);
        for (uint32_t i = 0; i < byteCount; ++i)
            bytes.push_back((uint8_t)i);
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
};

// Runs the transfer and requires that it stops at the end of the input. This also holds for
// rejected input: the stored block and its padding have to be consumed although the vertex data
// ends up empty, so that whatever follows in a stream would still be found.
void Read(VertexData& data, const std::vector<uint8_t>& bytes)
{
    ByteReader reader(bytes);
    data.Transfer(reader);
    EXPECT_EQ(bytes.size(), reader.Position());
}
} // namespace

// Position and uv0, two vertices: v0 (1, 2, 3) (0.5, 0.25), v1 (-1, 0, 4) (1, 0).
static const char* const kPositionUVFixture =
    "09000000 02000000"                            // m_CurrentChannels, m_VertexCount
    "09000000 00000000 14000000 10000000"          // m_Streams[0]: mask, offset, stride 20, align 16
    "00000000 00000000 00000000 10000000"          // m_Streams[1]
    "00000000 00000000 00000000 10000000"          // m_Streams[2]
    "00000000 00000000 00000000 10000000"          // m_Streams[3]
    "28000000"                                     // m_DataSize: 40 bytes
    "0000803F 00000040 00004040 0000003F 0000803E" // v0
    "000080BF 00000000 00008040 0000803F 00000000"; // v1

TEST(VertexDataTransfer, WritesTheFieldsInOrderByteForByte)
{
    VertexData data;
    // Position takes 12 bytes and uv0 8, which gives the fixture's stride of 20 and its 2 x 20 =
    // 40 data bytes.
    data.Resize(2, kShaderChannelMaskVertex | kShaderChannelMaskTexCoord0);
    StrideIterator<Vector3f> position = data.GetPositions();
    StrideIterator<Vector2f> uv = data.GetUVs(0);
    position[0] = Vector3f(1.0f, 2.0f, 3.0f);
    uv[0] = Vector2f(0.5f, 0.25f);
    position[1] = Vector3f(-1.0f, 0.0f, 4.0f);
    uv[1] = Vector2f(1.0f, 0.0f);

    ByteWriter writer;
    data.Transfer(writer);
    EXPECT_EQ(FromHex(kPositionUVFixture), writer.bytes);

    std::vector<std::string> expectedNames = {"m_CurrentChannels", "m_VertexCount"};
    // Five names per stream, the element and its four fields, between the two header names and the
    // data size: 2 + 4 x 5 + 1 = 23.
    for (int s = 0; s < 4; ++s)
    {
        expectedNames.push_back("m_Streams[" + std::to_string(s) + "]");
        for (const char* field : {"channelMask", "offset", "stride", "align"})
            expectedNames.push_back(field);
    }
    expectedNames.push_back("m_DataSize");
    EXPECT_EQ(expectedNames, writer.names);
    EXPECT_STREQ("StreamInfo", StreamInfo::GetTypeString());
    EXPECT_STREQ("VertexData", VertexData::GetTypeString());
}

TEST(VertexDataTransfer, ReadingTheFixtureGivesTheVertices)
{
    VertexData data;
    Read(data, FromHex(kPositionUVFixture));
    EXPECT_EQ(2u, data.GetVertexCount());
    EXPECT_EQ(40u, data.GetDataSize());
    EXPECT_EQ(4.0f, data.GetPositions()[1].z);
    EXPECT_EQ(0.25f, data.GetUVs(0)[0].y);
    // The block has to start on a 32-byte boundary after a read too, not just after Resize.
    EXPECT_EQ(0u, (uintptr_t)data.GetDataPtr() % 32);

    // Writing back shows that nothing was lost, including the alignment of 16 that unused streams
    // carry.
    ByteWriter writer;
    data.Transfer(writer);
    EXPECT_EQ(FromHex(kPositionUVFixture), writer.bytes);
}

TEST(VertexDataTransfer, StoredByteCountIsKeptAndPadded)
{
    // One byte more than the channels need: kept as read, written back with
    // three bytes of padding.
    SerializedVertexData file;
    // Two colours of 4 bytes need 8 bytes; the block below stores 9.
    file.Header(kShaderChannelMaskColor, 2);
    file.Stream(kShaderChannelMaskColor, 0, 4, 16);
    file.EmptyStreams(3);
    file.Data(9);
    VertexData data;
    Read(data, file.bytes);
    EXPECT_EQ(9u, data.GetDataSize());
    // With a stride of 4 the second colour covers bytes 4 to 7, whose values equal their offsets.
    EXPECT_EQ(ColorRGBA32(4, 5, 6, 7).AsUInt32(), data.GetColors()[1].AsUInt32());

    ByteWriter writer;
    data.Transfer(writer);
    EXPECT_EQ(file.bytes, writer.bytes);
}

TEST(VertexDataTransfer, StreamsAreLaidOutAgainFromTheirMasks)
{
    // Offsets and strides in the file are zero; they follow from the masks.
    SerializedVertexData file;
    // The mask joins the channels of both streams below. Stream 0 takes 12 + 12 + 16 = 40 bytes a
    // vertex, 120 for three, and stream 1 starts at the next multiple of 16, 128. It takes 4 + 8 =
    // 12 bytes a vertex, so the block ends at 128 + 36 = 164.
    file.Header(0x2F, 3);
    file.Stream(kShaderChannelMaskVertex | kShaderChannelMaskNormal | kShaderChannelMaskTangent, 0, 0, 16);
    file.Stream(kShaderChannelMaskColor | kShaderChannelMaskTexCoord0, 0, 0, 16);
    file.EmptyStreams(2);
    file.Data(164);
    VertexData data;
    Read(data, file.bytes);
    EXPECT_EQ(40u, data.GetStream(0).stride);
    EXPECT_EQ(128u, data.GetStream(1).offset);
    EXPECT_EQ(12u, data.GetStream(1).stride);
    EXPECT_EQ(164u, data.GetDataSize());
    // Colour of vertex 2 at 128 + 2 x 12.
    EXPECT_EQ(ColorRGBA32(152, 153, 154, 155).AsUInt32(), data.GetColors()[2].AsUInt32());
}

TEST(VertexDataTransfer, MissingChannelSetComesFromTheStreamMasks)
{
    SerializedVertexData file;
    // A channel mask of zero with a used stream: the set has to be gathered from the stream masks.
    // Five vertices of 12 + 8 bytes fill the 100 bytes exactly.
    file.Header(0, 5);
    file.Stream(kShaderChannelMaskVertex | kShaderChannelMaskTexCoord0, 0, 20, 16);
    file.EmptyStreams(3);
    file.Data(100);
    VertexData data;
    Read(data, file.bytes);
    EXPECT_EQ((uint32_t)(kShaderChannelMaskVertex | kShaderChannelMaskTexCoord0), data.GetChannelMask());
    EXPECT_EQ(12, data.GetChannel(kShaderChannelTexCoord0).offset);
}

TEST(VertexDataTransfer, TooFewStoredBytesEmptyTheVertexData)
{
    // The first case needs 3 x 12 = 36 bytes and stores 35, the second needs 2 x 16 = 32 and
    // stores none. In the third, 0x40000000 x 12 is 0x300000000, whose low 32 bits are zero: a
    // size computed in 32 bits would seem to fit the 64 bytes stored.
    struct Case
    {
        const char* name;
        uint32_t channels, count, offset, stride, byteCount;
    } cases[] = {
        {"one position short", kShaderChannelMaskVertex, 3, 0, 12, 35},
        {"no bytes", kShaderChannelMaskVertex | kShaderChannelMaskColor, 2, 0, 16, 0},
        {"count beyond 32 bits of bytes", kShaderChannelMaskVertex, 0x40000000, 0, 12, 64},
        // Nothing bounds a count without channels; adding one would allocate for it.
        {"vertices without channels", 0, 0x40000000, 0, 0, 0},
        {"only unknown channel bits", 0x40, 7, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SerializedVertexData file;
        file.Header(c.channels, c.count);
        file.Stream(c.channels, c.offset, c.stride, 16);
        file.EmptyStreams(3);
        file.Data(c.byteCount);
        LogCapture log;
        // Holds back what the read prints to stdout. GoogleTest allows one such capture at a time,
        // so it must be ended before the next case starts another.
        testing::internal::CaptureStdout();
        VertexData data;
        Read(data, file.bytes);
        testing::internal::GetCapturedStdout();
        // The capture is created anew for each case, so one message means one for this case.
        EXPECT_EQ(1u, log.CountContaining("the vertex data is emptied"));
        EXPECT_EQ(0u, data.GetVertexCount());
        EXPECT_EQ(0u, data.GetChannelMask());
        // Count, mask and pointer must be reset together; a count left over beside a null pointer
        // would send readers of the vertices to invalid memory.
        EXPECT_EQ(nullptr, data.GetDataPtr());
        EXPECT_TRUE(data.GetPositions().IsNull());
    }
}

TEST(VertexDataTransfer, OffsetsKeptFromTheFileMustStayInsideTheBlock)
{
    // Reading over vertex data of the same channels and count keeps the
    // offsets and strides the file gives, so they are bounded by the bytes.
    VertexData data;
    data.Resize(3, kShaderChannelMaskVertex);
    SerializedVertexData file;
    file.Header(kShaderChannelMaskVertex, 3);
    // The 36 bytes stored are enough for three positions, so nothing but the offset of 1000 can
    // cause the rejection.
    file.Stream(kShaderChannelMaskVertex, 1000, 12, 16);
    file.EmptyStreams(3);
    file.Data(36);
    LogCapture log;
    testing::internal::CaptureStdout();
    Read(data, file.bytes);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(1u, log.CountContaining("the vertex data is emptied"));
    EXPECT_EQ(0u, data.GetVertexCount());

    // The same with offsets that fit is read as it stands.
    VertexData same;
    same.Resize(3, kShaderChannelMaskVertex);
    SerializedVertexData fitting;
    fitting.Header(kShaderChannelMaskVertex, 3);
    // The tightest fit: 4 + 3 x 12 = 40, so the last position ends on the last stored byte.
    fitting.Stream(kShaderChannelMaskVertex, 4, 12, 16);
    fitting.EmptyStreams(3);
    fitting.Data(40);
    Read(same, fitting.bytes);
    EXPECT_EQ(3u, same.GetVertexCount());
    // Resize had put the positions at 0; a 4 here shows that the file's offset replaced it.
    EXPECT_EQ(4, same.GetChannel(kShaderChannelVertex).offset);
}

TEST(VertexDataTransfer, ChannelsOffAFourByteBoundaryEmptyTheVertexData)
{
    // Kept from the file (same channels and count): an offset or a stride
    // inside the block but off the floats' boundary.
    struct Case
    {
        const char* name;
        uint32_t offset, stride;
    } cases[] = {
        {"odd offset", 1, 12},
        {"offset of 2", 2, 12},
        {"stride of 13", 0, 13},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VertexData data;
        data.Resize(3, kShaderChannelMaskVertex);
        SerializedVertexData file;
        file.Header(kShaderChannelMaskVertex, 3);
        file.Stream(kShaderChannelMaskVertex, c.offset, c.stride, 16);
        file.EmptyStreams(3);
        // 64 bytes leave room for all the cases, which end at 37, 38 and 39 bytes at most. A
        // rejection can thus come from alignment alone, and the message checked below names that
        // reason.
        file.Data(64);
        LogCapture log;
        testing::internal::CaptureStdout();
        Read(data, file.bytes);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(1u, log.CountContaining("is not 4-byte aligned; the vertex data is emptied"));
        EXPECT_EQ(0u, data.GetVertexCount());
        EXPECT_TRUE(data.GetPositions().IsNull());
    }
}

TEST(VertexDataTransfer, EmptyVertexDataRoundTrips)
{
    VertexData data;
    ByteWriter writer;
    data.Transfer(writer);
    // Two header words, four streams of 16 bytes and a data size of zero, with no data after it.
    ASSERT_EQ(8u + 64u + 4u, writer.bytes.size());
    VertexData read;
    Read(read, writer.bytes);
    EXPECT_EQ(0u, read.GetVertexCount());
    EXPECT_EQ(0u, read.GetDataSize());
}

// The engine's own binary transfers lay the fixture out the same way.
TEST(VertexDataTransfer, EngineBinaryTransfersMatchTheFixture)
{
    const std::vector<uint8_t> fixture = FromHex(kPositionUVFixture);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    bytes.assign(fixture.data(), fixture.data() + fixture.size());

    VertexData data;
    MemoryCacheReader source(bytes);
    BinaryReadTransfer read(0);
    read.GetCachedReader().Init(&source, 0, bytes.size());
    data.Transfer(read);
    EXPECT_FALSE(read.GetCachedReader().HasReadOutOfBounds());
    // Counterpart of the position check in Read: the engine's reader must end exactly where the
    // fixture does.
    EXPECT_EQ(fixture.size(), read.GetCachedReader().End());
    // Stops the test here on a wrong count, since the lines below index the vertices.
    ASSERT_EQ(2u, data.GetVertexCount());
    EXPECT_EQ(-1.0f, data.GetPositions()[1].x);
    EXPECT_EQ(0.5f, data.GetUVs(0)[0].x);

    dynamic_array<uint8_t> written(kMemSerialization);
    MemoryCacheWriter sink(written);
    BinaryWriteTransfer write(0);
    write.GetCachedWriter().Init(&sink);
    data.Transfer(write);
    // The write has to be completed before the output array is compared.
    write.GetCachedWriter().CompleteWriting();
    EXPECT_EQ(fixture, std::vector<uint8_t>(written.begin(), written.end()));
}
