// The master-server client against our own master server on 127.0.0.1, in
// process, with "now" on a test clock.
#include "DeliveredArguments.h"
#include "RawPeer.h"

#include "GameObjectTestContext.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessageIDs.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Support/LogCapture.h"
#include "tools/orrex-netservices/MasterServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <ifaddrs.h>
#include <memory>

using namespace GameObjectTestContext;

namespace
{
// Whole seconds for the client's timers, moved by hand, so a test passes an interval by adding to
// this value instead of waiting. SetUp puts it back to 1000 for each test.
int64_t s_Now = 1000;
int64_t TestSeconds()
{
    return s_Now;
}

// RecordMasterLine is a free function with no fixture to reach, so SetUp points this at the
// running test's vector and TearDown clears it. While it is null, lines are dropped.
std::vector<std::string>* s_MasterLines = nullptr;
void RecordMasterLine(const std::string& line)
{
    if (s_MasterLines)
        s_MasterLines->push_back(line);
}

// Takes the place of getifaddrs and reports success with an empty list, so the caller meets a
// machine without addresses and not a failed call.
int NoInterfaces(ifaddrs** list)
{
    *list = nullptr;
    return 0;
}
// NoInterfaces allocates nothing, so its partner has nothing to release.
void FreeNoInterfaces(ifaddrs*) {}

// A reply row as the master server sends it: its cells 0-3, the host's 8,
// and the GUID text.
NetKitDatabaseRow ReplyRow(const std::string& name, const std::vector<uint8_t>& addresses, int port,
    const std::string& guid)
{
    // Thirteen cells whose order and kinds must match ReplyColumns. The constants come back in the
    // parsed host: cell 4 gives useNat 1, cell 6 connectedPlayers 2 and cell 7 playerLimit 9. The
    // name, addresses, port and GUID vary, because they are what makes a row valid or malformed.
    NetKitDatabaseRow row;
    row.cells = { NetKitCell::Number(1), NetKitCell::Text("127.0.0.1"), NetKitCell::Number(4000),
        NetKitCell::Number(0), NetKitCell::Number(1), NetKitCell::Text(name), NetKitCell::Number(2),
        NetKitCell::Number(9), NetKitCell::Number(0),
        NetKitCell::Binary(addresses.data(), addresses.size()), NetKitCell::Number(port), NetKitCell::Text("c"),
        NetKitCell::Text(guid) };
    return row;
}

NetKitDatabaseTable ReplyColumns()
{
    NetKitDatabaseTable table;
    const NetKitCellKind kinds[] = { kNetKitCellNumber, kNetKitCellText, kNetKitCellNumber, kNetKitCellNumber,
        kNetKitCellNumber, kNetKitCellText, kNetKitCellNumber, kNetKitCellNumber, kNetKitCellNumber,
        kNetKitCellBinary, kNetKitCellNumber, kNetKitCellText, kNetKitCellText };
    // Each name is built from the column count before the push, which gives c0 to c12. The kinds
    // follow the cell order of ReplyRow, so a change to one needs the same change in the other.
    for (NetKitCellKind kind : kinds)
        table.columns.push_back({ "c" + std::to_string(table.columns.size()), kind });
    return table;
}

std::vector<uint8_t> AddressEntries(std::initializer_list<const char*> texts, size_t extraBytes = 0)
{
    // The buffer is zero-filled, so a text shorter than its slot ends in a terminator. extraBytes
    // makes the size something other than a whole number of slots: one 16-byte slot and 4 extra
    // bytes give 20.
    std::vector<uint8_t> bytes(texts.size() * kLocalAddressSlotBytes + extraBytes, 0);
    size_t at = 0;
    for (const char* text : texts)
    {
        // Copies the text without its terminator and without a length check, so a caller must pass
        // texts that fit in one slot.
        std::memcpy(&bytes[at], text, std::strlen(text));
        at += kLocalAddressSlotBytes;
    }
    return bytes;
}

// Holds one network manager, one master-server client and as many master servers as a test starts.
// Frame drives them in turn. Tests look at three things: script events through Arguments, master
// server reports through MasterLinesStarting, and the client's own getters.
class MasterServerTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        s_Now = 1000;
        s_MasterLines = &m_MasterLines;
        // Script messages need a listener in the world to be delivered to. Without this object the
        // event checks would have nothing to read.
        ProduceComponent(NewGameObject("Listener"), ClassID::MonoBehaviour, nullptr, nullptr);
        m_Network = static_cast<NetworkManager*>(
            Object::CreateByClassID(ClassID::NetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
        m_Network->Reset();
        m_Network->SetKitSettings(LoopbackKitSettings(500));
        // The test never hands the manager and the client to each other; both are installed in the
        // manager table instead.
        SetManagerInTable(kNetworkManagerIndex, m_Network);
        m_Client = static_cast<MasterServerInterface*>(
            Object::CreateByClassID(ClassID::MasterServerInterface, 0, kMemBaseObject, kCreateObjectDefault));
        m_Client->Reset();
        m_Client->SetKitSettings(LoopbackKitSettings(500));
        // From here on the client's intervals follow s_Now. The timeouts of PumpFor are separate
        // and do not move it.
        m_Client->SetSecondsSource(TestSeconds);
        SetManagerInTable(kMasterServerInterfaceIndex, m_Client);
    }

    void TearDown() override
    {
        // Both entries are cleared before the objects are destroyed, so the table does not hold a
        // pointer to a dead manager.
        SetManagerInTable(kMasterServerInterfaceIndex, nullptr);
        SetManagerInTable(kNetworkManagerIndex, nullptr);
        Object::DestroyLocked(m_Client);
        Object::DestroyLocked(m_Network);
        m_Masters.clear();
        // The interface source is set through a free function and is not part of the fixture, so a
        // test that replaced it would otherwise affect the tests after it.
        SetInterfaceListSource(nullptr, nullptr);
        // Cleared only after the master servers are gone, so a line reported while they are being
        // destroyed still finds a live vector.
        s_MasterLines = nullptr;
        WorldTest::TearDown();
    }

    MasterServer& StartMaster(const MasterServerSettings& given = MasterServerSettings())
    {
        // Works on a copy so that the caller's settings keep their own report function, while the
        // master started here writes to the recorded lines.
        MasterServerSettings settings = given;
        settings.report = RecordMasterLine;
        m_Masters.emplace_back(new MasterServer(settings));
        // Port 0 lets the system pick a free port, so several masters can run in one test; read
        // the real one with GetPort. EXPECT is used because ASSERT cannot return from a function
        // with a result.
        EXPECT_TRUE(m_Masters.back()->Start(0));
        // The reference stays good when a later StartMaster grows the vector, since the vector
        // holds pointers and the masters themselves do not move. It ends in TearDown.
        return *m_Masters.back();
    }

    void PointAt(const MasterServer& master)
    {
        m_Client->SetIPAddress("127.0.0.1");
        m_Client->SetPort(master.GetPort());
    }

    void StartServer(int connections = 8)
    {
        // A failed ASSERT leaves only this helper, and the calling test goes on. With the default
        // of 8 connections a server that is not dedicated advertises a player limit of 9, as it
        // counts itself.
        ASSERT_EQ(m_Network->InitializeServer(connections, 0, false), kConnectionSucceeded);
    }

    void Frame()
    {
        // The masters are polled last, so an answer sent in Poll reaches the client in the next
        // frame at the earliest. A request and its reply therefore need more than one Frame.
        m_Network->NetworkUpdate();
        m_Client->NetworkUpdate();
        for (auto& master : m_Masters)
            master->Poll();
    }

    bool PumpFor(const std::function<bool()>& done, uint32_t timeoutMS = 3000)
    {
        // The timeout runs in real milliseconds and s_Now stands still meanwhile, so pumping
        // longer does not make a client interval pass. The result tells whether done came true in
        // time.
        return PumpUntil([this] { Frame(); }, done, timeoutMS);
    }

    // Frames for a while, for what must not happen.
    void Settle(uint32_t ms = 300)
    {
        // The condition is never met, so the frames run for the full time and the false result is
        // dropped.
        PumpFor([] { return false; }, ms);
    }

    static std::vector<int> Arguments(const char* message) { return DeliveredArguments(message); }

    size_t MasterLinesStarting(const std::string& start) const
    {
        // Lines from every master of the test are counted together and are not cleared in between,
        // so a later check has to include the earlier matches.
        size_t count = 0;
        for (const std::string& line : m_MasterLines)
            count += line.compare(0, start.size(), start) == 0;
        return count;
    }

    bool RegisterAndWait(const std::string& name = "Probe game", const std::string& comment = "hello")
    {
        m_Client->RegisterHost("orrex-test", name, comment);
        // An identifier of -1 means that no row is held. Called while a row is still held, this
        // would return at once with the old one, so tests that register again call UnregisterHost
        // first.
        return PumpFor([this] { return m_Client->GetRowIdentifier() != -1; });
    }

    NetKitPacket FromMaster(const NetKitBitStream& stream) const
    {
        NetKitPacket packet;
        // The sender is the client's present master address, so HandlePacket takes the packet as
        // coming from its master server. Tests use this to hand over bytes that a real master
        // would not send.
        packet.sender = m_Client->GetAddress();
        packet.data.assign(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
        return packet;
    }

    NetKitPacket Reply(const NetKitDatabaseTable& table) const
    {
        NetKitBitStream stream;
        // The message identifier comes first and the table after it, the same start that the
        // garbage packets later use in front of broken bytes.
        stream.WriteUInt8(kNetKitDatabaseQueryReply);
        WriteDatabaseTable(stream, table);
        return FromMaster(stream);
    }

    // Both objects are made in SetUp and destroyed by hand in TearDown, unlike the masters, which
    // their unique_ptr frees.
    NetworkManager* m_Network = nullptr;
    MasterServerInterface* m_Client = nullptr;
    std::vector<std::unique_ptr<MasterServer>> m_Masters;
    std::vector<std::string> m_MasterLines;
};
} // namespace

TEST_F(MasterServerTest, ARegisteredServerIsListedWithItsAddressPortAndGUID)
{
    MasterServer& master = StartMaster();
    StartServer();
    PointAt(master);
    ASSERT_TRUE(RegisterAndWait());
    EXPECT_EQ(Arguments("OnMasterServerEvent"), std::vector<int> { kRegistrationSucceeded });
    EXPECT_EQ(master.CountRows("orrex-test"), 1u);
    EXPECT_TRUE(m_Client->IsRegistered());

    m_Client->QueryHostList("orrex-test");
    ASSERT_TRUE(PumpFor([this] { return !m_Client->PollHostList().empty(); }));
    EXPECT_EQ(Arguments("OnMasterServerEvent"), (std::vector<int> { kRegistrationSucceeded, kHostListReceived }));
    const MasterServerHostData& host = m_Client->PollHostList()[0];
    EXPECT_EQ(host.gameType, "orrex-test");
    EXPECT_EQ(host.gameName, "Probe game");
    EXPECT_EQ(host.comment, "hello");
    EXPECT_EQ(host.port, int(m_Network->GetKitPeer().GetInternalAddress().port));
    // No player has joined, so the 1 is the server itself, and the limit is its 8 connections plus
    // itself, 9.
    EXPECT_EQ(host.connectedPlayers, 1);
    EXPECT_EQ(host.playerLimit, 9);
    EXPECT_FALSE(host.passwordProtected);
    EXPECT_EQ(host.useNat, 0);
    EXPECT_EQ(host.guid, NetKitGUIDToString(m_Network->GetKitPeer().GetGUID()));
    LocalAddressList addresses;
    // The expected list is read from the machine running the test, so the check holds for any
    // number of interfaces, and the order has to match as well.
    int count = ListLocalIPv4Addresses(addresses);
    ASSERT_EQ(host.ip.size(), size_t(count));
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(host.ip[size_t(i)], addresses[i]);

    // An unknown game type answers 79.
    LogCapture log;
    m_Client->QueryHostList("no-such-game");
    ASSERT_TRUE(PumpFor([&log] { return log.Contains("Unkown game type"); }));

    // The client forgets its identifier at once, but the row leaves the master only after some
    // frames, so the first check is immediate and the second one pumps.
    m_Client->UnregisterHost();
    EXPECT_EQ(m_Client->GetRowIdentifier(), -1);
    ASSERT_TRUE(PumpFor([&master] { return master.CountRows("orrex-test") == 0; }));
}

TEST_F(MasterServerTest, RegistrationsTwoSecondsApartAndOnlyFromARunningServerWithNames)
{
    MasterServer& master = StartMaster();
    PointAt(master);
    struct Case
    {
        const char* type;
        const char* name;
        const char* error;
        int event;
    };
    const Case cases[] = {
        { "", "n", "Empty game type given during host registration, aborting", kRegistrationFailedGameType },
        { "t", "", "Empty game name given during host registration, aborting", kRegistrationFailedGameName },
        { "t", "n", "It's not possible to register a host until it is running.", kRegistrationFailedNoServer },
    };
    // These run before StartServer because the third case needs a server that is not running. The
    // first two show that an empty type or name is reported ahead of the missing server.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        // Emptied for each case, so the comparison sees only the event of this call.
        Deliveries().clear();
        LogCapture log;
        m_Client->RegisterHost(c.type, c.name, "");
        EXPECT_EQ(log.CountContaining(c.error), 1u);
        EXPECT_EQ(Arguments("OnMasterServerEvent"), std::vector<int> { c.event });
        EXPECT_FALSE(m_Client->IsRegistrationPending());
    }

