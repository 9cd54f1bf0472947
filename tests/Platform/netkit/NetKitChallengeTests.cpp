// A loaded server's stateless challenge: what makes an echo good, and a
// server that admits a request only behind a good echo of its own
// challenge for the requester's address and port, made lately.
#include "Platform/netkit/NetKitChallenge.h"
#include <enet/protocol.h>
#include "Support/FakeLinks.h"
#include "NetKitTestPeers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <functional>
#include <unistd.h>
#include <vector>

namespace
{
std::vector<uint8_t> EchoOf(const uint8_t* challenge)
{
    std::vector<uint8_t> echo(challenge, challenge + kNetKitChallengeBytes);
    std::memcpy(echo.data(), "ORXE", 4);
    return echo;
}

// A bare ENet host on a loopback address of its own, connecting to a kit
// server on 127.0.0.1; it counts the server's challenges, keeps the last,
// and echoes whichever challenge a test gives it with its own request.
class ChallengedHost
{
public:
    ChallengedHost(const char* from, uint16_t port)
    {
        enet_initialize();
        ENetAddress local;
        local.host = inet_addr(from);
        local.port = 0;
        m_Host = enet_host_create(&local, 1, 3, 0, 0);
        if (m_Host == nullptr)
            return;
        m_Host->intercept = &ChallengedHost::Intercept;
        ENetAddress server;
        server.host = inet_addr("127.0.0.1");
        server.port = port;
        m_Peer = enet_host_connect(m_Host, &server, 3, 0);
    }

    ~ChallengedHost()
    {
        if (m_Host)
            enet_host_destroy(m_Host);
    }

    bool Made() const { return m_Peer != nullptr; }
    int Challenges() const { return m_Challenges; }
    const uint8_t* LastChallenge() const { return m_Last; }
    // ENet's connect event: the server took the request.
    bool Admitted() const { return m_Admitted; }

    // Services the host until done answers true, at most timeoutMS.
    bool PumpUntil(const std::function<bool()>& done, uint32_t timeoutMS)
    {
        const uint64_t end = NetKitGetTimeMS() + timeoutMS;
        while (!done())
        {
            if (NetKitGetTimeMS() >= end)
                return false;
            s_Servicing = this;
            ENetEvent event;
            while (enet_host_service(m_Host, &event, 0) > 0)
            {
                m_Admitted |= event.type == ENET_EVENT_TYPE_CONNECT;
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(event.packet);
            }
            s_Servicing = nullptr;
            usleep(1000);
        }
        return true;
    }

    void Echo(const uint8_t* challenge)
    {
        std::vector<uint8_t> echo;
        ASSERT_TRUE(WriteEcho(challenge, *m_Peer, m_Host->serviceTime, echo));
        ENetBuffer buffer = { echo.data(), echo.size() };
        ASSERT_EQ(enet_socket_send(m_Host->socket, &m_Peer->address, &buffer, 1), int(echo.size()));
    }

    // The request alone, its header without the sent time, which ENet
    // takes as a request all the same.
    void SendRequestWithoutSentTime()
    {
        std::vector<uint8_t> echo;
        ASSERT_TRUE(WriteEcho(m_Last, *m_Peer, m_Host->serviceTime, echo));
        std::vector<uint8_t> request(echo.begin() + kNetKitEchoPrefixBytes, echo.end());
        request[0] &= uint8_t(~(ENET_PROTOCOL_HEADER_FLAG_SENT_TIME >> 8));
        request.erase(request.begin() + 2, request.begin() + 4);
        ENetBuffer buffer = { request.data(), request.size() };
        ASSERT_EQ(enet_socket_send(m_Host->socket, &m_Peer->address, &buffer, 1), int(request.size()));
    }

private:
    static int Intercept(ENetHost* host, ENetEvent*)
    {
        ChallengedHost* self = s_Servicing;
        if (self == nullptr || !IsChallengeDatagram(host->receivedData, host->receivedDataLength))
            return 0;
        std::memcpy(self->m_Last, host->receivedData, kNetKitChallengeBytes);
        ++self->m_Challenges;
        return 1;
    }

    static ChallengedHost* s_Servicing;
    ENetHost* m_Host = nullptr;
    ENetPeer* m_Peer = nullptr;
    int m_Challenges = 0;
    uint8_t m_Last[kNetKitChallengeBytes] = {};
    bool m_Admitted = false;
};

ChallengedHost* ChallengedHost::s_Servicing = nullptr;
} // namespace

