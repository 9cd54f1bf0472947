/*
 * Runs real kit peers against each other over loopback UDP and checks what each side reports about
 * linking, refusal, loss, shutdown, remote calls, clocks and crowding. The usual path is to start
 * both peers, connect from the client, wait for the acceptance there and for the new connection at
 * the server, then send to the addresses those two packets carried. Events reach a test only when
 * it polls through WaitFor, Drain or Receive. Identifiers gathered in a vector along the way let
 * later checks prove that an event did not happen. The last tests fill the server with links that
 * never finish and check that a real client still gets in.
 */
#include "Support/ChallengeBlindPeer.h"
#include "Support/FakeLinks.h"
#include "NetKitTestPeers.h"
#include "tools/net-flood/ConnectionFlood.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Servers here start on port 0, so the system picks the port and it is known only once Startup has
// succeeded. The result is in host byte order, as Connect takes it.
uint16_t PortOf(const NetKitPeer& peer)
{
    return peer.GetInternalAddress().port;
}

// The server as a client on this machine sees it. The address stays in network byte order, as
// inet_addr returns it, while the port is in host order.
NetKitAddress ServerAddress(const NetKitPeer& server)
{
    NetKitAddress address;
    address.ip = inet_addr("127.0.0.1");
    address.port = PortOf(server);
    return address;
}
}

TEST(NetKitPeerTest, LinksCountOnlyAfterTheHelloAndCarryPackets)
{
    NetKitPeer server(Loopback()), client(Loopback());
    ASSERT_TRUE(server.Startup(4, 0));
    ASSERT_NE(PortOf(server), 0);
    server.SetIncomingPassword("secret");
    ASSERT_TRUE(client.Startup(2, 0));
    // The last two numbers are the attempts and the milliseconds between them: 4 times 250 gives
    // the server about a second to answer.
    ASSERT_TRUE(client.Connect("127.0.0.1", PortOf(server), "secret", 4, 250));

    NetKitPacket accepted, incoming;
    ASSERT_TRUE(WaitFor(client, kNetKitConnectionRequestAccepted, &accepted));
    ASSERT_TRUE(WaitFor(server, kNetKitNewIncomingConnection, &incoming));
    EXPECT_EQ(accepted.senderGUID, server.GetGUID());
    EXPECT_EQ(incoming.senderGUID, client.GetGUID());
    EXPECT_EQ(accepted.sender, ServerAddress(server));
    // The client dials from the same socket it was started on, so the server sees the client's
    // bound port as the sender's.
    EXPECT_EQ(incoming.sender.port, PortOf(client));
    EXPECT_TRUE(client.IsConnected(accepted.sender));
    // The external address is the client as the other side sees it. Nothing translates ports on
    // loopback, so it must match the bound one.
    EXPECT_EQ(client.GetExternalAddress().port, PortOf(client));
    EXPECT_EQ(server.GetGUIDOf(incoming.sender), client.GetGUID());

    ASSERT_TRUE(client.Send(Payload(140, "hello server"), kNetKitHighPriority, kNetKitReliableOrdered, 0,
        accepted.sender, false));
    NetKitPacket message;
    ASSERT_TRUE(WaitFor(server, 140, &message));
    EXPECT_EQ(TextOf(message), "hello server");
    EXPECT_EQ(message.sender, incoming.sender);
    EXPECT_GE(server.GetLastPing(incoming.sender), 0);
    // No link runs from the server to itself, so this asks about an unknown address: -1 means no
    // such link, while a real ping is 0 or more.
    EXPECT_EQ(server.GetLastPing(ServerAddress(server)), -1);
}

