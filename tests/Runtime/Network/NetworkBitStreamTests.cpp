/*
 * Checks the serializer that writes and reads values through the same Serialize calls, the
 * direction being fixed by the constructor's last argument. Round trips write into a kit stream,
 * copy its bytes as a packet would carry them and read them back with the same calls in the same
 * order. In delta mode the constructor also takes the previous state and a vector for the next
 * one, and a value that has not changed costs a single bit. Each side must hand the state it built
 * to its following exchange, which is why the tests carry those vectors from one round to the
 * next.
 */
#include "Runtime/Network/NetworkBitStream.h"

#include "Platform/netkit/NetKitBitStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Copies whole bytes, as a datagram does: three bits sent arrive as eight. A reader therefore
// can't tell from the end of the stream where the values ended.
NetKitBitStream Received(const NetKitBitStream& sent)
{
    return NetKitBitStream(sent.GetData(), sent.GetNumberOfBytesUsed());
}

// One delta exchange of a Vector3 the way a view sends its position.
struct Vector3Exchange
{
    // Each side keeps its own state, and both start empty, so the first exchange is compared with
    // zeros.
    std::vector<uint8_t> senderState;
    std::vector<uint8_t> receiverState;
    float received[3] = { 0, 0, 0 };

    // Returns the bits on the wire and whether the sender saw a change.
    std::pair<size_t, bool> Send(const float (&position)[3], float maxDelta)
    {
        NetKitBitStream wire;
        std::vector<uint8_t> nextSender;
        NetworkBitStream writer(wire, nextSender, senderState.data(), senderState.size(), false);
        // SerializeFloat takes a reference it can also write through, so the writer gets a copy of
        // the caller's constant array.
        float values[3] = { position[0], position[1], position[2] };
        for (float& v : values)
            writer.SerializeFloat(v, maxDelta);
        // The writer holds a pointer into senderState, so the old state may be replaced only after
        // the last value is written.
        senderState = nextSender;

        NetKitBitStream in = Received(wire);
        std::vector<uint8_t> nextReceiver;
        NetworkBitStream reader(in, nextReceiver, receiverState.data(), receiverState.size(), true);
        for (float& v : received)
            reader.SerializeFloat(v, maxDelta);
        EXPECT_TRUE(reader.IsOk());
        receiverState = nextReceiver;
        return { wire.GetNumberOfBitsUsed(), writer.HasChanged() };
    }
};

float StateFloat(const std::vector<uint8_t>& state, size_t index)
{
    // The float records lie four bytes apart without padding. memcpy reads one without asking for
    // alignment; the index has to be inside the state.
    float value;
    std::memcpy(&value, state.data() + index * 4, 4);
    return value;
}
}

TEST(NetworkBitStreamTest, EveryValueKindRoundTripsWithoutDelta)
{
    NetKitBitStream wire;
    {
        NetworkBitStream writer(wire, false);
        bool b = true;
        char c = 'Q';
        int16_t s = -12345;
        int32_t i = -7;
        float f = 3.25f;
        NetworkViewID id = NetworkViewID::Scene(5, 2);
        // The second letter takes two bytes in UTF-8, so the string must pass through byte by
        // byte.
        std::string text = "h\xC3\xA9llo";
        uint8_t bytes[3] = { 9, 8, 7 };
        writer.SerializeBool(b);
        writer.SerializeChar(c);
        writer.SerializeShort(s);
        writer.SerializeInt(i);
        writer.SerializeFloat(f, 100.0f); // no delta: always sent
        writer.SerializeViewID(id);
        writer.SerializeString(text);
        writer.SerializeBytes(bytes, 3);
        EXPECT_TRUE(writer.HasChanged());
        EXPECT_TRUE(writer.IsOk());
    }
    NetKitBitStream in = Received(wire);
    NetworkBitStream reader(in, true);
    bool b = false;
    char c = 0;
    int16_t s = 0;
    int32_t i = 0;
    float f = 0;
    NetworkViewID id;
    std::string text;
    uint8_t bytes[3] = {};
    reader.SerializeBool(b);
    reader.SerializeChar(c);
    reader.SerializeShort(s);
    reader.SerializeInt(i);
    // No maximum delta is given here although the writer had 100; without a previous state it
    // plays no part in the format.
    reader.SerializeFloat(f);
    reader.SerializeViewID(id);
    reader.SerializeString(text);
    reader.SerializeBytes(bytes, 3);
    EXPECT_TRUE(reader.IsOk());
    EXPECT_TRUE(b);
    EXPECT_EQ(c, 'Q');
    EXPECT_EQ(s, -12345);
    EXPECT_EQ(i, -7);
    EXPECT_EQ(f, 3.25f);
    EXPECT_EQ(id, NetworkViewID::Scene(5, 2));
    EXPECT_EQ(text, "h\xC3\xA9llo");
    EXPECT_EQ(bytes[2], 7);
}

