/*
 * Tells a peer its configured NAT type and tests whether its listening port can be reached. The
 * test spans several packets: a request starts a link to the asker's address at the given port and
 * is remembered in m_ConnectBacks, and the later accepted or failed packet from that address finds
 * the entry, settles it and removes it.
 */
#include "tools/orrex-netservices/ConnectionTester.h"

#include "Platform/netkit/NetKitTypes.h"

#include <arpa/inet.h>

namespace
{
const uint8_t kConnectBackRequest = 253;
const uint8_t kCannotConnectBack = 254;

std::pair<uint32_t, uint16_t> Key(const NetKitAddress& address)
{
    return std::make_pair(address.ip, address.port);
}
} // namespace

ConnectionTester::ConnectionTester(const ConnectionTesterSettings& settings)
    : NetService(settings.report), m_Settings(settings)
{
}

void ConnectionTester::OnStart()
{
    if (m_Settings.banAll)
        m_Peer.AddToBanList(inet_addr("127.0.0.1"));
}

void ConnectionTester::CannotConnectBack(const NetKitAddress& asker)
{
    uint8_t answer = kCannotConnectBack;
    Send(&answer, 1, asker);
    Report("could not connect back to " + NetKitAddressToString(asker));
}

void ConnectionTester::HandlePacket(const NetKitPacket& packet)
{
    std::string from = NetKitAddressToString(packet.sender);
    switch (packet.data[0])
    {
    case kNetKitNatTypeDetectionRequest:
    {
        uint8_t answer[2] = { kNetKitNatTypeDetectionResult, m_Settings.natType };
        Send(answer, sizeof answer, packet.sender);
        Report("told " + from + " NAT type " + std::to_string(m_Settings.natType));
        break;
    }
    case kConnectBackRequest:
    {
        NetKitBitStream in(packet.data.data(), packet.data.size());
        in.IgnoreBits(8);
        uint32_t port = 0;
        // The port arrives as 32 bits and is checked before it is narrowed: 65537 would otherwise
        // turn into port 1.
        if (!in.ReadUInt32(port) || port == 0 || port > 65535)
        {
            Report("refused a malformed connect-back request from " + from);
            break;
        }
        NetKitAddress target = packet.sender;
        target.port = uint16_t(port);
        std::string host = NetKitAddressToString(target, false);
        // A false from Connect is answered at once; an attempt that fails later comes back as one
        // of the failure packets below.
        if (m_Settings.noConnectBack || !m_Peer.Connect(host.c_str(), target.port, std::string(), 4, 250))
        {
            CannotConnectBack(packet.sender);
            break;
        }
        // Keyed by the target, since the result packet comes from there and not from the asker's
        // own port. A second request for the same target replaces the first asker.
        m_ConnectBacks[Key(target)] = packet.sender;
        Report("connecting back to " + NetKitAddressToString(target));
        break;
    }
    case kNetKitConnectionRequestAccepted:
    {
        // An acceptance with no entry belongs to no pending test and is ignored.
        auto found = m_ConnectBacks.find(Key(packet.sender));
        if (found == m_ConnectBacks.end())
            break;
        Report("connected back to " + from);
        m_ConnectBacks.erase(found);
        m_Peer.CloseConnection(packet.sender, true);
        break;
    }
    case kNetKitConnectionAttemptFailed:
    case kNetKitNoFreeIncomingConnections:
    case kNetKitInvalidPassword:
    case kNetKitConnectionBanned:
    {
        auto found = m_ConnectBacks.find(Key(packet.sender));
        if (found == m_ConnectBacks.end())
            break;
        // The asker is passed by reference into the map entry, so the answer must go out before
        // the erase.
        CannotConnectBack(found->second);
        m_ConnectBacks.erase(found);
        break;
    }
    default:
        break;
    }
}