// Each case gets a fresh pair of peers and differs in one thing only: the password, the limit on
// incoming links, or a link that is already up.
TEST(NetKitPeerTest, RefusedLinksHearWhyAndNeverReachTheServer)
{
    struct Case
    {
        const char* name;
        const char* password;
        // Applied after Startup(4, 0), so a limit of 0 refuses the client even though the server
        // was started with room for four.
        uint16_t limit;
        bool connectTwice;
        uint8_t expected;
    };
    const Case cases[] = {
        { "wrong password", "guess", 4, false, kNetKitInvalidPassword },
        { "no free slot", "pw", 0, false, kNetKitNoFreeIncomingConnections },
        { "second link from one address", "pw", 4, true, kNetKitAlreadyConnected },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NetKitPeer server(Loopback()), client(Loopback());
        ASSERT_TRUE(server.Startup(4, 0));
        server.SetIncomingPassword("pw");
        server.SetMaximumIncomingConnections(c.limit);
        ASSERT_TRUE(client.Startup(2, 0));
        // The first link has to be complete and its packets taken on both sides before the second
        // attempt. Left in the queues, they would be counted below as an acceptance and a new
        // connection that came from the refused attempt.
        if (c.connectTwice)
        {
            ASSERT_TRUE(client.Connect("127.0.0.1", PortOf(server), c.password, 4, 250));
            ASSERT_TRUE(WaitFor(client, kNetKitConnectionRequestAccepted));
            ASSERT_TRUE(WaitFor(server, kNetKitNewIncomingConnection));
        }
        ASSERT_TRUE(client.Connect("127.0.0.1", PortOf(server), c.password, 4, 250));
        std::vector<uint8_t> seen;
        EXPECT_TRUE(WaitFor(client, c.expected, nullptr, 3000, &seen));
        // Neither the attempt failing (15) nor a lost link (20) follows the refusal.
        std::vector<uint8_t> after = Drain(client, 300);
        // What came before the refusal and what came in the 300 ms after it are judged together,
        // so a stray event on either side of it fails the test.
        seen.insert(seen.end(), after.begin(), after.end());
        EXPECT_EQ(std::count(seen.begin(), seen.end(), kNetKitConnectionAttemptFailed), 0);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), kNetKitConnectionLost), 0);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), kNetKitConnectionRequestAccepted), 0);
        std::vector<uint8_t> atServer = Drain(server, 100);
        EXPECT_EQ(std::count(atServer.begin(), atServer.end(), kNetKitNewIncomingConnection), 0);
    }
}

// Checks the time an attempt takes to fail: 3 attempts 100 ms apart may not give up before 300 ms.
// The same silent socket then serves to show that Shutdown does not wait for an attempt in
// progress.
TEST(NetKitPeerTest, AnAddressThatNeverAnswersFailsAfterAttemptsTimesInterval)
{
    // A bound UDP socket that reads nothing stands for a silent host.
    int silent = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = inet_addr("127.0.0.1");
    // The port in the address is still 0, so bind takes a free one and getsockname reads it back.
    // The socket must stay open for the whole test: a port nobody holds could draw an ICMP error
    // instead of silence.
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);

    NetKitPeer client(Loopback());
    ASSERT_TRUE(client.Startup(2, 0));
    uint64_t start = NetKitGetTimeMS();
    ASSERT_TRUE(client.Connect("127.0.0.1", ntohs(address.sin_port), "", 3, 100));
    EXPECT_TRUE(WaitFor(client, kNetKitConnectionAttemptFailed, nullptr, 3000));
    uint64_t elapsed = NetKitGetTimeMS() - start;
    EXPECT_GE(elapsed, 300u);
    // The upper bound is loose on purpose, to leave room for a busy machine. The lower one is the
    // exact product of attempts and interval.
    EXPECT_LT(elapsed, 2000u);

    // A shutdown while an attempt is still unanswered does not wait out its
    // block time for an event that never comes.
    ASSERT_TRUE(client.Connect("127.0.0.1", ntohs(address.sin_port), "", 12, 500));
    // The attempt just started could run for 12 times 500 ms, six seconds, and Shutdown may block
    // for up to three. Returning within one shows it waited for neither.
    start = NetKitGetTimeMS();
    client.Shutdown(3000);
    EXPECT_LT(NetKitGetTimeMS() - start, 1000u);
    EXPECT_FALSE(client.IsActive());
    close(silent);
}

