// The kit's lightweight-database client against our master server on
// 127.0.0.1, and the table encoding it relies on.
#include "Platform/netkit/NetKitDatabase.h"
#include "Platform/netkit/NetKitPeer.h"
#include "Platform/netkit/NetKitTime.h"
#include "Platform/netkit/NetKitNatPunchthrough.h"
#include "Platform/netkit/NetKitNatTypeDetection.h"
#include "tools/orrex-netservices/ConnectionTester.h"
#include "tools/orrex-netservices/Facilitator.h"
#include "tools/orrex-netservices/MasterServer.h"
#include "tools/orrex-netservices/ProxyServer.h"
#include "Support/ChallengeBlindPeer.h"
#include "Support/FakeLinks.h"
#include "tools/net-flood/ConnectionFlood.h"
#include "tools/net-flood/GreetingProbe.h"

#include <arpa/inet.h>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// Keeps a peer on the loopback interface. It is a function so that it can initialise members in
// place.
NetKitPeerSettings Loopback()
{
    NetKitPeerSettings settings;
    settings.bindLoopbackOnly = true;
    return settings;
}

// Polls the services until peer hands over a packet with the identifier
// (others are dropped), within timeoutMS.
bool WaitOn(NetKitPeer& peer, uint8_t id, NetKitPacket& out, std::initializer_list<NetService*> services,
    uint32_t timeoutMS = 3000)
{
    // The loop ends on a match or at this deadline. out also receives the packets that are dropped
    // on the way, so its content counts only when the result is true.
    uint64_t end = NetKitGetTimeMS() + timeoutMS;
    while (NetKitGetTimeMS() < end)
    {
        for (NetService* service : services)
        {
            // Next passes m_Master.get(), which is null as long as no server has been made.
            if (service)
                service->Poll();
        }
        // Empties the queue, but returns at the first match and leaves later packets for the next
        // call. Packets dropped here are gone, so a test has to wait for its packets in the order
        // they arrive.
        while (peer.Receive(out))
        {
            if (!out.data.empty() && out.data[0] == id)
                return true;
        }
        usleep(1000);
    }
    return false;
}

// One master server and one host linked to it. Both run on the test's own thread: the server is
// polled while the host waits in Next, so a request gets its answer during that wait.
class NetServicesTest : public testing::Test
{
protected:
    // Separate from SetUp so that a test can choose the server's settings first. The ASSERT macros
    // return from the enclosing function, which is why this one returns void.
    void Begin(const MasterServerSettings& settings = MasterServerSettings())
    {
        m_Master.reset(new MasterServer(settings));
        // Port 0 lets the system pick a free port, which GetPort then reports.
        ASSERT_TRUE(m_Master->Start(0));
        ASSERT_TRUE(m_Host.Startup(2, 0));
        ASSERT_TRUE(m_Host.Connect("127.0.0.1", m_Master->GetPort(), "", 4, 250));
        NetKitPacket accepted;
        ASSERT_TRUE(Next(kNetKitConnectionRequestAccepted, accepted));
        // The address the acceptance came from is the one the database requests are sent to from
        // here on.
        m_Server = accepted.sender;
        m_Client.Attach(&m_Host);
    }

    void TearDown() override
    {
        // The host leaves before the server stops. m_Master is still null if a test ended before
        // making one.
        m_Host.Shutdown(0);
        if (m_Master)
            m_Master->Stop();
    }

    // The host's next packet with this identifier, within 3 s.
    bool Next(uint8_t id, NetKitPacket& out) { return WaitOn(m_Host, id, out, { m_Master.get() }); }

    // A row without an identifier, so sending it registers a new one. Its last cell names a column
    // the server does not have, to show that such a cell does not get in the way of the others.
    NetKitUpdateRowRequest HostRow(const std::string& name) const
    {
        NetKitUpdateRowRequest request;
        request.table = "game";
        // The 8 characters of the address are followed by zeros, and the cell takes the first 16
        // bytes: 8 characters and 8 zeros.
        const char addresses[32] = "10.1.2.3";
        request.cells = { { "NAT", NetKitCell::Number(1) }, { "Game name", NetKitCell::Text(name) },
            { "IP address", NetKitCell::Binary(addresses, 16) }, { "Port", NetKitCell::Number(7777) },
            { "Comment", NetKitCell::Text("hi") }, { "Unknown column", NetKitCell::Text("dropped") } };
        return request;
    }

    // One full round trip: send the query, poll the server until the table comes back, then decode
    // it. It uses EXPECT because ASSERT cannot be used in a function that returns a value.
    NetKitDatabaseTable Query(const std::string& table, const std::string& password = std::string())
    {
        NetKitQueryRequest query;
        query.table = table;
        query.password = password;
        EXPECT_TRUE(m_Client.QueryTable(query, m_Server, false));
        NetKitPacket reply;
        NetKitDatabaseTable result;
        EXPECT_TRUE(Next(kNetKitDatabaseQueryReply, reply));
        NetKitBitStream in(reply.data.data(), reply.data.size());
        // The packet's first byte is its identifier, and ReadDatabaseTable starts after it.
        in.IgnoreBits(8);
        EXPECT_TRUE(ReadDatabaseTable(in, result));
        return result;
    }

