/*
 * Checks how a network view ID is written to and read from a bit stream, and how allocated IDs are
 * handed out in batches. The ID tests write an ID, compare its length and leading bits, and read
 * it back into a different ID. The allocator tests use batches of 50 and a minimum stock of 100,
 * so batch n holds the numbers n * 50 to n * 50 + 49. An allocator is reset first, then given
 * batches by assignment or receipt, and only then asked for IDs or owners.
 */
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/ViewIDBatchAllocator.h"

#include "Platform/netkit/NetKitBitStream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Reads through a second stream, so the caller's read offset stays where it was. The results of
// ReadBit are dropped, so count must not exceed the bits written.
std::string LeadingBits(const NetKitBitStream& stream, int count)
{
    NetKitBitStream in(stream.GetData(), stream.GetNumberOfBytesUsed());
    std::string bits;
    for (int i = 0; i < count; ++i)
    {
        bool bit = false;
        in.ReadBit(bit);
        bits += bit ? '1' : '0';
    }
    return bits;
}
}

TEST(NetworkViewIDTest, EachFormHasItsLengthAndLeadingBitsAndReadsBack)
{
    struct Case
    {
        const char* name;
        NetworkViewID id;
        size_t bits;
        const char* leading;
    };
    // The cases sit on the edges of the forms. A short scene ID has 2 leading bits, 10 for the
    // number and 4 for the prefix, 16 in all, so 1024 or prefix 16 needs the long form: 3 + 14 +
    // 15 = 32. Allocated numbers take 2 + 14 = 16 bits or 3 + 29 = 32.
    const Case cases[] = {
        { "short scene 1023/15", NetworkViewID::Scene(1023, 15), 16, "00" },
        { "scene 1024/0", NetworkViewID::Scene(1024, 0), 32, "100" },
        { "scene 5/16", NetworkViewID::Scene(5, 16), 32, "100" },
        { "long scene 16383/32767", NetworkViewID::Scene(16383, 32767), 32, "100" },
        { "allocated 16383", NetworkViewID::Allocated(16383), 16, "01" },
        { "allocated 16384", NetworkViewID::Allocated(16384), 32, "101" },
        { "allocated 2^29 - 1", NetworkViewID::Allocated((1u << 29) - 1), 32, "101" },
        { "unassigned", NetworkViewID::Unassigned(), 16, "01" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NetKitBitStream stream;
        ASSERT_TRUE(c.id.Write(stream));
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), c.bits);
        EXPECT_EQ(LeadingBits(stream, int(strlen(c.leading))), c.leading);
        NetKitBitStream in(stream.GetData(), stream.GetNumberOfBytesUsed());
        // Starts as an ID that is in no case, so a Read that left its target alone would fail the
        // comparison.
        NetworkViewID back = NetworkViewID::Scene(77, 3);
        ASSERT_TRUE(back.Read(in));
        EXPECT_EQ(back, c.id);
        EXPECT_EQ(in.GetReadOffset(), c.bits);
    }
}

TEST(NetworkViewIDTest, IDsPastTheLimitsWriteNothing)
{
    // 1 << 29 needs 30 bits where the form has 29, scene 16384 needs 15 of 14, and prefix 32768
    // needs 16 of 15.
    const NetworkViewID cases[] = {
        NetworkViewID::Allocated(1u << 29),
        NetworkViewID::Scene(16384, 0),
        NetworkViewID::Scene(1, 32768),
        NetworkViewID(0, 1, 2),
    };
    for (const NetworkViewID& id : cases)
    {
        SCOPED_TRACE(id.ToString());
        NetKitBitStream stream;
        EXPECT_FALSE(id.Write(stream));
        // A refused ID leaves no leading bits behind, so the stream is still usable for other
        // data.
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), 0u);
    }
}

TEST(NetworkViewIDTest, WideFormsReadThreeBitsAndShortStreamsFail)
{
    struct Case
    {
        const char* name;
        uint32_t leading; // three bits
        size_t filler;    // bits after them
        bool ok;
        NetworkViewID expected;
    };
    // The names count what is left after the first two bits: 0x6 with 60 filler bits leaves 1 + 60
    // = 61, and 0x5 with 28 leaves 29 where the 32-bit form needs 30. 0x1 with 12 makes 15 bits,
    // one short of the short scene form.
    const Case cases[] = {
        { "1, 1, allocated + 62", 0x7, 62, true, NetworkViewID::Allocated(0) },
        { "1, 1, scene + 62", 0x6, 62, true, NetworkViewID::Scene(0, 0) },
        { "1, 1, scene with 61 bits left", 0x6, 60, false, NetworkViewID() },
        { "1, 0 with 29 bits left", 0x5, 28, false, NetworkViewID() },
        { "fifteen bits", 0x1, 12, false, NetworkViewID() },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NetKitBitStream stream;
        stream.WriteBits(c.leading, 3);
        for (size_t i = 0; i < c.filler; ++i)
            stream.WriteBit(true);
        // A copy bit by bit ends exactly after the filler.
        NetKitBitStream in;
        // Building the stream from bytes would round its length up: 15 bits would become 16, and
        // the short scene ID would then read successfully.
        for (size_t i = 0; i < 3 + c.filler; ++i)
        {
            bool bit = false;
            stream.ReadBit(bit);
            in.WriteBit(bit);
        }
        NetworkViewID id = NetworkViewID::Scene(9, 9);
        EXPECT_EQ(id.Read(in), c.ok);
        // A failed Read resets the ID to the default one and does not keep Scene(9, 9).
        EXPECT_EQ(id, c.expected);
        if (c.ok)
        {
            // The wide forms need their long tail to be present but leave the read offset just
            // after the three leading bits.
            EXPECT_EQ(in.GetReadOffset(), 3u);
        }
    }
}

