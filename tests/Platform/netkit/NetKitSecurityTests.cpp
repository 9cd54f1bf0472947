/*
 * Checks the sealed link twice: on bare key pairs in memory, and between two real peers whose
 * incoming datagrams are watched. A filter on each peer looks for known marks in the raw bytes and
 * can damage one datagram on demand, while the test reads what the peers report. The same traffic
 * also runs unsealed, to prove that the filter would find the marks if they were there. Security
 * has to be set up before a server starts, so the shared fixture does it in that order.
 */
#include "NetKitTestPeers.h"

#include "Platform/netkit/NetKitSecureLink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const char kPasswordMark[] = "PASSWORD-MARK-7c1";
const char kPayloadMark[] = "PAYLOAD-MARK-93e";

// The password travels as a kit string after a byte: its whole bytes.
const std::vector<uint8_t>& PasswordOnTheWire()
{
    // Built once, on first use. The first byte is the filler that puts the string on a byte
    // boundary, and the last is left off because it may be only partly filled. What remains can be
    // searched for as plain bytes.
    static const std::vector<uint8_t> bytes = [] {
        NetKitBitStream stream;
        stream.WriteUInt8(0);
        stream.WriteString(kPasswordMark);
        return std::vector<uint8_t>(stream.GetData() + 1, stream.GetData() + stream.GetNumberOfBytesUsed() - 1);
    }();
    return bytes;
}

// Sees every datagram a peer receives: whether a marker ever showed, and
// (once armed) flips the last byte of the next datagram of at least
// flipFromBytes, which ends with the one packet it carries.
struct Wire
{
    std::atomic<int> datagrams { 0 };
    std::atomic<bool> sawPassword { false };
    std::atomic<bool> sawPayload { false };
    // Zero means not armed. Any other value is the smallest datagram length that will be damaged,
    // which lets a test pass over small control traffic.
    std::atomic<size_t> flipFromBytes { 0 };
    std::atomic<int> flipped { 0 };
    static bool Filter(uint8_t* data, size_t length, void* self)
    {
        Wire& wire = *static_cast<Wire*>(self);
        ++wire.datagrams;
        if (Contains(data, length, PasswordOnTheWire()))
            wire.sawPassword = true;
        if (Contains(data, length, kPayloadMark))
            wire.sawPayload = true;
        size_t from = wire.flipFromBytes;
        if (from != 0 && length >= from)
        {
            // Disarms before the change, so one arming damages one datagram. The marks were
            // searched for above, on the bytes as they arrived.
            wire.flipFromBytes = 0;
            data[length - 1] ^= 0x40;
            ++wire.flipped;
        }
        // Damaged or not, the datagram is passed on, so it is the peer that has to notice the
        // change.
        return false;
    }
};

NetKitPeerSettings Watched(Wire& wire)
{
    NetKitPeerSettings settings = Loopback();
    settings.datagramFilter = Wire::Filter;
    settings.datagramFilterUserData = &wire;
    return settings;
}

// A server (secure or not) with a password, and a client linked to it.
struct Pair
{
    // Declared before the peers: the constructor hands their addresses to the peers' settings, and
    // they must still exist while the peers are being destroyed.
    Wire serverWire, clientWire;
    NetKitPeer server, client;
    NetKitAddress serverAddress, clientAddress;
    explicit Pair(bool secure)
        : server(Watched(serverWire)), client(Watched(clientWire))
    {
        // Has to come before Startup, since an active peer refuses to change its security.
        if (secure)
        {
            EXPECT_TRUE(server.InitializeSecurity());
        }
        // EXPECT and not ASSERT, because a failing ASSERT returns from the function and so cannot
        // be used in a constructor.
        EXPECT_TRUE(server.Startup(4, 0));
        server.SetIncomingPassword(kPasswordMark);
        EXPECT_TRUE(client.Startup(2, 0));
    }
    // Stops at the first step that fails and then leaves both addresses unset, so callers must
    // check the result before sending.
    bool Link()
    {
        NetKitPacket accepted, incoming;
        if (!client.Connect("127.0.0.1", server.GetInternalAddress().port, kPasswordMark, 4, 250)
            || !WaitFor(client, kNetKitConnectionRequestAccepted, &accepted)
            || !WaitFor(server, kNetKitNewIncomingConnection, &incoming))
            return false;
        serverAddress = accepted.sender;
        clientAddress = incoming.sender;
        return true;
    }
};
}