// Two ways for a server to leave, each seen from the client: a shutdown that tells it, and a close
// that does not.
TEST(NetKitPeerTest, ANotifiedCloseIs19AndSilenceIs20)
{
    NetKitPeerSettings quick = Loopback();
    // Shortened so that the silent case is noticed well inside the 4000 ms the client waits for
    // its event.
    quick.linkTimeoutMS = 400;
    for (bool notify : { true, false })
    {
        SCOPED_TRACE(notify ? "shut down" : "vanished");
        NetKitPeer server(quick), client(quick);
        ASSERT_TRUE(server.Startup(4, 0));
        ASSERT_TRUE(client.Startup(2, 0));
        ASSERT_TRUE(client.Connect("127.0.0.1", PortOf(server), "", 4, 250));
        NetKitPacket accepted, incoming;
        ASSERT_TRUE(WaitFor(client, kNetKitConnectionRequestAccepted, &accepted));
        ASSERT_TRUE(WaitFor(server, kNetKitNewIncomingConnection, &incoming));
        if (notify)
            server.Shutdown(200);
        else
            server.CloseConnection(incoming.sender, false);
        // Closing with false sends no word to the client, which can then learn of it only through
        // 400 ms of silence. That is why this case ends in a lost link and not in a notification.
        uint8_t expected = notify ? kNetKitDisconnectionNotification : kNetKitConnectionLost;
        NetKitPacket event;
        EXPECT_TRUE(WaitFor(client, expected, &event, 4000));
        // The event names the link that ended by the same address the acceptance gave, and by the
        // time it is read the link no longer counts as connected.
        EXPECT_EQ(event.sender, accepted.sender);
        EXPECT_FALSE(client.IsConnected(event.sender));
    }
}

TEST(NetKitPeerTest, PacketsSentRightBeforeAShutdownArriveBeforeTheNotification)
{
    NetKitPeer server(Loopback()), client(Loopback());
    ASSERT_TRUE(server.Startup(4, 0));
    ASSERT_TRUE(client.Startup(2, 0));
    ASSERT_TRUE(client.Connect("127.0.0.1", PortOf(server), "", 4, 250));
    NetKitPacket accepted;
    ASSERT_TRUE(WaitFor(client, kNetKitConnectionRequestAccepted, &accepted));
    ASSERT_TRUE(WaitFor(server, kNetKitNewIncomingConnection));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(client.Send(Payload(140, "last words"), kNetKitHighPriority, kNetKitReliableOrdered, 0,
            accepted.sender, false));
    // Called straight after the sends, with no pause. The block time of up to 2000 ms is what lets
    // the three reliable packets go out before the link is closed.
    client.Shutdown(2000);

    std::vector<uint8_t> seen;
    EXPECT_TRUE(WaitFor(server, kNetKitDisconnectionNotification, nullptr, 4000, &seen));
    // The vector holds only what arrived up to the notification, so finding all three here proves
    // the order as well as the delivery.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 140), 3);
}

// Neither side calls Connect: the ping goes to a bare address, and the answer must not make a link
// of it.
TEST(NetKitPeerTest, AnUnconnectedPingGetsAPong)
{
    NetKitPeer server(Loopback()), client(Loopback());
    ASSERT_TRUE(server.Startup(4, 0));
    ASSERT_TRUE(client.Startup(2, 0));
    ASSERT_TRUE(client.Ping("127.0.0.1", PortOf(server)));
    NetKitPacket pong;
    ASSERT_TRUE(WaitFor(client, kNetKitPong, &pong));
    EXPECT_EQ(pong.sender, ServerAddress(server));
    // The size includes the identifier in the first byte, so eight bytes follow it.
    EXPECT_EQ(pong.data.size(), 9u);
    EXPECT_FALSE(client.IsConnected(pong.sender));
}