TEST(NetworkViewIDTest, TextForms)
{
    EXPECT_EQ(NetworkViewID::Scene(12, 3).ToString(), "SceneID: 12 Level Prefix: 3");
    EXPECT_EQ(NetworkViewID::Allocated(77).ToString(), "AllocatedID: 77");
    // The prefix and the kind both count in a comparison, not the number alone.
    EXPECT_NE(NetworkViewID::Scene(1, 0), NetworkViewID::Scene(1, 1));
    EXPECT_NE(NetworkViewID::Scene(1), NetworkViewID::Allocated(1));
}

TEST(ViewIDBatchAllocatorTest, DefaultServerStocksUpToTheMinimum)
{
    ViewIDBatchAllocator allocator;
    allocator.Reset(50, 100, 0, -1);
    allocator.AddServerBatch(allocator.AssignBatch(0));
    // Batch 0 holds 0 to 49, but number 0 is never given out, which leaves 49.
    EXPECT_EQ(allocator.GetAvailableCount(), 49);
    // (100 - 49 - 1) / 50 + 1
    ASSERT_EQ(allocator.BatchesNeeded(), 2);
    // One more batch would give 99, still one short of the minimum; two give 149.
    for (int i = 0; i < 2; ++i)
        allocator.AddServerBatch(allocator.AssignBatch(0));
    EXPECT_EQ(allocator.BatchesNeeded(), 0);
    EXPECT_EQ(allocator.Allocate(), NetworkViewID::Allocated(1));
    EXPECT_EQ(allocator.Allocate(), NetworkViewID::Allocated(2));
    EXPECT_EQ(allocator.Allocate(), NetworkViewID::Allocated(3));
    EXPECT_EQ(allocator.GetAvailableCount(), 146); // 4 to 149

    EXPECT_EQ(allocator.FindOwner(NetworkViewID::Allocated(149)), 0);
    EXPECT_EQ(allocator.FindOwner(NetworkViewID::Allocated(150)), -1);
    EXPECT_EQ(allocator.FindOwner(NetworkViewID::Scene(150)), 0);
}

TEST(ViewIDBatchAllocatorTest, ServerKnowsEveryOwnerAndAClientOnlyItsOwn)
{
    ViewIDBatchAllocator server;
    server.Reset(50, 100, 0, -1);
    server.AssignBatch(0);
    int first = server.AssignBatch(1);
    int second = server.AssignBatch(2);
    EXPECT_EQ(server.FindOwner(NetworkViewID::Allocated(first * 50 + 10)), 1);
    EXPECT_EQ(server.FindOwner(NetworkViewID::Allocated(second * 50)), 2);

    ViewIDBatchAllocator client;
    client.Reset(50, 100, 0, 2);
    client.AddReceivedBatch(second);
    EXPECT_EQ(client.FindOwner(NetworkViewID::Allocated(second * 50 + 49)), 2);
    // A client answers 0 both for another player's batch and for a number in no batch, where the
    // server above answers -1 for an unassigned number.
    EXPECT_EQ(client.FindOwner(NetworkViewID::Allocated(first * 50)), 0);
    EXPECT_EQ(client.FindOwner(NetworkViewID::Allocated(100000)), 0);
}

TEST(ViewIDBatchAllocatorTest, ClientAsksOnlyOnceStockAndRequestsFallBelowTheMinimum)
{
    ViewIDBatchAllocator client;
    client.Reset(50, 100, 0, 1);
    client.AddReceivedBatch(1);
    client.AddReceivedBatch(2);
    // Two batches make exactly 100, and only a stock below the minimum asks for more.
    EXPECT_EQ(client.BatchesNeeded(), 0);
    EXPECT_EQ(client.Allocate(), NetworkViewID::Allocated(50));
    EXPECT_EQ(client.BatchesNeeded(), 1); // 99 left
    // Requested batches count as stock: 99 + 50 = 149, so the same need is not asked for twice.
    client.AddRequestedBatches(1);
    EXPECT_EQ(client.BatchesNeeded(), 0);
    // Uses up 51 to 149. The next call then yields the unassigned ID, which callers must check
    // for.
    for (int i = 0; i < 99; ++i)
        client.Allocate();
    EXPECT_EQ(client.GetAvailableCount(), 0);
    EXPECT_EQ(client.Allocate(), NetworkViewID::Unassigned());
    EXPECT_EQ(client.BatchesNeeded(), 1); // 50 outstanding of 100
}