    StartServer();
    m_Client->RegisterHost("orrex-test", "Probe game", "");
    // A second call in the same second must not give a second row. The Settle below leaves time
    // for a wrong one to arrive before the lines are counted.
    m_Client->RegisterHost("orrex-test", "Probe game", "");
    ASSERT_TRUE(PumpFor([this] { return m_Client->GetRowIdentifier() != -1; }));
    Settle();
    EXPECT_EQ(MasterLinesStarting("registered row"), 1u);
    // One second later: still within the 2 s.
    s_Now += 1;
    m_Client->RegisterHost("orrex-test", "Probe game", "");
    Settle();
    EXPECT_EQ(MasterLinesStarting("registered row"), 1u);
    // The clock is now at 1003, 3 s after the registration that went out at 1000, so the limit has
    // passed.
    s_Now += 2;
    m_Client->RegisterHost("orrex-test", "Probe game", "");
    ASSERT_TRUE(PumpFor([this] { return MasterLinesStarting("registered row") == 2; }));
    // The master reported two registrations but lists one row, so registering again does not leave
    // a duplicate.
    EXPECT_EQ(master.CountRows("orrex-test"), 1u);
}

TEST_F(MasterServerTest, PlayerCountsCountTheServerUnlessDedicated)
{
    MasterServer& master = StartMaster();
    StartServer(8);
    uint16_t port = m_Network->GetKitPeer().GetInternalAddress().port;
    RawPeer players[3];
    for (RawPeer& player : players)
    {
        ASSERT_TRUE(player.ConnectTo(port));
        ASSERT_TRUE(player.Send(MessageWords(kInitializationRequest, { 1 })));
    }
    // All three players must be in the connection table before registering, since the row's player
    // count is taken from there.
    ASSERT_TRUE(PumpFor([this] { return m_Network->GetConnections().size() == 3; }));
    PointAt(master);

    for (bool dedicated : { true, false })
    {
        SCOPED_TRACE(dedicated ? "dedicated" : "not dedicated");
        m_Client->SetDedicatedServer(dedicated);
        // Moves past the 2 s between registrations, which would otherwise hold back the second
        // round.
        s_Now += 3;
        ASSERT_TRUE(RegisterAndWait());
        const std::vector<NetKitCellUpdate>& cells = m_Client->GetRowCells();
        ASSERT_EQ(cells.size(), 8u);
        EXPECT_EQ(cells[2].columnName, "Connected players");
        // With three players connected, a dedicated server reports 3 of 8 and one that also plays
        // reports 4 of 9.
        EXPECT_EQ(cells[2].cell.number, dedicated ? 3 : 4);
        EXPECT_EQ(cells[3].columnName, "Player limit");
        EXPECT_EQ(cells[3].cell.number, dedicated ? 8 : 9);
        // Sets the identifier back to -1, so the next round's RegisterAndWait waits for a new row.
        m_Client->UnregisterHost();
    }
}