namespace
{
// Loses every datagram carrying "HOLD-BACK" until the test has received
// the packet it waits for, however fast the sender repeats it.
struct HoldBack
{
    // Atomic because the filter runs on the server's network side while the test thread reads the
    // count and sets the release. The count rises even while the test only sleeps and never calls
    // Receive.
    std::atomic<int> dropped { 0 };
    std::atomic<bool> released { false };
    // Returning true loses the whole datagram, along with any other packet that shares it. Tests
    // using this must therefore keep other packets out of the datagrams that carry the marked
    // text.
    static bool Filter(uint8_t* data, size_t length, void* self)
    {
        HoldBack& hold = *static_cast<HoldBack*>(self);
        if (hold.released || !Contains(data, length, "HOLD-BACK"))
            return false;
        ++hold.dropped;
        return true;
    }
};
}

// Sends an ordered packet (128) that is lost, a sequenced one (127) that must wait for it, and a
// plain reliable one (140) that must not. Receiving 140 lifts the block, so the expected order is
// 140, 128 and then perhaps 127.
TEST(NetKitPeerTest, PlainReliablePassesALostOrderedPacketThatSequencedOnesWaitFor)
{
    // Declared before the server that holds a pointer to it, so it is destroyed after the server
    // has stopped calling the filter.
    HoldBack drop;
    NetKitPeerSettings filtered = Loopback();
    filtered.datagramFilter = HoldBack::Filter;
    filtered.datagramFilterUserData = &drop;
    NetKitPeer server(filtered), client(Loopback());
    ASSERT_TRUE(server.Startup(4, 0));
    ASSERT_TRUE(client.Startup(2, 0));
    ASSERT_TRUE(client.Connect("127.0.0.1", PortOf(server), "", 4, 250));
    NetKitPacket accepted;
    ASSERT_TRUE(WaitFor(client, kNetKitConnectionRequestAccepted, &accepted));
    ASSERT_TRUE(WaitFor(server, kNetKitNewIncomingConnection));

    client.Send(Payload(128, "HOLD-BACK"), kNetKitHighPriority, kNetKitReliableOrdered, 0, accepted.sender, false);
    // Lets the first packet leave in a datagram of its own. Sharing one, the unreliable packet
    // would be dropped along with it and never be sent again.
    usleep(3000);
    client.Send(Payload(127, "after"), kNetKitHighPriority, kNetKitUnreliableSequenced, 0, accepted.sender, false);
    // Resends back off exponentially: after the third loss the next one is
    // tens of ms away, so the plain reliable packet travels on its own.
    uint64_t waitEnd = NetKitGetTimeMS() + 2000;
    // Only sleeps and counts: the drops happen without the test polling the server. The deadline
    // keeps a sender that stops repeating from hanging the test.
    while (drop.dropped.load() < 3 && NetKitGetTimeMS() < waitEnd)
        usleep(200);
    ASSERT_GE(drop.dropped.load(), 3);
    client.Send(Payload(140, "PASS"), kNetKitHighPriority, kNetKitReliable, 0, accepted.sender, false);

    std::vector<uint8_t> order;
    uint64_t end = NetKitGetTimeMS() + 4000;
    // Runs until 128 arrives or four seconds pass. The release happens inside, once 140 has been
    // taken from the queue, so 128 cannot get through any earlier.
    while (std::count(order.begin(), order.end(), 128) == 0 && NetKitGetTimeMS() < end)
    {
        NetKitPacket packet;
        while (server.Receive(packet))
        {
            order.push_back(packet.data[0]);
            if (packet.data[0] == 140)
                drop.released = true;
        }
        usleep(1000);
    }
    // The sequenced packet may come just behind 128, after the loop has already ended, so a short
    // drain picks it up.
    std::vector<uint8_t> late = Drain(server, 100);
    order.insert(order.end(), late.begin(), late.end());
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], 140);
    EXPECT_EQ(order[1], 128);
    // The sequenced packet comes after the ordered one sent before it, or
    // not at all (ENet throttles unreliable sends after a loss).
    EXPECT_LE(order.size(), 3u);
    if (order.size() == 3)
    {
        EXPECT_EQ(order[2], 127);
    }
}

