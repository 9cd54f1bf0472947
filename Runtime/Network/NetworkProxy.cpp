// The network manager's proxy server branches: a server relayed through the
// proxy (136, the relayed 135 messages of its proxied clients, every send to
// them wrapped in 134) and a client that reaches its server through it (132,
// its sends wrapped in 133).
//
// Checks: 135 and 136 count only with use-proxy on and from the proxy's
// address; a 135 too short to hold its inner identifier is refused.
#include "Runtime/Network/NetworkManager.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Network/NetworkMessageIDs.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/ProxyMessages.h"
#include "Runtime/Core/Utilities/StringOperations.h"

namespace
{
// Used until another port is set. ResolveHostAddress fills in only the IP, so the port outlives
// the lookup.
const uint16_t kDefaultProxyPort = 10746;
std::string Text(const NetKitAddress& address)
{
    return NetKitAddressToString(address);
}

// A flag, then when set the 32-bit length and the bytes (132; 136 when the
// server has a password).
void WritePassword(NetKitBitStream& stream, const std::string& password)
{
    // An empty password is a single cleared bit. For "abc" the stream gets a set bit, the number 3
    // in 32 bits and three bytes without a terminator.
    stream.WriteBit(!password.empty());
    if (password.empty())
        return;
    stream.WriteUInt32(uint32_t(password.size()));
    stream.WriteBytes(password.data(), password.size());
}
} // namespace

void NetworkManager::ResetProxyState()
{
    m_UseProxy = false;
    m_ProxyAddress = NetKitAddress();
    // Comes after the assignment above, which replaces the whole address, port included.
    m_ProxyAddress.port = kDefaultProxyPort;
    m_ProxyPassword.clear();
    m_RelayPort = 0;
    m_ProxiedServer = NetKitAddress();
}

bool NetworkManager::ConnectToProxy()
{
    // Looks the host up only while the IP is 0, so a second call reuses the address found before.
    // A failed lookup logs the text and leaves the IP at 0, which the next test turns into false.
    ResolveHostAddress(m_ProxyAddress, m_ProxyHost.c_str(),
        "Cannot resolve proxy address, make sure you are connected to the internet before connecting to a server.");
    if (m_ProxyAddress.ip == 0)
        return false;
    std::string host = NetKitAddressToString(m_ProxyAddress, false);
    // The proxy's reply comes in later as a packet, and HandleProxyPacket recognises it by the
    // sender's address.
    return m_Peer->Connect(host.c_str(), m_ProxyAddress.port, m_ProxyPassword, 12, 500);
}

// The first player with this address decides. An unknown address gives false, so SendPacket sends
// to it directly.
bool NetworkManager::IsProxiedPlayer(const NetKitAddress& address) const
{
    for (const ConnectedPlayer& player : m_Players)
    {
        if (player.address == address)
            return player.proxied;
    }
    return false;
}

bool NetworkManager::SendPacket(const NetKitBitStream& stream, NetKitReliability reliability,
    const NetKitAddress& address)
{
    // A server decides for each receiver: a proxied player is reached by way of the proxy, a
    // directly connected one by the plain send at the end.
    if (m_PeerType == kServer && m_UseProxy && IsProxiedPlayer(address))
    {
        NetKitBitStream envelope;
        envelope.WriteUInt8(kProxyEnvelopeForClient);
        // All proxied clients share the one link to the proxy, so the envelope has to name the
        // client it is meant for. The client's own envelope below needs no address.
        envelope.WriteAddress(address);
        envelope.WriteBytes(stream.GetData(), stream.GetNumberOfBytesUsed());
        return m_Peer->Send(envelope, kNetKitHighPriority, reliability, 0, m_ProxyAddress, false);
    }
    // HandleProxyAccepted sets the server address to the proxy's, so what a client sends to its
    // server matches here and gets wrapped.
    if (m_PeerType != kServer && m_UseProxy && address == m_ProxyAddress)
    {
        NetKitBitStream envelope;
        envelope.WriteUInt8(kProxyEnvelopeForServer);
        envelope.WriteBytes(stream.GetData(), stream.GetNumberOfBytesUsed());
        return m_Peer->Send(envelope, kNetKitHighPriority, reliability, 0, m_ProxyAddress, false);
    }
    return m_Peer->Send(stream, kNetKitHighPriority, reliability, 0, address, false);
}