TEST_F(MasterServerTest, TheRefreshSendsOnlyChangesAndNeverForAOneCharacterName)
{
    MasterServer& master = StartMaster();
    StartServer(8);
    PointAt(master);

    // Unchanged values, also with an empty comment: nothing at the interval.
    ASSERT_TRUE(RegisterAndWait("Probe game", ""));
    // Eleven seconds take the clock past the refresh interval, so a missing update means that
    // nothing had changed and not that it was too early.
    s_Now += 11;
    Settle();
    EXPECT_EQ(MasterLinesStarting("updated row"), 0u);
    // A change goes out with the row's identifier.
    m_Network->SetMaxConnections(5);
    s_Now += 11;
    ASSERT_TRUE(PumpFor([this] { return MasterLinesStarting("updated row") == 1; }));
    m_Client->UnregisterHost();

    // A one-character name is never refreshed, changed or not.
    s_Now += 3;
    ASSERT_TRUE(RegisterAndWait("x"));
    // Gives the refresh a real change to send, so only the short name can explain why none goes
    // out.
    m_Network->SetMaxConnections(3);
    s_Now += 11;
    Settle();
    // The count is still the 1 from the earlier change, as the recorded lines add up over the
    // whole test.
    EXPECT_EQ(MasterLinesStarting("updated row"), 1u);
    m_Client->UnregisterHost();

    // The update rate 0 turns the refresh off.
    s_Now += 3;
    ASSERT_TRUE(RegisterAndWait("Probe game"));
    m_Client->SetUpdateRate(0);
    m_Network->SetMaxConnections(4);
    // Well beyond the 11 s that was enough before, with a changed limit waiting, so the rate of 0
    // is what holds the update back.
    s_Now += 30;
    Settle();
    EXPECT_EQ(MasterLinesStarting("updated row"), 1u);
}