namespace
{
// What the handler saw on its latest call, with a count of calls, so that a test can tell a call
// that never came from one that carried zeros.
struct CallRecord
{
    int calls = 0;
    uint32_t value = 0;
    NetKitAddress sender;
    uint64_t timestamp = 0;
};

// Runs inside DispatchRemoteCall, so the test can read the record as soon as that returns. The
// user data must be the CallRecord given at registration and must outlive the server's use of it.
void RecordCall(NetKitBitStream& parameters, const NetKitAddress& sender, uint64_t timestamp, void* userData)
{
    CallRecord& record = *static_cast<CallRecord*>(userData);
    ++record.calls;
    record.sender = sender;
    record.timestamp = timestamp;
    parameters.ReadUInt32(record.value);
}

// A call frame written by hand: identifier, name, bit count, then bytes.
NetKitBitStream CallFrame(const std::string& name, uint32_t bitCount, size_t bytes)
{
    NetKitBitStream frame;
    frame.WriteUInt8(kNetKitRemoteCall);
    frame.WriteString(name);
    // Written as given and not worked out from the bytes, so a test can make the two disagree: 4
    // bytes hold 32 bits, so 64 claims too many and 8 too few.
    frame.WriteUInt32(bitCount);
    for (size_t i = 0; i < bytes; ++i)
        frame.WriteUInt8(0xA5);
    return frame;
}
}