    std::unique_ptr<MasterServer> m_Master;
    NetKitPeer m_Host { Loopback() };
    NetKitAddress m_Server;
    // Attached to m_Host by address and declared after it, so it is destroyed first.
    LightweightDatabaseClient m_Client;
};
} // namespace

TEST_F(NetServicesTest, RowsAreRegisteredQueriedWithTheServersCellsAndRemovedByTheirOwner)
{
    Begin();
    ASSERT_TRUE(m_Client.UpdateRow(HostRow("Probe"), m_Server, false));
    NetKitPacket identifier;
    // The server answers a registration with message 200, whose payload is the 32-bit identifier
    // it gave the row. Later updates and removals name the row by it.
    ASSERT_TRUE(Next(200, identifier));
    NetKitBitStream in(identifier.data.data(), identifier.data.size());
    in.IgnoreBits(8);
    uint32_t id = 0;
    ASSERT_TRUE(in.ReadUInt32(id));

    NetKitDatabaseTable table = Query("game");
    // The column set is the server's own: 13 columns, although the host sent six cells and one of
    // those was for an unknown column.
    ASSERT_EQ(table.columns.size(), 13u);
    EXPECT_EQ(table.columns[4].name, "NAT");
    EXPECT_EQ(table.columns[11].name, "Comment");
    ASSERT_EQ(table.rows.size(), 1u);
    const std::vector<NetKitCell>& cells = table.rows[0].cells;
    EXPECT_EQ(cells[0], NetKitCell::Number(id));
    // Cells 1, 2 and 12 were not in the request. The server fills them from the link: the sender's
    // address, port and GUID.
    EXPECT_EQ(cells[1], NetKitCell::Text("127.0.0.1"));
    EXPECT_EQ(cells[2], NetKitCell::Number(m_Host.GetInternalAddress().port));
    EXPECT_FALSE(cells[3].isEmpty);
    EXPECT_EQ(cells[5], NetKitCell::Text("Probe"));
    // The host sent nothing for this column, so it comes back empty.
    EXPECT_TRUE(cells[6].isEmpty);
    EXPECT_EQ(cells[9].binary.size(), 16u);
    // The port the host put in its row, as opposed to cell 2, which holds the port it is linked
    // from.
    EXPECT_EQ(cells[10], NetKitCell::Number(7777));
    EXPECT_EQ(cells[12], NetKitCell::Text(NetKitGUIDToString(m_Host.GetGUID())));

    // An update with the identifier changes the row in place.
    NetKitUpdateRowRequest update = HostRow("Renamed");
    update.hasRowID = true;
    update.rowID = id;
    ASSERT_TRUE(m_Client.UpdateRow(update, m_Server, false));
    table = Query("game");
    // Still one row: an update that carries the identifier does not add a second one.
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0].cells[5], NetKitCell::Text("Renamed"));

    // Another host can neither change nor remove it.
    NetKitPeer other(Loopback());
    ASSERT_TRUE(other.Startup(1, 0));
    ASSERT_TRUE(other.Connect("127.0.0.1", m_Master->GetPort(), "", 4, 250));
    LightweightDatabaseClient otherClient;
    otherClient.Attach(&other);
    uint64_t end = NetKitGetTimeMS() + 3000;
    // This waits for the link state instead of a packet, so the server has to be polled by hand.
    while (!other.IsConnected(m_Server) && NetKitGetTimeMS() < end)
    {
        m_Master->Poll();
        usleep(1000);
    }
    ASSERT_TRUE(other.IsConnected(m_Server));
    // The request keeps its table and row identifier and changes only the cells, so it aims at the
    // host's existing row.
    update.cells = { { "Game name", NetKitCell::Text("Stolen") } };
    // A true result here does not mean that the row changed. The refusal is seen in the next
    // query, where the name is still Renamed.
    ASSERT_TRUE(otherClient.UpdateRow(update, m_Server, false));
    NetKitRemoveRowRequest remove;
    remove.table = "game";
    remove.rowID = id;
    ASSERT_TRUE(otherClient.RemoveRow(remove, m_Server, false));
    table = Query("game");
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0].cells[5], NetKitCell::Text("Renamed"));
    other.Shutdown(0);

    // The same removal request that had no effect from the other host works when the row's owner
    // sends it.
    ASSERT_TRUE(m_Client.RemoveRow(remove, m_Server, false));
    EXPECT_TRUE(Query("game").rows.empty());
}

TEST_F(NetServicesTest, UnknownTablesAndWrongPasswordsAreAnswered)
{
    MasterServerSettings settings;
    settings.password = "secret";
    // Begin connects with an empty password and is still accepted, so this password guards the
    // database requests and not the link.
    Begin(settings);
    NetKitQueryRequest query;
    query.table = "game";
    ASSERT_TRUE(m_Client.QueryTable(query, m_Server, false));
    NetKitPacket reply;
    ASSERT_TRUE(Next(kNetKitDatabaseIncorrectPassword, reply));
    ASSERT_TRUE(m_Client.UpdateRow(HostRow("Probe"), m_Server, false));
    ASSERT_TRUE(Next(kNetKitDatabaseIncorrectPassword, reply));
    // The refused update left no row behind.
    EXPECT_EQ(m_Master->CountRows("game"), 0u);

    // With the right password the request gets as far as the table lookup, and the reply names the
    // table that was not found.
    query.password = "secret";
    query.table = "nothing";
    ASSERT_TRUE(m_Client.QueryTable(query, m_Server, false));
    ASSERT_TRUE(Next(kNetKitDatabaseUnknownTable, reply));
    NetKitBitStream in(reply.data.data(), reply.data.size());
    in.IgnoreBits(8);
    std::string name;
    ASSERT_TRUE(in.ReadString(name));
    EXPECT_EQ(name, "nothing");
}