TEST_F(MasterServerTest, AHostWithoutIPv4AddressesLogsAndUpdatesAtEveryInterval)
{
    MasterServer& master = StartMaster();
    StartServer();
    PointAt(master);
    // Replaced before registering, so the row is built from an empty address list. TearDown puts
    // the source back.
    SetInterfaceListSource(NoInterfaces, FreeNoInterfaces);
    LogCapture log;
    ASSERT_TRUE(RegisterAndWait());
    EXPECT_GE(log.CountContaining("Could not retrieve internal IP address. Host registration failed."), 1u);
    // Nothing about the host changes between the rounds, yet each interval brings one more update,
    // unlike a host with addresses, whose unchanged row stays quiet.
    for (int interval = 1; interval <= 2; ++interval)
    {
        s_Now += 11;
        ASSERT_TRUE(PumpFor([&] { return MasterLinesStarting("updated row") == size_t(interval); }));
    }
    // Such a row is not listed: it has no address.
    m_Client->QueryHostList("orrex-test");
    ASSERT_TRUE(PumpFor([&log] { return log.Contains("Received malformed data in the host list"); }));
    EXPECT_TRUE(m_Client->PollHostList().empty());
}

TEST_F(MasterServerTest, AQueryReplySendsOneEventPerValidRowAndOneForGarbage)
{
    PointAt(StartMaster());
    // No frame is run in this test, so the real master's answer cannot mix with the replies handed
    // over below.
    m_Client->QueryHostList("orrex-test");
    m_Client->ClearHostList();

    NetKitDatabaseTable table = ReplyColumns();
    std::vector<uint8_t> two = AddressEntries({ "10.0.0.5", "192.168.1.9" });
    // A, B and C become hosts. The empty name, port 0 and the empty GUID each make a row
    // malformed. C has 20 bytes of addresses, not a multiple of 16, so it is kept with an empty
    // address list and logs a message of its own.
    table.rows = { ReplyRow("A", two, 4001, "11"), ReplyRow("B", two, 4002, "12"), ReplyRow("", two, 4003, "13"),
        ReplyRow("C", AddressEntries({ "10.0.0.7" }, 4), 4004, "14"), ReplyRow("D", two, 0, "15"),
        ReplyRow("E", two, 4005, "") };
    LogCapture log;
    Deliveries().clear();
    m_Client->HandlePacket(Reply(table));
    EXPECT_EQ(log.CountContaining("Incoming host list query response from master server."), 1u);
    // The parentheses matter: this is three copies of the event, while braces would make a list of
    // two numbers.
    EXPECT_EQ(Arguments("OnMasterServerEvent"), std::vector<int>(3, kHostListReceived));
    EXPECT_EQ(log.CountContaining("Received malformed data in the host list from the master server\n"), 3u);
    EXPECT_EQ(log.CountContaining("Malformed data inside IP information packet. Size was 20.000000"), 1u);
    const std::vector<MasterServerHostData>& hosts = m_Client->PollHostList();
    ASSERT_EQ(hosts.size(), 3u);
    EXPECT_EQ(hosts[0].gameName, "A");
    EXPECT_EQ(hosts[0].ip, (std::vector<std::string> { "10.0.0.5", "192.168.1.9" }));
    EXPECT_EQ(hosts[0].guid, "11");
    EXPECT_EQ(hosts[0].connectedPlayers, 2);
    EXPECT_EQ(hosts[0].playerLimit, 9);
    EXPECT_EQ(hosts[0].useNat, 1);
    EXPECT_EQ(hosts[1].port, 4002);
    EXPECT_EQ(hosts[2].gameName, "C");
    EXPECT_TRUE(hosts[2].ip.empty());

    // An entry of 16 bytes without a terminator is read as its 16 bytes.
    std::vector<uint8_t> full(16, '7');
    table.rows = { ReplyRow("F", full, 4006, "16") };
    m_Client->HandlePacket(Reply(table));
    // One host and not four: a reply replaces the list of the reply before it.
    ASSERT_EQ(m_Client->PollHostList().size(), 1u);
    EXPECT_EQ(m_Client->PollHostList()[0].ip, std::vector<std::string> { std::string(16, '7') });

    // Each of these fails to read as a table, and the client must still send exactly one event and
    // end with an empty list. The first of them also has to clear the host left from the reply
    // above.
    const std::vector<std::vector<uint8_t>> garbage = { {}, { 0xFF }, { 0x00, 0x0D, 0x41 }, { 0, 1, 0, 0, 0, 0 },
        std::vector<uint8_t>(64, 0xFF) };
    for (const std::vector<uint8_t>& bytes : garbage)
    {
        Deliveries().clear();
        NetKitBitStream stream;
        stream.WriteUInt8(kNetKitDatabaseQueryReply);
        stream.WriteBytes(bytes.data(), bytes.size());
        m_Client->HandlePacket(FromMaster(stream));
        EXPECT_EQ(Arguments("OnMasterServerEvent"), std::vector<int> { kHostListReceived });
        EXPECT_TRUE(m_Client->PollHostList().empty());
    }
}

