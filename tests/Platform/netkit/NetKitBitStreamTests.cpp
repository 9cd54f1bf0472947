/*
 * Checks a bit stream by writing values, comparing the packed bytes, and reading them back through
 * a second stream made from those bytes. Values are packed with the highest bit first and need not
 * start on a byte, so reads must follow the order and widths of the writes. A read that can't be
 * completed answers false and leaves both its output and the read offset as they were.
 */
#include "Platform/netkit/NetKitBitStream.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

TEST(NetKitBitStreamTest, FieldsAreRightAlignedAndBigEndianAcrossByteEdges)
{
    NetKitBitStream stream;
    stream.WriteBit(true);
    stream.WriteBits(0x5, 3);        // 101
    stream.WriteUInt32(0x01020304u); // unaligned from here on
    stream.WriteUInt16(0xBEEF);
    // 52 bits take up seven bytes, so the reader below gets four spare bits after the last field.
    ASSERT_EQ(stream.GetNumberOfBitsUsed(), 1u + 3u + 32u + 16u);
    const uint8_t* data = stream.GetData();
    // 1101 then 0000 0001 0000 0010 ...: the value's top bit follows the first four.
    EXPECT_EQ(data[0], 0xD0);
    // From here each byte joins the low half of one value byte to the high half of the next: 01
    // and 02 give 0x10, then 02 and 03 give 0x20.
    EXPECT_EQ(data[1], 0x10);
    EXPECT_EQ(data[2], 0x20);

    NetKitBitStream in(data, stream.GetNumberOfBytesUsed());
    bool bit = false;
    uint32_t three = 0, word = 0;
    uint16_t half = 0;
    ASSERT_TRUE(in.ReadBit(bit));
    ASSERT_TRUE(in.ReadBits(three, 3));
    ASSERT_TRUE(in.ReadUInt32(word));
    ASSERT_TRUE(in.ReadUInt16(half));
    EXPECT_TRUE(bit);
    EXPECT_EQ(three, 5u);
    EXPECT_EQ(word, 0x01020304u);
    EXPECT_EQ(half, 0xBEEF);
}

TEST(NetKitBitStreamTest, AlignedValuesHaveTheirWireBytes)
{
    NetKitBitStream stream;
    stream.WriteTime(0x0102030405060708ull);
    stream.WriteFloat(1.0f);
    NetKitAddress address;
    // inet_addr answers in network order, while the port is a plain number that goes out high byte
    // first. Each address byte is inverted, so 127 becomes 0x80 and 1 becomes 0xFE.
    address.ip = inet_addr("127.0.0.1");
    address.port = 0x1234;
    stream.WriteAddress(address);
    const uint8_t expected[] = {
        1, 2, 3, 4, 5, 6, 7, 8, // time, big-endian
        0x3F, 0x80, 0, 0,       // 1.0f
        0x80, 0xFF, 0xFF, 0xFE, // 127.0.0.1 inverted
        0x12, 0x34,
    };
    ASSERT_EQ(stream.GetNumberOfBytesUsed(), sizeof expected);
    for (size_t i = 0; i < sizeof expected; ++i)
        EXPECT_EQ(stream.GetData()[i], expected[i]) << "byte " << i;

    NetKitBitStream in(stream.GetData(), stream.GetNumberOfBytesUsed());
    uint64_t time = 0;
    float value = 0;
    NetKitAddress back;
    ASSERT_TRUE(in.ReadTime(time) && in.ReadFloat(value) && in.ReadAddress(back));
    EXPECT_EQ(time, 0x0102030405060708ull);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(back, address);
}

TEST(NetKitBitStreamTest, ReadsPastTheEndAnswerFalseAndChangeNothing)
{
    const uint8_t bytes[] = { 0xAB, 0xCD, 0xEF };
    NetKitBitStream in(bytes, sizeof bytes);
    // The outputs start with recognisable values, so a failed read that wrote even part of its
    // result would show.
    uint32_t word = 7;
    uint64_t wide = 9;
    uint8_t buffer[4] = { 1, 1, 1, 1 };
    NetKitAddress address;
    address.ip = 5;
    EXPECT_FALSE(in.ReadUInt32(word));
    EXPECT_FALSE(in.ReadUInt64(wide));
    EXPECT_FALSE(in.ReadBytes(buffer, 4));
    EXPECT_FALSE(in.ReadAddress(address));
    EXPECT_EQ(word, 7u);
    EXPECT_EQ(wide, 9u);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(address.ip, 5u);
    // Three bytes were there for the four asked for, yet none was consumed. That is why all 24
    // bits can still be read next.
    EXPECT_EQ(in.GetReadOffset(), 0u);

    uint32_t all = 0;
    ASSERT_TRUE(in.ReadBits(all, 24));
    EXPECT_EQ(all, 0xABCDEFu);
    bool bit = true;
    EXPECT_FALSE(in.ReadBit(bit));
    EXPECT_TRUE(bit);
}

TEST(NetKitBitStreamTest, StringsUpToTheLimitSurviveAndLongerOnesAreCut)
{
    struct Case
    {
        const char* name;
        std::string text;
        size_t expectedBytes;
    };
    // A two-byte character straddling byte 4096 is dropped whole.
    std::string straddling = std::string(4095, 'a') + "\xC3\xA9" + "tail";
    const Case cases[] = {
        { "empty", "", 0 },
        { "4095 bytes", std::string(4095, 'x'), 4095 },
        { "4096 bytes", std::string(4096, 'y'), 4096 },
        { "5000 bytes", std::string(5000, 'z'), 4096 },
        { "character across the limit", straddling, 4095 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NetKitBitStream stream;
        stream.WriteBit(true); // strings need not start on a byte
        stream.WriteString(c.text);
        // This byte comes back intact only if the reader consumed exactly as much as the writer
        // stored, also after a cut.
        stream.WriteUInt8(0x7E);
        NetKitBitStream in(stream.GetData(), stream.GetNumberOfBytesUsed());
        bool bit;
        // Not empty at first, so the empty case shows that a successful read replaces the old
        // text.
        std::string text = "previous";
        uint8_t after = 0;
        ASSERT_TRUE(in.ReadBit(bit));
        ASSERT_TRUE(in.ReadString(text));
        ASSERT_TRUE(in.ReadUInt8(after));
        EXPECT_EQ(text, c.text.substr(0, c.expectedBytes));
        EXPECT_EQ(after, 0x7E);
    }
}

TEST(NetKitBitStreamTest, BadStringLengthsAreRefused)
{
    struct Case
    {
        const char* name;
        uint32_t length;
        size_t bytesPresent;
    };
    // The first case has bytes enough, so only the limit can refuse it. In the second, nine bytes
    // and the padding leave 75 bits where 80 are needed.
    const Case cases[] = {
        { "length above the limit", 4097, 5000 },
        { "bytes missing", 10, 9 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NetKitBitStream stream;
        // The length is written by hand because WriteString would cut the text. Its 13 bits hold
        // up to 8191, so a length above the limit of 4096 can arrive.
        stream.WriteBits(c.length, 13);
        std::string bytes(c.bytesPresent, 'q');
        stream.WriteBytes(bytes.data(), bytes.size());
        NetKitBitStream in(stream.GetData(), stream.GetNumberOfBytesUsed());
        std::string text = "kept";
        EXPECT_FALSE(in.ReadString(text));
        EXPECT_EQ(text, "kept");
        // The length itself could be read, but the offset must still go back to the start.
        EXPECT_EQ(in.GetReadOffset(), 0u);
    }
}