TEST_F(NetServicesTest, ABannedHostHears22)
{
    MasterServerSettings settings;
    settings.banAll = true;
    // Begin cannot be used here because it asserts that the connection is accepted. TearDown still
    // cleans up what this test starts.
    m_Master.reset(new MasterServer(settings));
    ASSERT_TRUE(m_Master->Start(0));
    ASSERT_TRUE(m_Host.Startup(1, 0));
    ASSERT_TRUE(m_Host.Connect("127.0.0.1", m_Master->GetPort(), "", 4, 250));
    NetKitPacket refused;
    ASSERT_TRUE(Next(kNetKitConnectionBanned, refused));
}

TEST(NetKitDatabase, TablesAndRequestsReadBackAndCountsBeyondTheBytesFail)
{
    NetKitDatabaseTable table;
    table.columns = { { "n", kNetKitCellNumber }, { "t", kNetKitCellText }, { "b", kNetKitCellBinary } };
    NetKitDatabaseRow row;
    row.rowID = 9;
    // One cell of each kind, the middle one empty, so the reader has to keep its place when a cell
    // has no value.
    row.cells = { NetKitCell::Number(2.5), NetKitCell(), NetKitCell::Binary("abc", 3) };
    // The same row twice: the second reads back correctly only if the first was consumed to its
    // exact end. Equal row identifiers are kept as they are.
    table.rows = { row, row };
    NetKitBitStream stream;
    WriteDatabaseTable(stream, table);
    NetKitDatabaseTable read;
    ASSERT_TRUE(ReadDatabaseTable(stream, read));
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[1].rowID, 9u);
    EXPECT_EQ(read.rows[1].cells[0], NetKitCell::Number(2.5));
    EXPECT_TRUE(read.rows[1].cells[1].isEmpty);
    EXPECT_EQ(read.rows[1].cells[2], NetKitCell::Binary("abc", 3));

    // Every cut of the stream fails cleanly.
    for (size_t bytes = 0; bytes + 1 < stream.GetNumberOfBytesUsed(); ++bytes)
    {
        NetKitBitStream cut(stream.GetData(), bytes);
        EXPECT_FALSE(ReadDatabaseTable(cut, read)) << bytes;
    }

    // A malformed table: write puts its bytes straight into a stream. The lambdas capture nothing,
    // so they convert to this plain function pointer.
    struct Case
    {
        const char* name;
        void (*write)(NetKitBitStream& stream);
    };
    const Case cases[] = {
        { "65535 columns", [](NetKitBitStream& s) { s.WriteUInt16(0xFFFF); s.WriteUInt16(0); } },
        { "2^32-1 rows", [](NetKitBitStream& s) { s.WriteUInt16(0); s.WriteUInt32(0xFFFFFFFF); } },
        { "a 2^31 byte binary cell",
            [](NetKitBitStream& s) {
                // The layout in order: column count, the column's name and kind, row count, then
                // for the row its identifier, a bit for the cell, the cell's length and its bytes.
                s.WriteUInt16(1);
                s.WriteString("b");
                s.WriteUInt8(kNetKitCellBinary);
                s.WriteUInt32(1);
                s.WriteUInt32(7);
                s.WriteBit(true);
                // The length claims 2^31 bytes and four follow.
                s.WriteUInt32(0x80000000u);
                s.WriteUInt32(0);
            } },
        { "kind 3",
            [](NetKitBitStream& s) {
                s.WriteUInt16(1);
                s.WriteString("x");
                // The table has no rows, so the column's kind is the only thing left for the
                // reader to refuse.
                s.WriteUInt8(3);
                s.WriteUInt32(0);
            } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NetKitBitStream bad;
        c.write(bad);
        EXPECT_FALSE(ReadDatabaseTable(bad, read));
        // read is the object the good table was decoded into, so a failed read must not leave
        // earlier rows in it.
        EXPECT_TRUE(read.rows.empty());
    }

    NetKitUpdateRowRequest update;
    update.table = "g";
    update.password = "p";
    update.hasRowID = true;
    update.rowID = 5;
    update.cells = { { "a", NetKitCell::Text("x") }, { "b", NetKitCell::Number(-1) } };
    NetKitBitStream request;
    WriteUpdateRowRequest(request, update);
    // The writer puts an identifier byte in front of the request and the reader does not expect
    // it, so it is skipped here.
    request.IgnoreBits(8);
    NetKitUpdateRowRequest readUpdate;
    ASSERT_TRUE(ReadUpdateRowRequest(request, readUpdate));
    EXPECT_EQ(readUpdate.table, "g");
    EXPECT_EQ(readUpdate.password, "p");
    EXPECT_TRUE(readUpdate.hasRowID);
    EXPECT_EQ(readUpdate.rowID, 5u);
    ASSERT_EQ(readUpdate.cells.size(), 2u);
    EXPECT_EQ(readUpdate.cells[1].cell, NetKitCell::Number(-1));
}