TEST_F(MasterServerTest, TheMasterServersOwnMessagesAreCheckedBeforeTheyChangeAnything)
{
    MasterServer& master = StartMaster();
    StartServer();
    PointAt(master);
    ASSERT_TRUE(RegisterAndWait());
    // Kept from before the bad messages, so each case can show that neither the row nor the
    // master's address was touched.
    int identifier = m_Client->GetRowIdentifier();
    NetKitAddress address = m_Client->GetAddress();

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* line;
    };
    const Case cases[] = {
        { "short 200", { 200, 0, 0 }, "Refused message 200 from master server" },
        { "200 past the signed range", { 200, 0x80, 0, 0, 1 }, "Refused message 200 from master server" },
        { "short 201", { 201, 1, 2, 3, 4, 5, 6, 7 }, "Refused message 201 from master server" },
        { "201 to address 0", { 201, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0 },
            "Refused message 201 from master server" },
        { "short 202", { 202, 0 }, "Refused message 202 from master server" },
        { "unknown", { 199 }, "Unknown message from master server (127.0.0.1:" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Deliveries().clear();
        NetKitBitStream stream;
        stream.WriteBytes(c.bytes.data(), c.bytes.size());
        m_Client->HandlePacket(FromMaster(stream));
        // Exactly one line in all, so a refused message cannot also have been partly handled and
        // logged.
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.CountContaining(c.line), 1u);
        EXPECT_TRUE(Deliveries().empty());
        EXPECT_EQ(m_Client->GetRowIdentifier(), identifier);
        EXPECT_EQ(m_Client->GetAddress(), address);
        EXPECT_TRUE(m_Client->IsRegistered());
    }

    // A 200 from a peer that is not the master server reaches the network
    // manager's table, which refuses it.
    RawPeer forger;
    // Connects to the game server's own port, so its message arrives through the network manager
    // and not through the client's HandlePacket.
    ASSERT_TRUE(forger.ConnectTo(m_Network->GetKitPeer().GetInternalAddress().port));
    LogCapture log;
    ASSERT_TRUE(forger.Send(MessageWords(200, { 77 })));
    ASSERT_TRUE(PumpFor([&log] { return log.Contains("Unhandled message 200 from"); }));
    EXPECT_EQ(m_Client->GetRowIdentifier(), identifier);

    // 202: a length of 0 or below is ignored; one past the packet is cut.
    log.Clear();
    NetKitBitStream ignored;
    ignored.WriteUInt8(202);
    ignored.WriteUInt32(uint32_t(-5));
    m_Client->HandlePacket(FromMaster(ignored));
    EXPECT_EQ(log.Count(), 0u);
    NetKitBitStream cut;
    cut.WriteUInt8(202);
    // Declares 5000 bytes but only two follow, so the text printed must be just those two.
    cut.WriteUInt32(5000);
    cut.WriteBytes("hi", 2);
    m_Client->HandlePacket(FromMaster(cut));
    EXPECT_EQ(log.Messages(), std::vector<std::string> { "Message from master server: hi" });
}