TEST(NetworkBitStreamTest, SmallFloatStepsAccumulateUntilTheyPassTheMaximumDelta)
{
    Vector3Exchange exchange;
    float start[3] = { 1, 2, 3 };
    exchange.Send(start, 0.1f);
    ASSERT_EQ(exchange.received[0], 1.0f);

    float nudged[3] = { 1.05f, 2, 3 };
    std::pair<size_t, bool> quiet = exchange.Send(nudged, 0.1f);
    EXPECT_EQ(quiet.first, 3u); // three 0 bits
    EXPECT_FALSE(quiet.second);
    EXPECT_EQ(StateFloat(exchange.senderState, 0), 1.0f); // the old x stays
    EXPECT_EQ(exchange.received[0], 1.0f);

    // 1.11 is only 0.06 from the last value offered but 0.11 from the 1.0 still in the state, so
    // it is sent. Had the state taken over 1.05, a slow drift in small steps would never reach the
    // receiver.
    float further[3] = { 1.11f, 2, 3 };
    std::pair<size_t, bool> sent = exchange.Send(further, 0.1f);
    EXPECT_EQ(sent.first, 1u + 32u + 1u + 1u);
    EXPECT_TRUE(sent.second);
    EXPECT_EQ(exchange.received[0], 1.11f);
    EXPECT_EQ(StateFloat(exchange.receiverState, 0), 1.11f);
}

TEST(NetworkBitStreamTest, ANaNAlwaysCountsAsChanged)
{
    Vector3Exchange exchange;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float values[3] = { nan, 0, 0 };
    exchange.Send(values, 0.1f);
    // The difference of two NaNs is NaN, and NaN is not greater than 0.1, so a plain comparison
    // would call the value unchanged.
    std::pair<size_t, bool> again = exchange.Send(values, 0.1f);
    EXPECT_TRUE(again.second);
    EXPECT_TRUE(std::isnan(exchange.received[0]));
}

TEST(NetworkBitStreamTest, ADeltaBoolCostsOneBitChangedOrNot)
{
    std::vector<uint8_t> state;
    for (bool value : { true, true, false })
    {
        NetKitBitStream wire;
        std::vector<uint8_t> next;
        NetworkBitStream writer(wire, next, state.data(), state.size(), false);
        // A missing state counts as false. The three rounds are thus changed, unchanged and
        // changed, and each costs one bit because the bit is the value itself.
        bool previous = !state.empty() && state[0] != 0;
        bool v = value;
        writer.SerializeBool(v);
        EXPECT_EQ(wire.GetNumberOfBitsUsed(), 1u);
        EXPECT_EQ(writer.HasChanged(), value != previous);
        ASSERT_EQ(next.size(), 1u);
        EXPECT_EQ(next[0], value ? 1 : 0);
        state = next;
    }
}

TEST(NetworkBitStreamTest, AShortPreviousStateGivesZerosAndStillAdvances)
{
    // Only the int's record is there; the float and the view ID read as zero.
    int32_t storedInt = 42;
    std::vector<uint8_t> previous(4);
    std::memcpy(previous.data(), &storedInt, 4);

    // Four 0 bits say "unchanged" for the four values, so the reader has to take every one from
    // its previous state.
    NetKitBitStream wire;
    wire.WriteBit(false);
    wire.WriteBit(false);
    wire.WriteBit(false);
    wire.WriteBit(false);
    NetKitBitStream in = Received(wire);
    std::vector<uint8_t> next;
    NetworkBitStream reader(in, next, previous.data(), previous.size(), true);
    // The variables start with values other than the expected ones, so a read that left one
    // untouched would show.
    int32_t i = -1;
    float f = -1;
    NetworkViewID id = NetworkViewID::Scene(3);
    std::string text = "x";
    reader.SerializeInt(i);
    reader.SerializeFloat(f, 0.1f);
    reader.SerializeViewID(id);
    reader.SerializeString(text);
    EXPECT_TRUE(reader.IsOk());
    EXPECT_EQ(i, 42);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(id, NetworkViewID());
    EXPECT_EQ(text, "");
    // The next state has a record for each value, even for those the old one lacked: 4 bytes for
    // the int, 4 for the float, 12 for the view ID and 4 for the empty string.
    EXPECT_EQ(next.size(), 4u + 4u + 12u + 4u);
}