// True means the packet is finished with, even if it was only refused with an error; false leaves
// it to the caller.
bool NetworkManager::HandleProxyPacket(const NetKitPacket& packet, int identifier)
{
    // While no proxy address has been resolved the IP is 0 and no sender counts as the proxy.
    bool fromProxy = m_ProxyAddress.ip != 0 && packet.sender == m_ProxyAddress;
    switch (identifier)
    {
    case kNetKitConnectionRequestAccepted:
        if (!fromProxy || !m_UseProxy)
        {
            // With use-proxy off, a server reports the acceptance and ends there. A client returns
            // false instead, so a connection to that same address is left to the caller like any
            // other.
            if (fromProxy && m_PeerType == kServer)
            {
                NetError("Connected to proxy server but proxy support not enabled.");
                return true;
            }
            return false;
        }
        HandleProxyAccepted(packet);
        return true;
    case kNetKitConnectionAttemptFailed:
        // A server whose proxy cannot be reached is told so.
        if (!fromProxy || m_PeerType != kServer || !m_UseProxy)
            return false;
        NetError(FormatString("Failed to connect to proxy server at %s", Text(packet.sender).c_str()));
        // The server still counts as initialized, only without a relay: -1 is also what
        // HandleRelayAnswer sends when the proxy has no port to give.
        BroadcastNetworkMessage(kOnServerInitialized, -1);
        return true;
    case kNetKitInvalidPassword:
        if (!fromProxy)
            return false;
        // Runs for servers and clients alike; only a client also closes the link.
        FailedToConnect(identifier,
            "The proxy server is using a password and has refused our connection because we did not set it correctly.");
        // A refusal the proxy sent over its link (the server's password):
        // the link has no use left.
        if (m_PeerType != kServer)
            m_Peer->CloseConnection(packet.sender, true);
        return true;
    case kProxyServiceMessage:
    case kProxyRelayedMessage:
        // Relayed messages act in the name of other addresses, so all three conditions must hold
        // before one is unpacked. A refused one still returns true and does not reach the caller's
        // own handling.
        if (!fromProxy || !m_UseProxy || m_PeerType != kServer)
        {
            NetError(FormatString("Unhandled message %d from %s", identifier, Text(packet.sender).c_str()));
            return true;
        }
        if (identifier == kProxyServiceMessage)
            HandleRelayAnswer(packet);
        else
            HandleRelayedMessage(packet);
        return true;
    default:
        return false;
    }
}

void NetworkManager::HandleProxyAccepted(const NetKitPacket& packet)
{
    // The same acceptance starts two different requests: a server asks for a relay port, a client
    // asks to be passed on to its server.
    if (m_PeerType == kServer)
    {
        NetKitBitStream request;
        request.WriteUInt8(kProxyServiceMessage);
        request.WriteUInt32(1);
        // The proxy lets through only the clients that know it.
        const std::string password = m_Peer->GetIncomingPassword();
        // Without a password even the flag bit is left out, and the request ends after the number.
        // The client's request further down writes the flag in both cases.
        if (!password.empty())
            WritePassword(request, password);
        NetInfo(FormatString("Sending init req. to proxy server at %s", Text(packet.sender).c_str()));
        if (!m_Peer->Send(request, kNetKitHighPriority, kNetKitReliableOrdered, 0, packet.sender, false))
            NetError("Failed to send server init to proxy server.");
        return;
    }
    NetKitBitStream request;
    request.WriteUInt8(kProxyInitializationRequest);
    request.WriteUInt32(1);
    // The link itself leads only to the proxy, so the request has to name the server the client
    // wants to reach.
    request.WriteAddress(m_ProxiedServer);
    WritePassword(request, m_ConnectPassword);
    request.WriteBit(m_UseNat);
    request.WriteUInt32(1);
    // The relayed 129 comes from the proxy.
    m_ServerAddress = packet.sender;
    m_InitializationSentTo = packet.sender;
    NetInfo(FormatString("Sending init req. to %s, relayed through proxy", Text(m_ProxiedServer).c_str()));
    // Goes straight to the peer. SendPacket would wrap it in an envelope, because use-proxy is on
    // and the receiver is the proxy.
    if (!m_Peer->Send(request, kNetKitHighPriority, kNetKitReliableOrdered, 0, packet.sender, false))
        NetError("Failed to send client init to server.");
}