TEST_F(MasterServerTest, AServerMessageTextLongerThanItsPacketArrivesCut)
{
    MasterServerSettings settings;
    settings.text = "welcome";
    // Far longer than the seven letters of the text, so a reader that trusted the length would run
    // past the packet.
    settings.declaredLength = 1 << 30;
    MasterServer& master = StartMaster(settings);
    StartServer();
    PointAt(master);
    LogCapture log;
    ASSERT_TRUE(RegisterAndWait());
    ASSERT_TRUE(PumpFor([&log] { return log.Contains("Message from master server: "); }));
    EXPECT_EQ(log.CountContaining("Message from master server: welcome"), 1u);
}

TEST_F(MasterServerTest, ARedirectMovesTheRegistrationToTheSecondMasterServer)
{
    MasterServer& second = StartMaster();
    MasterServerSettings settings;
    settings.redirect = true;
    // The second master had to be started first, because its port is only known once it runs and
    // the first master needs it in its settings.
    settings.redirectMaster = LoopbackAddress(second.GetPort());
    settings.redirectFacilitator = LoopbackAddress(50123);
    MasterServer& first = StartMaster(settings);
    StartServer();
    PointAt(first);
    LogCapture log;
    m_Client->RegisterHost("orrex-test", "Probe game", "");
    ASSERT_TRUE(PumpFor([&second] { return second.CountRows("orrex-test") == 1; }));
    EXPECT_EQ(m_Client->GetAddress(), LoopbackAddress(second.GetPort()));
    EXPECT_EQ(m_Client->GetPort(), int(second.GetPort()));
    EXPECT_EQ(m_Network->GetFacilitatorAddress(), LoopbackAddress(50123));
    std::string secondText = "127.0.0.1:" + std::to_string(second.GetPort());
    EXPECT_EQ(log.CountContaining("Redirecting master server host updates to " + secondText), 1u);
    EXPECT_EQ(log.CountContaining("Changing facilitator location to 127.0.0.1:50123"), 1u);
    // Two events in all, since the host registers with the first master and then again with the
    // second.
    ASSERT_TRUE(PumpFor([this] { return Arguments("OnMasterServerEvent").size() == 2; }));
    // The first master server dropped the row with the closed link; losing
    // that link is not a player leaving.
    ASSERT_TRUE(PumpFor([&first] { return first.CountRows("orrex-test") == 0; }));
    Settle();
    EXPECT_EQ(log.CountContaining("A client which was not in the connected player list"), 0u);

    // A client's queries follow a redirect too.
    m_Network->Disconnect(0);
    // The redirect moved the client's port to the second master, so it is set back to make the
    // first one answer this query.
    m_Client->SetPort(first.GetPort());
    m_Client->QueryHostList("orrex-test");
    ASSERT_TRUE(PumpFor([this] { return MasterLinesStarting("answered a query") == 1; }));
    NetKitBitStream redirect;
    redirect.WriteUInt8(201);
    redirect.WriteAddress(LoopbackAddress(second.GetPort()));
    redirect.WriteAddress(LoopbackAddress(50124));
    log.Clear();
    m_Client->HandlePacket(FromMaster(redirect));
    EXPECT_EQ(log.CountContaining("Redirecting master server host list queries to " + secondText), 1u);
    // The redirect starts the query again, so it is pending until the second master answers, which
    // makes the second report line.
    EXPECT_TRUE(m_Client->IsQueryPending());
    ASSERT_TRUE(PumpFor([this] { return MasterLinesStarting("answered a query") == 2; }, 6000));
    EXPECT_FALSE(m_Client->IsQueryPending());
}