TEST(NetworkBitStreamTest, DeltaStringsAreCutAsTheKitCutsThemAndKeptWhenUnchanged)
{
    std::vector<uint8_t> senderState, receiverState;
    const std::string longText(5000, 'w');
    std::string received;
    for (int round = 0; round < 2; ++round)
    {
        NetKitBitStream wire;
        std::vector<uint8_t> nextSender;
        NetworkBitStream writer(wire, nextSender, senderState.data(), senderState.size(), false);
        std::string text = longText;
        writer.SerializeString(text);
        // The state holds the 4096 characters that were sent. The second round must compare the
        // text in its cut form, or 5000 against 4096 would count as a change in every round.
        EXPECT_EQ(writer.HasChanged(), round == 0);
        senderState = nextSender;

        NetKitBitStream in = Received(wire);
        std::vector<uint8_t> nextReceiver;
        NetworkBitStream reader(in, nextReceiver, receiverState.data(), receiverState.size(), true);
        reader.SerializeString(received);
        receiverState = nextReceiver;
        if (round == 1)
        {
            EXPECT_EQ(wire.GetNumberOfBitsUsed(), 1u);
        }
    }
    EXPECT_EQ(received, longText.substr(0, 4096));
    EXPECT_EQ(senderState, receiverState);
}

TEST(NetworkBitStreamTest, ReadsPastTheEndClearTheOkFlagButStringsDoNot)
{
    struct Case
    {
        const char* name;
        void (*read)(NetworkBitStream&);
        bool ok;
    };
    // Each read starts on an empty stream. The string case also checks that the old text is
    // cleared, since its OK flag gives no sign that nothing was there.
    const Case cases[] = {
        { "int", [](NetworkBitStream& s) { int32_t v; s.SerializeInt(v); }, false },
        { "float", [](NetworkBitStream& s) { float v; s.SerializeFloat(v); }, false },
        { "bool", [](NetworkBitStream& s) { bool v; s.SerializeBool(v); }, false },
        { "view ID", [](NetworkBitStream& s) { NetworkViewID v; s.SerializeViewID(v); }, false },
        { "bytes", [](NetworkBitStream& s) { uint8_t v[2]; s.SerializeBytes(v, 2); }, false },
        { "string", [](NetworkBitStream& s) { std::string v = "old"; s.SerializeString(v); EXPECT_EQ(v, ""); }, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NetKitBitStream empty;
        NetworkBitStream reader(empty, true);
        c.read(reader);
        EXPECT_EQ(reader.IsOk(), c.ok);
    }
}

TEST(NetworkBitStreamTest, AViewIDWithoutAnEncodingFailsTheWrite)
{
    NetKitBitStream wire;
    NetworkBitStream writer(wire, false);
    // 2^29 is past what the encoding of an allocated ID can hold, and the only sign of it is the
    // writer's OK flag.
    NetworkViewID id = NetworkViewID::Allocated(1u << 29);
    writer.SerializeViewID(id);
    EXPECT_FALSE(writer.IsOk());
}

TEST(NetworkBitStreamTest, MismatchedModesMisread)
{
    NetKitBitStream wire;
    NetworkBitStream writer(wire, false);
    int32_t sent = 0x40000000; // a 0 bit then the rest: a delta reader sees "unchanged"
    writer.SerializeInt(sent);
    NetKitBitStream in = Received(wire);
    std::vector<uint8_t> next;
    // The delta reader takes the leading 0 bit as its answer and looks in an empty previous state,
    // so the mismatch goes by without the sent value being read.
    NetworkBitStream reader(in, next, nullptr, 0, true);
    int32_t got = 5;
    reader.SerializeInt(got);
    EXPECT_NE(got, sent);
}