namespace
{
// inet_addr gives the address in network byte order, while the port stays the plain number that
// GetPort returns.
NetKitAddress LoopbackAt(uint16_t port)
{
    NetKitAddress address;
    address.ip = inet_addr("127.0.0.1");
    address.port = port;
    return address;
}

// A peer on 127.0.0.1 that accepts links too.
struct TestPeer
{
    NetKitPeer kit { Loopback() };

    TestPeer()
    {
        kit.Startup(4, 0);
        // Without this the peer could only link outwards. The tests also link a forger straight to
        // a peer, and have the tester connect back to one.
        kit.SetMaximumIncomingConnections(4);
    }
    ~TestPeer() { kit.Shutdown(0); }
    NetKitAddress Address() const { return kit.GetInternalAddress(); }
};

// Nothing with the identifier within 300 ms.
bool NothingOn(NetKitPeer& peer, uint8_t id, std::initializer_list<NetService*> services)
{
    NetKitPacket out;
    // A passing check takes the whole 300 ms, and other packets that arrive meanwhile are dropped.
    return !WaitOn(peer, id, out, services, 300);
}

// Connects and waits until the link is accepted. The services given are the ones that need polling
// for that; the list is empty when the other end is a TestPeer.
bool Link(NetKitPeer& peer, uint16_t port, std::initializer_list<NetService*> services)
{
    NetKitPacket accepted;
    return peer.Connect("127.0.0.1", port, "", 4, 250)
        && WaitOn(peer, kNetKitConnectionRequestAccepted, accepted, services);
}

// Sends to the one peer at this address, reliably and in order, so two messages sent in a row
// arrive in that sequence.
bool SendBytes(NetKitPeer& peer, const NetKitBitStream& stream, const NetKitAddress& to)
{
    return peer.Send(stream, kNetKitHighPriority, kNetKitReliableOrdered, 0, to, false);
}

// The stream's used bytes as a vector, to compare with a received packet's data.
std::vector<uint8_t> Bytes(const NetKitBitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}
} // namespace

TEST(NetServicesPlugins, PunchThroughTellsBothSidesWhereTheOtherIs)
{
    Facilitator facilitator;
    ASSERT_TRUE(facilitator.Start(0));
    NetKitAddress at = LoopbackAt(facilitator.GetPort());
    TestPeer server, client, forger;
    NatPunchthroughClient serverNat, clientNat;
    server.kit.AttachPlugin(&serverNat);
    client.kit.AttachPlugin(&clientNat);
    // The server side names its facilitator beforehand. The client side names it in each OpenNAT
    // call.
    serverNat.AddFacilitator(at);
    ASSERT_TRUE(Link(server.kit, at.port, { &facilitator }));
    ASSERT_TRUE(Link(client.kit, at.port, { &facilitator }));

    ASSERT_TRUE(clientNat.OpenNAT(client.kit, server.kit.GetGUID(), at));
    NetKitPacket asked, accepted;
    ASSERT_TRUE(WaitOn(client.kit, kNetKitNatPunchthroughSucceeded, asked, { &facilitator }));
    // The second byte tells the two sides apart: 1 for the peer that asked, 0 for the one that was
    // asked for.
    EXPECT_EQ(asked.data[1], 1);
    // The packet's sender is the other peer and not the facilitator, so the receiver learns the
    // address it has to connect to.
    EXPECT_EQ(asked.sender, server.Address());
    EXPECT_EQ(asked.senderGUID, server.kit.GetGUID());
    ASSERT_TRUE(WaitOn(server.kit, kNetKitNatPunchthroughSucceeded, accepted, { &facilitator }));
    EXPECT_EQ(accepted.data[1], 0);
    EXPECT_EQ(accepted.sender, client.Address());

    // An unknown target: 69 with its GUID.
    ASSERT_TRUE(clientNat.OpenNAT(client.kit, 12345, at));
    NetKitPacket missing;
    ASSERT_TRUE(WaitOn(client.kit, kNetKitNatTargetNotConnected, missing, { &facilitator }));
    NetKitBitStream in(missing.data.data(), missing.data.size());
    in.IgnoreBits(8);
    uint64_t guid = 0;
    ASSERT_TRUE(in.ReadGUID(guid));
    EXPECT_EQ(guid, 12345u);

    // A peer that is not the facilitator cannot forge the protocol's messages.
    ASSERT_TRUE(Link(forger.kit, client.Address().port, {}));
    // Two forgeries over a direct link: a finished punch-through, and an order to connect to the
    // forger's own address.
    NetKitBitStream forged74, forged70;
    forged74.WriteUInt8(kNetKitNatPunchthroughSucceeded);
    forged74.WriteUInt8(1);
    forged70.WriteUInt8(kNetKitNatConnectAt);
    forged70.WriteBit(true);
    forged70.WriteGUID(1);
    forged70.WriteAddress(forger.Address());
    ASSERT_TRUE(SendBytes(forger.kit, forged74, client.Address()));
    ASSERT_TRUE(SendBytes(forger.kit, forged70, client.Address()));
    // This wait also takes in the second forgery, so both have been counted by the time the next
    // line looks.
    EXPECT_TRUE(NothingOn(client.kit, kNetKitNatPunchthroughSucceeded, {}));
    EXPECT_EQ(clientNat.GetDroppedCount(), 2);
    facilitator.Stop();
}