TEST_F(MasterServerTest, SettingTheAddressKeepsThePortAndStopsTheDefaultLookUp)
{
    EXPECT_EQ(m_Client->GetPort(), int(kDefaultMasterServerPort));
    EXPECT_EQ(m_Client->GetIPAddress(), "0.0.0.0");
    m_Client->SetPort(4321);
    m_Client->SetIPAddress("127.0.0.1");
    EXPECT_EQ(m_Client->GetIPAddress(), "127.0.0.1");
    EXPECT_EQ(m_Client->GetPort(), 4321);

    // With an address set, a default host that cannot be found is not asked.
    m_Client->SetDefaultHostName("no-such-host.invalid");
    LogCapture log;
    m_Client->QueryHostList("orrex-test");
    EXPECT_EQ(log.CountContaining("Cannot resolve master server address"), 0u);

    // Nothing is contacted by default: no address, no host name.
    m_Client->Reset();
    EXPECT_EQ(m_Client->GetPort(), int(kDefaultMasterServerPort));
    log.Clear();
    m_Client->QueryHostList("orrex-test");
    EXPECT_EQ(log.CountContaining("Cannot resolve master server address, you must be connected to the internet"),
        2u);
    EXPECT_EQ(Arguments("OnFailedToConnectToMasterServer"), std::vector<int> { kConnectCallRefused });
}