TEST(NetKitChallenge, AnEchoIsGoodOnlyFromItsAddressAndPortInItsSlotOrTheNext)
{
    const uint32_t ip = inet_addr("127.0.0.1");
    const uint16_t port = 40000;
    const uint32_t slot = 5000;
    uint8_t challenge[kNetKitChallengeBytes];
    ASSERT_TRUE(WriteChallenge(ip, port, slot, challenge));
    EXPECT_TRUE(IsChallengeDatagram(challenge, sizeof challenge));
    // Nothing is kept: the same address, port and slot make the same challenge.
    uint8_t again[kNetKitChallengeBytes];
    ASSERT_TRUE(WriteChallenge(ip, port, slot, again));
    EXPECT_EQ(std::memcmp(challenge, again, sizeof challenge), 0);

    struct Case
    {
        const char* name;
        uint32_t ip;
        uint16_t port;
        uint32_t slotNow;
        int flippedByte;
        bool good;
    };
    const Case cases[] = {
        { "as made", ip, port, slot, -1, true },
        { "in the next slot", ip, port, slot + 1, -1, true },
        { "two slots later", ip, port, slot + 2, -1, false },
        { "a slot before it was made", ip, port, slot - 1, -1, false },
        { "from another address", inet_addr("127.0.0.2"), port, slot, -1, false },
        { "from another port", ip, uint16_t(port + 1), slot, -1, false },
        // The slot's last byte: the slot after, which the time would allow.
        { "with its slot moved on", ip, port, slot + 1, 7, false },
        { "with its digest changed", ip, port, slot, 15, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> echo = EchoOf(challenge);
        if (c.flippedByte >= 0)
            echo[size_t(c.flippedByte)] ^= 1;
        EXPECT_EQ(VerifyEcho(echo.data(), echo.size(), c.ip, c.port, c.slotNow), c.good);
    }
    // A challenge is no echo.
    EXPECT_FALSE(VerifyEcho(challenge, sizeof challenge, ip, port, slot));
}

TEST(NetKitChallenge, ALoadedServerAdmitsOnlyAnEchoOfTheRequestersOwnRecentChallenge)
{
    NetKitPeerSettings settings = Loopback();
    settings.challengeSlotMS = 200;
    NetKitPeer server(settings);
    ASSERT_TRUE(server.Startup(8, 0));
    const uint16_t port = server.GetInternalAddress().port;
    // Requests that never answer from an address of their own hold the
    // slots a loaded server lets them have, for ENet's time-out (seconds).
    UnansweredAttempts load(16, port, "127.0.0.3");
    ASSERT_EQ(load.Made(), 16);
    usleep(100 * 1000);

    ChallengedHost witness("127.0.0.1", port), forger("127.0.0.2", port), late("127.0.0.4", port);
    ASSERT_TRUE(witness.Made() && forger.Made() && late.Made());
    for (ChallengedHost* host : { &witness, &forger, &late })
    {
        ASSERT_TRUE(host->PumpUntil([&] { return host->Challenges() == 1; }, 2000));
        EXPECT_FALSE(host->Admitted());
    }
    uint8_t kept[kNetKitChallengeBytes];
    std::memcpy(kept, late.LastChallenge(), sizeof kept);
    // Long enough for the server's answer, short of a slot.
    const auto settle = [](ChallengedHost& host) { host.PumpUntil([] { return false; }, 100); };

    // A request in another form of ENet's header is challenged as well.
    witness.SendRequestWithoutSentTime();
    settle(witness);
    EXPECT_GE(witness.Challenges(), 2);
    EXPECT_FALSE(witness.Admitted());

    // Another address's challenge is answered with a challenge of its own.
    forger.Echo(witness.LastChallenge());
    settle(forger);
    EXPECT_GE(forger.Challenges(), 2);
    EXPECT_FALSE(forger.Admitted());
    forger.Echo(forger.LastChallenge());
    EXPECT_TRUE(forger.PumpUntil([&] { return forger.Admitted(); }, 1000));

    // Over two slots on, its own challenge is stale.
    usleep(500 * 1000);
    late.Echo(kept);
    settle(late);
    EXPECT_GE(late.Challenges(), 2);
    EXPECT_FALSE(late.Admitted());
    late.Echo(late.LastChallenge());
    EXPECT_TRUE(late.PumpUntil([&] { return late.Admitted(); }, 1000));
}