TEST(NetServicesPlugins, TheFacilitatorsFailureSwitches)
{
    for (bool targetLost : { false, true })
    {
        SCOPED_TRACE(targetLost ? "target lost" : "punch failure");
        FacilitatorSettings settings;
        // Exactly one of the two switches is on in each pass.
        settings.punchFailure = !targetLost;
        settings.targetLost = targetLost;
        Facilitator facilitator(settings);
        ASSERT_TRUE(facilitator.Start(0));
        NetKitAddress at = LoopbackAt(facilitator.GetPort());
        TestPeer server, client;
        NatPunchthroughClient serverNat, clientNat;
        server.kit.AttachPlugin(&serverNat);
        client.kit.AttachPlugin(&clientNat);
        serverNat.AddFacilitator(at);
        ASSERT_TRUE(Link(server.kit, at.port, { &facilitator }));
        ASSERT_TRUE(Link(client.kit, at.port, { &facilitator }));
        ASSERT_TRUE(clientNat.OpenNAT(client.kit, server.kit.GetGUID(), at));
        NetKitPacket packet;
        if (targetLost)
        {
            ASSERT_TRUE(WaitOn(client.kit, kNetKitNatTargetConnectionLost, packet, { &facilitator }));
            NetKitBitStream in(packet.data.data(), packet.data.size());
            in.IgnoreBits(8);
            uint64_t guid = 0;
            ASSERT_TRUE(in.ReadGUID(guid));
            // The message names the lost target, so a client with several attempts open can tell
            // which one ended.
            EXPECT_EQ(guid, server.kit.GetGUID());
        }
        else
        {
            ASSERT_TRUE(WaitOn(client.kit, kNetKitNatPunchthroughFailed, packet, { &facilitator }));
            // The top bit marks the side that asked. It is clear in the server's copy below, and
            // the mask leaves the other bits unchecked.
            EXPECT_EQ(packet.data[1] & 0x80, 0x80);
            ASSERT_TRUE(WaitOn(server.kit, kNetKitNatPunchthroughFailed, packet, { &facilitator }));
            EXPECT_EQ(packet.data[1] & 0x80, 0);
        }
        facilitator.Stop();
    }
}

TEST(NetServicesPlugins, TheTesterTellsItsNatTypeAndConnectsBack)
{
    ConnectionTesterSettings settings;
    // An arbitrary choice for the test: the same value must come back as the second byte of the
    // result.
    settings.natType = 3;
    ConnectionTester tester(settings);
    ASSERT_TRUE(tester.Start(0));
    NetKitAddress at = LoopbackAt(tester.GetPort());
    TestPeer peer, forger;
    NatTypeDetectionClient detection;
    peer.kit.AttachPlugin(&detection);
    ASSERT_TRUE(Link(peer.kit, at.port, { &tester }));

    // A 108 from anyone but the asked tester is dropped.
    ASSERT_TRUE(Link(forger.kit, peer.Address().port, {}));
    // The forgery is sent before any detection was asked for, so there is no tester it could
    // belong to.
    NetKitBitStream forged;
    forged.WriteUInt8(kNetKitNatTypeDetectionResult);
    forged.WriteUInt8(0);
    ASSERT_TRUE(SendBytes(forger.kit, forged, peer.Address()));
    EXPECT_TRUE(NothingOn(peer.kit, kNetKitNatTypeDetectionResult, {}));
    EXPECT_EQ(detection.GetDroppedCount(), 1);

    ASSERT_TRUE(detection.DetectNATType(peer.kit, at));
    NetKitPacket result;
    ASSERT_TRUE(WaitOn(peer.kit, kNetKitNatTypeDetectionResult, result, { &tester }));
    ASSERT_EQ(result.data.size(), 2u);
    EXPECT_EQ(result.data[1], 3);

    // The tester links from its listening socket to the port named, here
    // another peer's (as a player's main peer beside its tester peer).
    TestPeer main;
    NetKitBitStream request;
    request.WriteUInt8(253);
    // The port is sent as a 32-bit value, although a port needs only 16 bits.
    request.WriteUInt32(main.Address().port);
    ASSERT_TRUE(SendBytes(peer.kit, request, at));
    NetKitPacket incoming;
    // The link arrives at the peer whose port was named, while the request came from another one.
    ASSERT_TRUE(WaitOn(main.kit, kNetKitNewIncomingConnection, incoming, { &tester }));
    // Equal to the tester's own address and port, which shows that it did not open a second socket
    // for this.
    EXPECT_EQ(incoming.sender, at);
    tester.Stop();

    ConnectionTesterSettings refusing;
    // With this switch on, the tester does not connect and the asking peer gets message 254 in its
    // place.
    refusing.noConnectBack = true;
    ConnectionTester silent(refusing);
    ASSERT_TRUE(silent.Start(0));
    TestPeer other;
    ASSERT_TRUE(Link(other.kit, silent.GetPort(), { &silent }));
    request.Reset();
    request.WriteUInt8(253);
    request.WriteUInt32(other.Address().port);
    ASSERT_TRUE(SendBytes(other.kit, request, LoopbackAt(silent.GetPort())));
    ASSERT_TRUE(WaitOn(other.kit, 254, incoming, { &silent }));
    silent.Stop();
}