TEST(NetKitSecureLinkTest, SealedPacketsOpenOnlyOnTheOtherSideAndUnchanged)
{
    NetKitSecureLink a, b, stranger;
    ASSERT_TRUE(a.Generate() && b.Generate() && stranger.Generate());
    // The flag must differ between the two ends, as it sets which direction each one seals. The
    // stranger takes a's key too, but a agreed with b and not with it.
    ASSERT_TRUE(a.Agree(b.GetPublicKey(), true));
    ASSERT_TRUE(b.Agree(a.GetPublicKey(), false));
    ASSERT_TRUE(stranger.Agree(a.GetPublicKey(), false));

    const uint8_t text[] = "state of view 7";
    std::vector<uint8_t> sealed, opened;
    a.Seal(text, sizeof text, sealed);
    // The text counts its closing zero, so 16 bytes go in and 16 plus the overhead come out.
    ASSERT_EQ(sealed.size(), sizeof text + NetKitSecureLink::kOverheadBytes);
    EXPECT_FALSE(Contains(sealed.data(), sealed.size(), "state"));
    ASSERT_TRUE(b.Open(sealed.data(), sealed.size(), opened));
    EXPECT_EQ(std::vector<uint8_t>(text, text + sizeof text), opened);

    // A sender cannot open its own direction; another key pair opens nothing.
    opened.clear();
    EXPECT_FALSE(a.Open(sealed.data(), sealed.size(), opened));
    EXPECT_FALSE(stranger.Open(sealed.data(), sealed.size(), opened));
    // Flips one bit in each byte in turn, overhead included, so no part of a sealed packet can
    // change unnoticed.
    for (size_t i = 0; i < sealed.size(); ++i)
    {
        std::vector<uint8_t> changed = sealed;
        changed[i] ^= 1;
        EXPECT_FALSE(b.Open(changed.data(), changed.size(), opened)) << "byte " << i;
    }
    // One byte less than the overhead cannot hold even an empty message, so it has to be refused
    // by its length.
    EXPECT_FALSE(b.Open(sealed.data(), NetKitSecureLink::kOverheadBytes - 1, opened));
    // Cleared before the failed attempts and still empty after them: a refused packet gives out no
    // partial text.
    EXPECT_TRUE(opened.empty());

    // Two seals of the same text differ (a new nonce each time).
    std::vector<uint8_t> again;
    a.Seal(text, sizeof text, again);
    EXPECT_NE(sealed, again);

    // A key that gives no secret (the zero point) is refused.
    NetKitSecureLink c;
    ASSERT_TRUE(c.Generate());
    const uint8_t zero[NetKitSecureLink::kPublicKeyBytes] = {};
    EXPECT_FALSE(c.Agree(zero, true));
    EXPECT_FALSE(c.IsAgreed());
}

