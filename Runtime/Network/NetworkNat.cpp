// The network manager's NAT punch-through (client and server side) and its
// connection test.
#include "Runtime/Network/NetworkManager.h"

#include "Platform/netkit/NetKitTime.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Network/NetworkMessageIDs.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/ReachabilityTester.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <ctime>

namespace
{
// ResetNatState pairs this port with a zero IP. The address still counts as unresolved, because
// the checks below test only the IP.
const uint16_t kDefaultFacilitatorPort = 50005;
const uint16_t kDefaultTesterPort = 10737;
// One link for the facilitator and one for the game server: the facilitator link is still open
// when the punched-through server is connected to.
const int kGuidConnectLinks = 2;
const char* const kFacilitatorResolveError = "Cannot resolve facilitator address, make sure you are connected to the "
                                             "internet before connecting to a server with NAT punchthrough enabled";

int64_t WallSeconds()
{
    return int64_t(std::time(nullptr));
}

// Skips the one-byte identifier (8 bits) and reads the kit GUID behind it. The result goes only
// into log lines.
uint64_t ReadGUIDAfterIdentifier(const NetKitPacket& packet)
{
    NetKitBitStream in(packet.data.data(), packet.data.size());
    in.IgnoreBits(8);
    uint64_t guid = 0;
    in.ReadGUID(guid);
    return guid;
}
} // namespace

// The seconds source survives a reset, so a clock set through SetSecondsSource stays; WallSeconds
// only fills an empty one.
void NetworkManager::ResetNatState()
{
    m_UseNat = false;
    m_FacilitatorAddress = NetKitAddress();
    m_FacilitatorAddress.port = kDefaultFacilitatorPort;
    m_TesterAddress = NetKitAddress();
    m_TesterAddress.port = kDefaultTesterPort;
    m_Tester.reset();
    m_TesterResult = kConnectionTestUndetermined;
    m_NatTarget = 0;
    if (!m_Seconds)
        m_Seconds = WallSeconds;
}

void NetworkManager::SetSecondsSource(SecondsFunction source)
{
    // A tester gets this function through its constructor; the call does not pass it on to one
    // that already exists.
    m_Seconds = source ? source : WallSeconds;
}

void NetworkManager::ResolveFacilitatorAddress()
{
    if (!m_FacilitatorHost.empty())
        ResolveHostAddress(m_FacilitatorAddress, m_FacilitatorHost.c_str(), kFacilitatorResolveError);
}

// Needs a started peer. True means only that the connect request went out; the link itself is
// reported later by a packet that reaches HandleFacilitatorAccepted.
bool NetworkManager::ConnectToFacilitator()
{
    ResolveHostAddress(m_FacilitatorAddress, m_FacilitatorHost.c_str(), kFacilitatorResolveError);
    if (m_FacilitatorAddress.ip == 0)
        return false;
    m_NatPunchthrough.AddFacilitator(m_FacilitatorAddress);
    // The host alone, since the port is a separate argument of Connect.
    std::string host = NetKitAddressToString(m_FacilitatorAddress, false);
    return m_Peer->Connect(host.c_str(), m_FacilitatorAddress.port, std::string(), 12, 500);
}

// Success means only that the facilitator was asked. The rest runs from packets: its acceptance
// starts the punch-through, and a successful punch-through starts the link to the server. Later
// punch-through failures reach scripts as kOnFailedToConnect.
int NetworkManager::ConnectToGuid(uint64_t guid, const std::string& password)
{
    Disconnect(200, true);
    m_UseNat = true;
    if (!m_Peer->Startup(kGuidConnectLinks, 0))
    {
        NetError("Failed to initialize network connection before connecting.");
        return kCouldNotStartPeer;
    }
    // Gives the same code as a failed Startup, so only the log tells the two apart.
    if (!ConnectToFacilitator())
    {
        NetError(FormatString("Failed to connect to NAT facilitator at %s\n",
            NetKitAddressToString(m_FacilitatorAddress).c_str()));
        return kCouldNotStartPeer;
    }
    NetInfo(FormatString("Sent connect request to facilitator at %s\n", NetKitAddressToString(m_FacilitatorAddress).c_str()));
    // Kept until the punch-through succeeds, as the server link that needs it is made only then.
    if (!password.empty())
        m_ConnectPassword = password;
    // A nonzero target is what makes HandleFacilitatorAccepted begin. Setting it after the request
    // is in time, because the answer is dispatched in a later NetworkUpdate.
    m_NatTarget = guid;
    return kConnectionSucceeded;
}

// True means the packet is used up here. Accepted and incoming connections also occur for ordinary
// links, so the sender's address decides whether they belong to this code.
bool NetworkManager::HandleNatPacket(const NetKitPacket& packet, int identifier)
{
    // Without the IP test, an unresolved address could be compared as if it were a real
    // facilitator.
    bool fromFacilitator = m_FacilitatorAddress.ip != 0 && packet.sender == m_FacilitatorAddress;
    switch (identifier)
    {
    case kNetKitConnectionRequestAccepted:
        if (!fromFacilitator)
            return false;
        HandleFacilitatorAccepted(packet);
        return true;
    case kNetKitNewIncomingConnection:
        // The tester connecting back from its own address and port.
        if (m_Tester == nullptr || m_TesterAddress.ip == 0 || packet.sender != m_TesterAddress)
            return false;
        // The tester must be told as well, because PollConnectionTester overwrites m_TesterResult
        // with whatever the tester reports.
        m_Tester->ReportConnectedBack();
        m_TesterResult = kConnectionTestReachable;
        // This link was only a probe, so it is closed and never handled as a player's.
        m_Peer->CloseConnection(packet.sender, true);
        return true;
    case kNetKitNatTargetNotConnected:
    case kNetKitNatTargetConnectionLost:
    case kNetKitNatPunchthroughFailed:
    case kNetKitNatPunchthroughSucceeded:
        HandlePunchthroughResult(packet, identifier);
        return true;
    default:
        return false;
    }
}