TEST(NetServicesPlugins, TheProxyRelaysBetweenAServerAndItsClientsOnly)
{
    ProxyServer proxy;
    ASSERT_TRUE(proxy.Start(0));
    NetKitAddress at = LoopbackAt(proxy.GetPort());
    TestPeer server, client, otherServer;
    ASSERT_TRUE(Link(server.kit, at.port, { &proxy }));
    ASSERT_TRUE(Link(client.kit, at.port, { &proxy }));
    ASSERT_TRUE(Link(otherServer.kit, at.port, { &proxy }));

    // Message 136 with version 1 asks the proxy to relay for the sender. The same stream is sent
    // by both servers here and again to the second proxy below.
    NetKitBitStream relay;
    relay.WriteUInt8(136);
    relay.WriteUInt32(1);
    ASSERT_TRUE(SendBytes(server.kit, relay, at));
    ASSERT_TRUE(SendBytes(otherServer.kit, relay, at));
    NetKitPacket answer;
    ASSERT_TRUE(WaitOn(server.kit, 136, answer, { &proxy }));
    NetKitBitStream in(answer.data.data(), answer.data.size());
    in.IgnoreBits(8);
    uint32_t version = 0;
    uint16_t port = 0;
    // The answer repeats the identifier, then gives the version and the port for clients to use,
    // which here is the proxy's own.
    ASSERT_TRUE(in.ReadUInt32(version) && in.ReadUInt16(port));
    EXPECT_EQ(version, 1u);
    EXPECT_EQ(port, at.port);

    // A client's request to join: version, the address of the server it wants, a bit for a
    // password, a second bit and a 32-bit value. The server sees that last value again in what it
    // is handed.
    NetKitBitStream join;
    join.WriteUInt8(132);
    join.WriteUInt32(1);
    join.WriteAddress(server.Address());
    join.WriteBit(false);
    join.WriteBit(false);
    join.WriteUInt32(1);
    ASSERT_TRUE(SendBytes(client.kit, join, at));
    NetKitPacket relayed;
    ASSERT_TRUE(WaitOn(server.kit, 135, relayed, { &proxy }));
    // What the server receives starts with 135 and the client's address, so that one link can
    // carry several clients. The client's message follows.
    NetKitBitStream expected;
    expected.WriteUInt8(135);
    expected.WriteAddress(client.Address());
    expected.WriteUInt8(131);
    expected.WriteUInt32(1);
    EXPECT_EQ(relayed.data, Bytes(expected));

    // The opposite direction: 134, the client to reach, then the message. The proxy removes the
    // first two, and the client gets just 127 and 42, as if the server had sent them directly.
    NetKitBitStream toClient;
    toClient.WriteUInt8(134);
    toClient.WriteAddress(client.Address());
    toClient.WriteUInt8(127);
    toClient.WriteUInt8(42);
    ASSERT_TRUE(SendBytes(server.kit, toClient, at));
    NetKitPacket unwrapped;
    ASSERT_TRUE(WaitOn(client.kit, 127, unwrapped, { &proxy }));
    EXPECT_EQ(unwrapped.data, (std::vector<uint8_t> { 127, 42 }));
    // Another relayed server cannot reach this server's client.
    ASSERT_TRUE(SendBytes(otherServer.kit, toClient, at));
    // The bytes are the same as before and only the sender differs, so the proxy has to check
    // which server the client joined.
    EXPECT_TRUE(NothingOn(client.kit, 127, { &proxy }));

    // The client's wrapper, 133, needs no address because the client has already joined one
    // server.
    NetKitBitStream fromClient;
    fromClient.WriteUInt8(133);
    fromClient.WriteUInt8(128);
    fromClient.WriteUInt8(9);
    ASSERT_TRUE(SendBytes(client.kit, fromClient, at));
    ASSERT_TRUE(WaitOn(server.kit, 135, relayed, { &proxy }));
    // The first 7 bytes are the identifier and the client's address: 1 for the identifier, 4 for
    // the IP and 2 for the port.
    EXPECT_EQ(std::vector<uint8_t>(relayed.data.begin() + 7, relayed.data.end()), (std::vector<uint8_t> { 128, 9 }));

    client.kit.Shutdown(100);
    ASSERT_TRUE(WaitOn(server.kit, 135, relayed, { &proxy }));
    // When a client leaves, the server hears the usual disconnection message inside the same
    // wrapper, so a relayed client ends like a directly linked one.
    EXPECT_EQ(std::vector<uint8_t>(relayed.data.begin() + 7, relayed.data.end()),
        std::vector<uint8_t> { kNetKitDisconnectionNotification });
    proxy.Stop();

    ProxyServerSettings settings;
    settings.noRelayPort = true;
    ProxyServer portless(settings);
    ASSERT_TRUE(portless.Start(0));
    TestPeer lonely;
    ASSERT_TRUE(Link(lonely.kit, portless.GetPort(), { &portless }));
    ASSERT_TRUE(SendBytes(lonely.kit, relay, LoopbackAt(portless.GetPort())));
    ASSERT_TRUE(WaitOn(lonely.kit, 136, answer, { &portless }));
    NetKitBitStream zero(answer.data.data(), answer.data.size());
    // Skips 40 bits: 8 for the identifier and 32 for the version. Port 0 tells the server that it
    // got no relay port.
    zero.IgnoreBits(40);
    ASSERT_TRUE(zero.ReadUInt16(port));
    EXPECT_EQ(port, 0);
    portless.Stop();
}