TEST(NetKitPeerSecurityTest, ASecureServerLeavesNoPasswordOrPayloadOnTheWire)
{
    for (bool secure : { false, true })
    {
        SCOPED_TRACE(secure ? "secure" : "in the clear");
        // Guards the search itself: a pattern of only a few bytes could turn up by chance.
        ASSERT_GE(PasswordOnTheWire().size(), 8u);
        Pair pair(secure);
        ASSERT_TRUE(pair.Link());
        std::string payload = std::string(kPayloadMark) + " of the state";
        ASSERT_TRUE(pair.client.Send(Payload(140, payload), kNetKitHighPriority, kNetKitReliableOrdered, 0,
            pair.serverAddress, false));
        // Sent the other way and under another identifier, so that both directions and both kinds
        // of delivery are watched.
        ASSERT_TRUE(pair.server.Send(Payload(141, payload), kNetKitHighPriority, kNetKitUnreliableSequenced, 0,
            pair.clientAddress, false));
        NetKitPacket atServer, atClient;
        ASSERT_TRUE(WaitFor(pair.server, 140, &atServer));
        ASSERT_TRUE(WaitFor(pair.client, 141, &atClient));
        EXPECT_EQ(TextOf(atServer), payload);
        EXPECT_EQ(TextOf(atClient), payload);
        // In the clear both marks travel as they are: the capture sees them.
        EXPECT_EQ(pair.serverWire.sawPassword.load(), !secure);
        EXPECT_EQ(pair.serverWire.sawPayload.load(), !secure);
        EXPECT_EQ(pair.clientWire.sawPayload.load(), !secure);
        // The password travels only from client to server, so the client's own incoming traffic
        // never shows it, sealed or not.
        EXPECT_FALSE(pair.clientWire.sawPassword.load());
    }
}

TEST(NetKitPeerSecurityTest, AFlippedByteIsDroppedAndReportedOnceAndTheLinkGoesOn)
{
    Pair pair(true);
    ASSERT_TRUE(pair.Link());
    std::string payload(200, 'x');
    // Armed only after the link is up, so the handshake stays whole. The 200-byte payload makes
    // its datagram longer than 150, while the small ones between the peers pass untouched.
    pair.serverWire.flipFromBytes = 150;
    ASSERT_TRUE(pair.client.Send(Payload(140, payload), kNetKitHighPriority, kNetKitUnreliableSequenced, 0,
        pair.serverAddress, false));
    std::vector<uint8_t> seen;
    NetKitPacket tampered;
    ASSERT_TRUE(WaitFor(pair.server, kNetKitModifiedPacket, &tampered, 3000, &seen));
    EXPECT_EQ(tampered.sender, pair.clientAddress);
    EXPECT_EQ(pair.serverWire.flipped.load(), 1);

    ASSERT_TRUE(pair.client.Send(Payload(142, "after"), kNetKitHighPriority, kNetKitReliableOrdered, 0,
        pair.serverAddress, false));
    NetKitPacket after;
    ASSERT_TRUE(WaitFor(pair.server, 142, &after, 3000, &seen));
    EXPECT_EQ(TextOf(after), "after");
    // No packet 0 is expected and the result is ignored: this only gathers whatever else arrives
    // within 200 ms, such as a second report.
    WaitFor(pair.server, 0, nullptr, 200, &seen);
    int reports = 0, changed = 0;
    for (uint8_t id : seen)
    {
        // A comparison adds 0 or 1, so these count the reports and any delivery of the damaged
        // packet over all three waits.
        reports += id == kNetKitModifiedPacket;
        changed += id == 140;
    }
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(changed, 0);
}

TEST(NetKitPeerSecurityTest, SecurityIsSetWhileInactiveAndRefusalsStillArrive)
{
    Pair pair(true);
    EXPECT_TRUE(pair.server.IsSecure());
    // Active: refused, and nothing changes.
    EXPECT_FALSE(pair.server.InitializeSecurity());
    EXPECT_TRUE(pair.server.IsSecure());
    // The client is active as well, so it is refused for the same reason and stays unsecured.
    EXPECT_FALSE(pair.client.InitializeSecurity());
    EXPECT_FALSE(pair.client.IsSecure());

    // A wrong password is refused over the sealed link.
    ASSERT_TRUE(pair.client.Connect("127.0.0.1", pair.server.GetInternalAddress().port, "wrong", 4, 250));
    ASSERT_TRUE(WaitFor(pair.client, kNetKitInvalidPassword));
    // And the right one gets in after it.
    usleep(100 * 1000);
    ASSERT_TRUE(pair.Link());

    // The server must be inactive before its security can be changed, so the shutdown comes first.
    pair.server.Shutdown(0);
    pair.server.DisableSecurity();
    EXPECT_FALSE(pair.server.IsSecure());
    EXPECT_TRUE(pair.server.InitializeSecurity());
}