void NetworkManager::HandleFacilitatorAccepted(const NetKitPacket& packet)
{
    std::string facilitator = NetKitAddressToString(packet.sender);
    NetInfo(FormatString("Connected to facilitator at %s\n", facilitator.c_str()));
    // A server, or a client with no target, only needs the link to be up.
    if (m_PeerType == kServer || m_NatTarget == 0)
        return;
    std::string target = NetKitGUIDToString(m_NatTarget);
    NetInfo(FormatString("Doing NAT punch through to %s using %s\n", target.c_str(), facilitator.c_str()));
    m_NatPunchthrough.OpenNAT(*m_Peer, m_NatTarget, packet.sender);
}

void NetworkManager::HandlePunchthroughResult(const NetKitPacket& packet, int identifier)
{
    std::string from = NetKitAddressToString(packet.sender);
    std::string facilitator = NetKitAddressToString(m_FacilitatorAddress);
    switch (identifier)
    {
    case kNetKitNatPunchthroughSucceeded:
    {
        // The second byte is nonzero on the side that asked: 1 counts as asked, while 0 or a
        // packet of one byte counts as accepted from the other side.
        bool asked = packet.data.size() > 1 && packet.data[1] != 0;
        if (!asked)
        {
            NetInfo(FormatString("Successfully accepted NAT punchthrough connection from %s\n", from.c_str()));
            return;
        }
        // Only the target this client asked for is connected to.
        if (m_PeerType == kServer || m_NatTarget == 0 || packet.senderGUID != m_NatTarget)
        {
            Refuse(identifier, packet.sender, "no punch-through to it was asked for");
            return;
        }
        NetInfo(FormatString("Successfully performed NAT punchthrough to %s\n", from.c_str()));
        m_ServerAddress = packet.sender;
        // Cleared before the link starts, so a second success packet for the same target finds 0
        // and is refused.
        m_NatTarget = 0;
        StartClientLink(packet.sender, m_ConnectPassword);
        return;
    }
    case kNetKitNatTargetNotConnected:
        NetError(FormatString("NAT target %s not connected to NAT facilitator %s\n",
            NetKitGUIDToString(ReadGUIDAfterIdentifier(packet)).c_str(), facilitator.c_str()));
        // Scripts receive the packet identifier as the error value.
        BroadcastNetworkMessage(kOnFailedToConnect, identifier);
        return;
    case kNetKitNatTargetConnectionLost:
        NetError(FormatString("Connection to target %s lost\n", NetKitGUIDToString(ReadGUIDAfterIdentifier(packet)).c_str()));
        BroadcastNetworkMessage(kOnFailedToConnect, identifier);
        return;
    default:
    {
        // Here only the top bit marks the initiator, unlike the success packet: 0x81 & 0x80 is
        // 0x80, so initiated; 0x01 & 0x80 is 0, so receiving. Only the initiator tells scripts, as
        // only it has a connect that failed.
        bool initiated = packet.data.size() > 1 && (packet.data[1] & 0x80) != 0;
        std::string target = NetKitGUIDToString(m_NatTarget);
        if (initiated)
        {
            NetError(FormatString("Initiating NAT punchthrough attempt to target %s failed\n", target.c_str()));
            BroadcastNetworkMessage(kOnFailedToConnect, identifier);
        }
        else
            NetError(FormatString("Receiving NAT punchthrough attempt from target %s failed\n", target.c_str()));
        return;
    }
    }
}

void NetworkManager::SetConnectionTesterAddress(const NetKitAddress& address)
{
    m_TesterAddress = address;
    if (m_Tester == nullptr)
        m_Tester.reset(new ReachabilityTester(m_TesterAddress, m_KitSettings, m_Seconds));
    // An existing tester still holds the old address. The stored result is dropped too, or
    // TestConnection would return the old endpoint's answer.
    m_Tester->SetAddress(address);
    m_TesterResult = kConnectionTestUndetermined;
}

int NetworkManager::TestConnection(bool force, bool natTest)
{
    if (m_TesterResult != kConnectionTestUndetermined && !force)
        return m_TesterResult;
    // The host name is looked up only when no tester exists; one made by
    // SetConnectionTesterAddress already has its address.
    if (m_Tester == nullptr)
    {
        ResolveHostAddress(m_TesterAddress, m_TesterHost.c_str(),
            "Cannot resolve connection tester address, you must be connected to the internet before performing this "
            "or set the address to something accessible to you.");
        m_Tester.reset(new ReachabilityTester(m_TesterAddress, m_KitSettings, m_Seconds));
    }
    // Start's result may still be undetermined; PollConnectionTester then keeps it up to date.
    m_TesterResult = m_Tester->Start(natTest, m_PeerType == kServer, m_Peer->GetInternalAddress().port);
    return m_TesterResult;
}

void NetworkManager::PollConnectionTester()
{
    if (m_Tester != nullptr)
        m_TesterResult = m_Tester->Poll(m_Peer->GetInternalAddress().port);
}