TEST(NetServicesPlugins, TheProxyJoinsAClientToAServerWithAPasswordOnlyWithIt)
{
    ProxyServer proxy;
    ASSERT_TRUE(proxy.Start(0));
    NetKitAddress at = LoopbackAt(proxy.GetPort());
    TestPeer server;
    ASSERT_TRUE(Link(server.kit, at.port, { &proxy }));
    NetKitBitStream relay;
    relay.WriteUInt8(136);
    relay.WriteUInt32(1);
    // A set bit, a length and the bytes add a password to the relay request. The test above leaves
    // all three out and is still answered, so they are optional.
    relay.WriteBit(true);
    relay.WriteUInt32(4);
    relay.WriteBytes("door", 4);
    ASSERT_TRUE(SendBytes(server.kit, relay, at));
    NetKitPacket answer;
    ASSERT_TRUE(WaitOn(server.kit, 136, answer, { &proxy }));

    struct Case
    {
        const char* name;
        bool hasPassword;
        std::string password;
        bool joins;
    };
    // "doo" is the start of the right password and the empty one has length 0, so a comparison
    // that used only the shorter length would let both in.
    const Case cases[] = {
        { "no password", false, "", false },
        { "a wrong one", true, "doo", false },
        { "an empty one", true, "", false },
        { "the server's", true, "door", true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new client in each pass, so a refusal cannot affect the next attempt.
        TestPeer client;
        ASSERT_TRUE(Link(client.kit, at.port, { &proxy }));
        NetKitBitStream join;
        join.WriteUInt8(132);
        join.WriteUInt32(1);
        join.WriteAddress(server.Address());
        join.WriteBit(c.hasPassword);
        // The length is written only after a set bit. "No password" and "an empty one" are
        // therefore different requests, and both are refused.
        if (c.hasPassword)
        {
            join.WriteUInt32(uint32_t(c.password.size()));
            join.WriteBytes(c.password.data(), c.password.size());
        }
        join.WriteBit(false);
        join.WriteUInt32(1);
        ASSERT_TRUE(SendBytes(client.kit, join, at));
        NetKitPacket relayed;
        if (c.joins)
        {
            ASSERT_TRUE(WaitOn(server.kit, 135, relayed, { &proxy }));
            // Byte 7 is the first one after the wrapper, and 131 is the join message from the test
            // above.
            EXPECT_EQ(relayed.data[7], 131);
            continue;
        }
        NetKitPacket refusal;
        ASSERT_TRUE(WaitOn(client.kit, kNetKitInvalidPassword, refusal, { &proxy }));
        EXPECT_EQ(refusal.data, std::vector<uint8_t> { kNetKitInvalidPassword });
        // The refusal is between the proxy and the client; the server is told nothing about the
        // attempt.
        EXPECT_TRUE(NothingOn(server.kit, 135, { &proxy }));
        // Not joined: what it sends for the server goes nowhere.
        NetKitBitStream fromClient;
        fromClient.WriteUInt8(133);
        fromClient.WriteUInt8(128);
        ASSERT_TRUE(SendBytes(client.kit, fromClient, at));
        EXPECT_TRUE(NothingOn(server.kit, 135, { &proxy }));
    }
    proxy.Stop();
}

TEST(NetServicesPlugins, EveryRoleKeepsItsSlotsFromLinksThatNeverSayHello)
{
    // Held by their common base, so one loop puts the four roles through the same checks.
    std::unique_ptr<NetService> services[] = {
        std::unique_ptr<NetService>(new MasterServer()),
        std::unique_ptr<NetService>(new Facilitator()),
        std::unique_ptr<NetService>(new ProxyServer()),
        std::unique_ptr<NetService>(new ConnectionTester()),
    };
    for (std::unique_ptr<NetService>& service : services)
    {
        ASSERT_TRUE(service->Start(0));
        // More than the 64 + 4 slots a role has, redialling when dropped;
        // past 12 pending the loaded role challenges them, and they cannot
        // echo.
        FakeLinks fakes(70, service->GetPort());
        ASSERT_EQ(fakes.Made(), 70);
        uint64_t end = NetKitGetTimeMS() + 3000;
        // Polls until 10 of the fake links have been accepted, which shows that the role is taking
        // them before the real client tries.
        while (fakes.Accepts() < 10 && NetKitGetTimeMS() < end)
        {
            service->Poll();
            usleep(1000);
        }
        TestPeer client;
        EXPECT_TRUE(Link(client.kit, service->GetPort(), { service.get() }));
        service->Stop();
    }
}

// After a burst from the client's own address (200 connection requests that
// never answer, or 50 links that never say hello), every role greets a
// client that answers within 2 s.
TEST(NetServicesPlugins, EveryRoleGreetsAClientAtOnceAfterABurstFromItsAddress)
{
    std::unique_ptr<NetService> services[] = {
        std::unique_ptr<NetService>(new MasterServer()),
        std::unique_ptr<NetService>(new Facilitator()),
        std::unique_ptr<NetService>(new ProxyServer()),
        std::unique_ptr<NetService>(new ConnectionTester()),
    };
    for (std::unique_ptr<NetService>& service : services)
    {
        // Each role is started and stopped twice on the same object, so Stop has to leave it fit
        // for another Start.
        for (const bool silentLinks : { false, true })
        {
            SCOPED_TRACE(silentLinks ? "50 links that never say hello" : "200 requests that never answer");
            ASSERT_TRUE(service->Start(0));
            // One of the two helpers is given a count of 0 in each pass, so only the other one
            // makes a burst.
            UnansweredAttempts attempts(silentLinks ? 0 : 200, service->GetPort());
            FakeLinks silent(silentLinks ? 50 : 0, service->GetPort(), false, "127.0.0.1");
            uint64_t end = NetKitGetTimeMS() + 3000;
            // Past 12 pending a loaded role challenges the rest.
            while (silentLinks && silent.Accepts() < 10 && NetKitGetTimeMS() < end)
            {
                service->Poll();
                usleep(1000);
            }
            TestPeer client;
            // Taken before Connect, so the 2 s limit covers the whole time until the greeting.
            const uint64_t start = NetKitGetTimeMS();
            NetKitPacket accepted;
            ASSERT_TRUE(client.kit.Connect("127.0.0.1", service->GetPort(), "", 12, 500));
            EXPECT_TRUE(WaitOn(client.kit, kNetKitConnectionRequestAccepted, accepted, { service.get() }, 2000));
            EXPECT_LT(NetKitGetTimeMS() - start, 2000u);
            service->Stop();
        }
    }
}

// A flood of requests that never answer, from 127.0.0.2 to 127.0.0.101:
// every role, loaded, answers new requests with a challenge, greets a
// client of the kit (which echoes) within 2 s, and keeps out a kit that
// never sees the challenge, which it took before the flood.
TEST(NetServicesPlugins, EveryRoleGreetsAClientDuringAFloodFromAHundredAddresses)
{
    std::unique_ptr<NetService> services[] = {
        std::unique_ptr<NetService>(new MasterServer()),
        std::unique_ptr<NetService>(new Facilitator()),
        std::unique_ptr<NetService>(new ProxyServer()),
        std::unique_ptr<NetService>(new ConnectionTester()),
    };
    // In the same order as services, since one index is used for both.
    const char* names[] = { "master", "facilitator", "proxy", "tester" };
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(names[i]);
        NetService& service = *services[i];
        ASSERT_TRUE(service.Start(0));
        // Each one supplies the settings of a peer that never sees a challenge and counts the
        // challenges meant for it. They are declared before the peers and so outlive them.
        ChallengeBlindness before, during;
        NetKitPeer early(before.Settings()), late(during.Settings());
        ASSERT_TRUE(early.Startup(2, 0) && late.Startup(2, 0));
        // The control: the same kind of peer is accepted, without a challenge, while the role is
        // idle. Its failure during the flood can then be put down to the challenge.
        EXPECT_TRUE(Link(early, service.GetPort(), { &service }));
        EXPECT_EQ(before.Challenges(), 0);

        ConnectionFloodSettings settings;
        settings.port = service.GetPort();
        // 3000 requests a second for one second is 3000 in all. The check for 2000 at the end
        // leaves room for a slow machine.
        settings.rate = 3000;
        settings.durationMS = 1000;
        ConnectionFlood flood(settings);
        ASSERT_TRUE(flood.Start());
        // Gives the flood 200 ms to load the role before a client tries.
        uint64_t end = NetKitGetTimeMS() + 200;
        while (NetKitGetTimeMS() < end)
        {
            service.Poll();
            usleep(1000);
        }
        GreetingProbe probe(service.GetPort(), false, 2000);
        ASSERT_TRUE(probe.Start());
        // Poll returns true once the probe has finished, whether or not it succeeded; IsGreeted
        // tells which.
        while (!probe.Poll())
        {
            service.Poll();
            usleep(1000);
        }
        EXPECT_TRUE(probe.IsGreeted()) << probe.Failure();
        EXPECT_LT(probe.GreetingMS(), 2000u);
        ASSERT_TRUE(late.Connect("127.0.0.1", service.GetPort(), "", 12, 500));
        NetKitPacket accepted;
        // Kept to 400 ms so that it ends while the flood still runs: with the 200 ms lead that
        // makes 600 of the 1000 ms, which leaves up to 400 ms for the probe.
        EXPECT_FALSE(WaitOn(late, kNetKitConnectionRequestAccepted, accepted, { &service }, 400));
        // At least one challenge was sent to this peer, so it was kept out by the challenge and
        // not by silence.
        EXPECT_GE(during.Challenges(), 1);
        // The flood has to be over before its count is final.
        flood.Wait();
        EXPECT_GE(flood.Sent(), 2000u);
        early.Shutdown(0);
        late.Shutdown(0);
        service.Stop();
    }
}