TEST_F(MasterServerTest, ConnectionEventsReachScripts)
{
    // 22: a master server that bans everyone.
    MasterServerSettings banning;
    banning.banAll = true;
    PointAt(StartMaster(banning));
    LogCapture log;
    m_Client->QueryHostList("orrex-test");
    ASSERT_TRUE(PumpFor([] { return !Arguments("OnFailedToConnectToMasterServer").empty(); }));
    EXPECT_EQ(Arguments("OnFailedToConnectToMasterServer"), std::vector<int> { kNetKitConnectionBanned });
    EXPECT_EQ(log.CountContaining("Temporarily banned from the master server"), 1u);

    // 19: the master server shuts down while the query peer is linked.
    m_Client->ShutdownQueryPeer(0);
    MasterServer& master = StartMaster();
    PointAt(master);
    m_Client->QueryHostList("orrex-test");
    // The link must be up before the master stops; otherwise this would be a failed connection and
    // not a disconnection.
    ASSERT_TRUE(PumpFor([this] { return !m_Client->IsQueryPending(); }));
    master.Stop();
    ASSERT_TRUE(PumpFor([] { return !Arguments("OnDisconnectedFromMasterServer").empty(); }));
    EXPECT_EQ(Arguments("OnDisconnectedFromMasterServer"), std::vector<int> { kNetKitDisconnectionNotification });
    EXPECT_EQ(log.CountContaining("Disconnected from master server"), 1u);

    // 15, 16 and 20 on a client, as the kit hands them over.
    struct Case
    {
        uint8_t id;
        const char* message;
        const char* line;
    };
    const Case cases[] = {
        { kNetKitConnectionAttemptFailed, "OnFailedToConnectToMasterServer", "Failed to connect to master server at" },
        { kNetKitAlreadyConnected, "OnFailedToConnectToMasterServer", "Already connected to the master server" },
        { kNetKitConnectionLost, "OnDisconnectedFromMasterServer", "Connection with master server lost" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        Deliveries().clear();
        log.Clear();
        NetKitBitStream stream;
        stream.WriteUInt8(c.id);
        // Handed over directly, so no lost link or timeout has to be staged. The event's argument
        // must be the message identifier itself.
        m_Client->HandlePacket(FromMaster(stream));
        EXPECT_EQ(Arguments(c.message), std::vector<int> { c.id });
        EXPECT_EQ(log.CountContaining(c.line), 1u);
        EXPECT_FALSE(m_Client->IsQueryPending());
    }
}

TEST_F(MasterServerTest, AServerThatLosesTheMasterServerRegistersAgain)
{
    MasterServer& master = StartMaster();
    StartServer();
    PointAt(master);
    ASSERT_TRUE(RegisterAndWait());
    int first = m_Client->GetRowIdentifier();
    LogCapture log;
    // The master server drops the link without a word: the server finds out by 20.
    master.GetPeer().CloseConnection(m_Network->GetKitPeer().GetInternalAddress(), false);
    // Allows twice the usual time, because the server has to notice the dead link by itself,
    // connect again and register before a new identifier arrives.
    ASSERT_TRUE(PumpFor([this, first] { return m_Client->GetRowIdentifier() != first; }, 6000));
    EXPECT_EQ(log.CountContaining("Lost connection to master server, reconnecting and resending host info"), 1u);
    EXPECT_EQ(master.CountRows("orrex-test"), 1u);
    EXPECT_TRUE(m_Client->IsRegistered());
}

TEST_F(MasterServerTest, TheIdleQueryPeerShutsDownAfterTwentySeconds)
{
    MasterServer& master = StartMaster();
    PointAt(master);
    m_Client->QueryHostList("orrex-test");
    ASSERT_TRUE(PumpFor([this] { return !m_Client->IsQueryPending(); }));
    EXPECT_TRUE(m_Client->GetQueryPeer().IsActive());
    // At exactly 20 s the peer is still up, and at 21 s one frame shuts it down, so the limit has
    // to be exceeded and not just reached.
    s_Now += 20;
    Frame();
    EXPECT_TRUE(m_Client->GetQueryPeer().IsActive());
    s_Now += 1;
    Frame();
    EXPECT_FALSE(m_Client->GetQueryPeer().IsActive());
}