void NetworkManager::HandleRelayAnswer(const NetKitPacket& packet)
{
    uint32_t version = 0;
    uint16_t port = 0;
    // An answer that cannot be read is refused before the relay port changes, and no initialized
    // message goes out for it.
    if (!ReadRelayAnswer(packet.data.data(), packet.data.size(), version, port))
    {
        Refuse(kProxyServiceMessage, packet.sender, "no version and relay port");
        return;
    }
    NetFull(FormatString("Proxy version %d", int(version)));
    // Port 0 is the proxy's way of saying that it has none free. The stored relay port then stays
    // as it was.
    if (port == 0)
    {
        NetFull("Failed to initialize relay service from proxy server. No available ports reported.");
        BroadcastNetworkMessage(kOnServerInitialized, -1);
        return;
    }
    m_RelayPort = port;
    NetFull(FormatString("Successfully initialized relay service from proxy server. Using port %u.", unsigned(port)));
    // The parameter tells scripts how the start went: kProxiedServerPlayer with a relay port, -1
    // without one.
    BroadcastNetworkMessage(kOnServerInitialized, kProxiedServerPlayer);
}

// Rebuilds the packet as if the client had sent it directly, then passes it to the handlers by its
// inner identifier. Those handlers see the client's address as the sender, not the proxy's.
void NetworkManager::HandleRelayedMessage(const NetKitPacket& packet)
{
    NetKitPacket inner;
    size_t at = 0;
    if (!ReadRelayedMessage(packet.data.data(), packet.data.size(), inner.sender, at))
    {
        Refuse(kProxyRelayedMessage, packet.sender, "too short for its inner identifier");
        return;
    }
    // Drops everything before the inner identifier. If at is 7, byte 7 of the relayed data becomes
    // byte 0 of the inner packet.
    inner.data.assign(packet.data.begin() + long(at), packet.data.end());
    int identifier = GetPacketIdentifier(inner.data);
    std::string client = Text(inner.sender);
    switch (identifier)
    {
    case kNetKitRemoteCall:
    {
        // Failure comes back as text; an empty string means that the call went through.
        std::string error = m_Peer->DispatchRemoteCall(inner);
        if (!error.empty())
            NetError("Error receiving proxy RPC: " + error);
        break;
    }
    case kNetKitDisconnectionNotification:
        // Tests for a registered player first, so an address that was never registered, or is
        // already removed, does not reach RemovePlayer.
        if (FindPlayerByAddress(inner.sender) == kNoPlayer)
        {
            Refuse(kProxyRelayedMessage, packet.sender, "no such proxied client");
            break;
        }
        NetInfo(FormatString("A proxied client has disconnected from this server. Player ID %d, IP %s",
            FindPlayerByAddress(inner.sender), client.c_str()));
        // Must follow the log line, which still looks up the player number by this address.
        RemovePlayer(inner.sender);
        break;
    case kStateUpdate:
    case kStateInitial:
        NetFull(FormatString("State update from client %s, through proxy", client.c_str()));
        HandleStateMessage(inner);
        break;
    case kInitializationRequest:
    {
        // A separate stream over the same bytes, used only to log the version. The 8 skipped bits
        // are the identifier. The handler below gets the whole packet, and a message too short for
        // the version merely goes without the log line.
        NetKitBitStream version(inner.data.data(), inner.data.size());
        version.IgnoreBits(8);
        uint32_t proxyVersion = 0;
        if (version.ReadUInt32(proxyVersion))
            NetFull(FormatString("Proxy version %d", int(proxyVersion)));
        NetInfo(FormatString("Registering new proxied client %s", client.c_str()));
        // Raised just for this call and lowered right after it, so the mark does not carry over to
        // a client that registers directly later on.
        m_RegisteringProxied = true;
        HandleInitializationRequest(inner);
        m_RegisteringProxied = false;
        break;
    }
    default:
        NetError(FormatString("Unhandled relayed message %d from %s", identifier, client.c_str()));
        break;
    }
}