// First sends one good call over a real link, then hands broken frames straight to the dispatcher,
// where each must come back with its own error and without reaching the handler.
TEST(NetKitPeerTest, NamedCallsReachTheirHandlerAndBadFramesAreNamed)
{
    NetKitPeer server(Loopback()), client(Loopback());
    ASSERT_TRUE(server.Startup(4, 0));
    ASSERT_TRUE(client.Startup(2, 0));
    CallRecord record;
    server.RegisterRemoteCall("Answer", RecordCall, &record);
    ASSERT_TRUE(client.Connect("127.0.0.1", PortOf(server), "", 4, 250));
    NetKitPacket accepted, incoming;
    ASSERT_TRUE(WaitFor(client, kNetKitConnectionRequestAccepted, &accepted));
    ASSERT_TRUE(WaitFor(server, kNetKitNewIncomingConnection, &incoming));

    NetKitBitStream parameters;
    parameters.WriteUInt32(42);
    // Calls travel stamped; a given stamp is kept, in the receiver's clock.
    uint64_t sentAt = client.GetTime() - 5000;
    ASSERT_TRUE(client.SendRemoteCall("Answer", parameters, kNetKitHighPriority, kNetKitReliableOrdered, 0,
        accepted.sender, false, sentAt));
    NetKitPacket call;
    // A stamped call arrives under the timestamp identifier, not the remote call one. The
    // dispatcher has to read past the stamp to find the call.
    ASSERT_TRUE(WaitFor(server, kNetKitTimestamp, &call));
    // An empty string means the call was handled; otherwise the text says what was wrong with the
    // frame.
    EXPECT_EQ(server.DispatchRemoteCall(call), "");
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(record.value, 42u);
    EXPECT_EQ(record.sender, incoming.sender);
    // The stamp was set five seconds back by the client's clock and is compared with five seconds
    // back by the server's. The 500 ms cover the error of the conversion and the time the call
    // took to arrive.
    EXPECT_NEAR(double(record.timestamp), double(server.GetTime() - 5000), 500.0);

    struct Case
    {
        const char* name;
        NetKitBitStream frame;
        const char* error;
    };
    NetKitBitStream cut;
    cut.WriteUInt8(kNetKitRemoteCall);
    cut.WriteBits(200, 13); // a name longer than what follows
    const Case cases[] = {
        { "more bits than arrived", CallFrame("Answer", 64, 4), "has a wrong bit count" },
        { "far fewer bits than arrived", CallFrame("Answer", 8, 4), "has a wrong bit count" },
        { "unknown name", CallFrame("Nobody", 32, 4), "Unknown remote call 'Nobody'" },
        { "name cut short", cut, "Malformed remote call" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NetKitPacket packet;
        packet.sender = incoming.sender;
        // Skips the network: the packet is filled by hand with the frame's used bytes and the
        // address of the linked client, so only the parsing can fail.
        packet.data.assign(c.frame.GetData(), c.frame.GetData() + c.frame.GetNumberOfBytesUsed());
        EXPECT_NE(server.DispatchRemoteCall(packet).find(c.error), std::string::npos);
    }
    // Still the one good call. Two of the bad frames name a registered handler, so this shows that
    // the bit count is checked before the handler runs.
    EXPECT_EQ(record.calls, 1);
}

// The two clocks are set an hour apart, so a stamp passed on without conversion would be off by
// 3,600,000 ms and miss the bounds at the end.
TEST(NetKitPeerTest, StampedTimesArriveInTheReceiversClock)
{
    NetKitPeerSettings ahead = Loopback();
    ahead.clockOffsetMS = 3600 * 1000; // an hour ahead
    NetKitPeer server(Loopback()), client(ahead);
    ASSERT_TRUE(server.Startup(4, 0));
    ASSERT_TRUE(client.Startup(2, 0));
    ASSERT_TRUE(client.Connect("127.0.0.1", PortOf(server), "", 4, 250));
    NetKitPacket accepted;
    ASSERT_TRUE(WaitFor(client, kNetKitConnectionRequestAccepted, &accepted));
    ASSERT_TRUE(WaitFor(server, kNetKitNewIncomingConnection));
    // Makes sure the offset really took effect; without it the test would pass with no conversion
    // at all. The missing second is slack.
    EXPECT_GE(client.GetTime(), server.GetTime() + 3599 * 1000);

    NetKitBitStream stamped;
    // A stamped packet starts with the marker and the time, and its real identifier comes after
    // them. The reads below must follow the same order.
    stamped.WriteUInt8(kNetKitTimestamp);
    stamped.WriteTime(client.GetTime());
    stamped.WriteUInt8(140);
    ASSERT_TRUE(client.Send(stamped, kNetKitHighPriority, kNetKitReliableOrdered, 0, accepted.sender, false));
    NetKitPacket packet;
    ASSERT_TRUE(WaitFor(server, kNetKitTimestamp, &packet));
    NetKitBitStream in(packet.data.data(), packet.data.size());
    uint8_t marker = 0, id = 0;
    uint64_t time = 0;
    ASSERT_TRUE(in.ReadUInt8(marker) && in.ReadTime(time) && in.ReadUInt8(id));
    EXPECT_EQ(id, 140);
    // Sent just now by the sender's clock: just now by ours, within the
    // time the hello took.
    EXPECT_LE(time, server.GetTime() + 200);
    // Adding to the stamp, not subtracting from the clock, keeps the unsigned values from wrapping
    // when the clock is still below 1000.
    EXPECT_GE(time + 1000, server.GetTime());
}

TEST(NetKitPeerTest, LinksThatNeverSayHelloCannotHoldTheSlotsAndAGreetedLinkStays)
{
    // The server has 2 + 4 ENet slots: six silent links would fill them.
    struct Case
    {
        const char* name;
        uint32_t helloTimeoutMS;
        int maxPending;
        int fakes;
        bool redial;
        // Dropped by the hello's time-out; without it the loaded server
        // keeps the rest out by its challenge instead.
        bool dropped;
    };
    // The first case sets the cap of 100 far above its six links, so only the time-out can act.
    // The second sets a time-out of a minute, so only the cap can. The third has both at work.
    const Case cases[] = {
        { "silent links time out", 300, 100, 6, false, true },
        { "pending attempts in all are capped", 60000, 3, 8, true, false },
        { "both, against twenty that redial", 300, 3, 20, true, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NetKitPeerSettings settings = Loopback();
        settings.helloTimeoutMS = c.helloTimeoutMS;
        settings.maxPendingTotal = c.maxPending;
        NetKitPeer server(settings), client(Loopback());
        ASSERT_TRUE(server.Startup(2, 0));
        FakeLinks fakes(c.fakes, PortOf(server), c.redial);
        ASSERT_EQ(fakes.Made(), c.fakes);
        // Once they hold most of the room, the loaded server challenges
        // the rest, which cannot echo.
        ASSERT_TRUE(WaitUntil([&] { return fakes.Accepts() >= 2; }, 3000));

        ASSERT_TRUE(client.Startup(2, 0));
        ASSERT_TRUE(client.Connect("127.0.0.1", PortOf(server), "", 12, 500));
        NetKitPacket accepted;
        ASSERT_TRUE(WaitFor(client, kNetKitConnectionRequestAccepted, &accepted, 5000));
        // Linked well past the hello timeout, and still carrying packets.
        usleep(useconds_t(std::min<uint32_t>(c.helloTimeoutMS * 3, 1000)) * 1000);
        // The pause was 900 ms for a 300 ms time-out, three times over. For the 60000 ms one it
        // was cut to 1000 ms, so no hello runs out during that case.
        EXPECT_TRUE(client.IsConnected(accepted.sender));
        std::vector<uint8_t> atClient = Drain(client, 50);
        EXPECT_EQ(std::count(atClient.begin(), atClient.end(), kNetKitConnectionLost), 0);
        EXPECT_EQ(std::count(atClient.begin(), atClient.end(), kNetKitDisconnectionNotification), 0);
        ASSERT_TRUE(client.Send(Payload(140, "still here"), kNetKitHighPriority, kNetKitReliableOrdered, 0,
            accepted.sender, false));
        // The server's packets have not been read until now, so this vector covers everything it
        // reported since it started.
        std::vector<uint8_t> seen;
        EXPECT_TRUE(WaitFor(server, 140, nullptr, 3000, &seen));
        // Only the real client was ever a connection of the server's.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), kNetKitNewIncomingConnection), 1);
        // With the one-minute time-out no fake link may be dropped at all; with 300 ms at least
        // one must be.
        EXPECT_EQ(fakes.Drops() > 0, c.dropped);
    }
}

// A burst from the client's own address, of connection requests that never
// answer ENet's reply or of links that never say hello: each would hold a
// slot for ENet's timeout (up to 30 s) or the hello's (5 s). The newest
// attempt replaces the oldest pending one, so the client is greeted at once.
TEST(NetKitPeerTest, ABurstOfAttemptsThatNeverAnswerKeepsNoClientOutOfTheServer)
{
    struct Case
    {
        const char* name;
        int unanswered;
        int silent;
    };
    const Case cases[] = {
        { "200 requests that never answer", 200, 0 },
        { "50 links that never say hello", 0, 50 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NetKitPeer server(Loopback()), client(Loopback());
        ASSERT_TRUE(server.Startup(8, 0));
        UnansweredAttempts attempts(c.unanswered, PortOf(server));
        ASSERT_EQ(attempts.Made(), c.unanswered);
        FakeLinks silent(c.silent, PortOf(server), false, "127.0.0.1");
        ASSERT_EQ(silent.Made(), c.silent);
        // The burst has reached the server (a loaded one challenges the
        // links past three quarters of its 12 slots).
        if (c.silent > 0)
        {
            // Eight accepted links stay below the nine that make three quarters of 12, so this is
            // reached before challenges begin to hold the rest back.
            ASSERT_TRUE(WaitUntil([&] { return silent.Accepts() >= 8; }, 3000));
        }
        // Requests that never answer give no count to wait for, so a fixed pause lets them reach
        // the server.
        usleep(200 * 1000);

        ASSERT_TRUE(client.Startup(2, 0));
        const uint64_t start = NetKitGetTimeMS();
        ASSERT_TRUE(client.Connect("127.0.0.1", PortOf(server), "", 12, 500));
        NetKitPacket accepted;
        std::vector<uint8_t> seen;
        EXPECT_TRUE(WaitFor(client, kNetKitConnectionRequestAccepted, &accepted, 2000, &seen));
        EXPECT_LT(NetKitGetTimeMS() - start, 2000u);
        // Getting in is not enough: the attempt must not have been reported as failed before it
        // was accepted.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), kNetKitConnectionAttemptFailed), 0);
        EXPECT_TRUE(WaitFor(server, kNetKitNewIncomingConnection, nullptr, 1000));
    }
}

// A flood of requests that never answer, from 100 addresses: the loaded
// server answers each new request with a challenge, so the flood holds only
// the room it had before the load began. A client of the kit echoes and is
// greeted at once; a kit that never sees the challenge (built before it)
// connects while the server is not loaded and waits while it is.
TEST(NetKitPeerTest, DuringAFloodAClientIsGreetedAndOneThatCannotEchoOnlyBeforeIt)
{
    NetKitPeer server(Loopback());
    ASSERT_TRUE(server.Startup(8, 0));
    // Declared ahead of the peers built from their settings, so they are destroyed after them.
    ChallengeBlindness before, during;
    NetKitPeer early(before.Settings()), late(during.Settings()), client(Loopback());
    ASSERT_TRUE(early.Startup(2, 0) && late.Startup(2, 0) && client.Startup(2, 0));
    ASSERT_TRUE(early.Connect("127.0.0.1", PortOf(server), "", 12, 500));
    EXPECT_TRUE(WaitFor(early, kNetKitConnectionRequestAccepted, nullptr, 2000));
    // The server was not loaded yet and let this peer in without a challenge, which is why one
    // that cannot echo got through.
    EXPECT_EQ(before.Challenges(), 0);

    ConnectionFloodSettings settings;
    settings.port = PortOf(server);
    settings.rate = 3000;
    settings.durationMS = 1500;
    ConnectionFlood flood(settings);
    ASSERT_TRUE(flood.Start());
    // Gives the flood time to load the server before the real client dials; otherwise the client
    // might be let in as the early peer was.
    usleep(300 * 1000);

    const uint64_t start = NetKitGetTimeMS();
    ASSERT_TRUE(client.Connect("127.0.0.1", PortOf(server), "", 12, 500));
    EXPECT_TRUE(WaitFor(client, kNetKitConnectionRequestAccepted, nullptr, 2000));
    EXPECT_LT(NetKitGetTimeMS() - start, 2000u);
    ASSERT_TRUE(late.Connect("127.0.0.1", PortOf(server), "", 12, 500));
    // This wait has to end while the flood still runs. Of its 1500 ms, 300 went to the pause and
    // 600 go here, which leaves about 600 for greeting the client; a longer wait needs a longer
    // flood.
    EXPECT_FALSE(WaitFor(late, kNetKitConnectionRequestAccepted, nullptr, 600));
    // Shows that the late peer was kept out by a challenge it could not answer, and not by its
    // requests getting lost.
    EXPECT_GE(during.Challenges(), 1);
    flood.Wait();
    // At least two requests per millisecond over the run; a thinner flood would say little about a
    // loaded server.
    EXPECT_GE(flood.Sent(), 3000u);
    EXPECT_EQ(flood.Failed(), 0u);
    EXPECT_TRUE(early.IsConnected(ServerAddress(server)));
}
