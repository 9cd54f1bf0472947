/*
 * Relays messages between clients and the servers that asked for it, with two maps as its session
 * state: m_Servers holds a password per relaying server, m_Clients the server each client joined.
 * A server has to register through HandleRelayRequest before HandleConnectRequest accepts clients
 * for it. From then on client messages leave through RelayToServer, marked with the client's
 * address, and HandleToClient unwraps a server's envelope once m_Clients confirms the pair.
 * HandleGone undoes the entries when either side's link ends.
 */
#include "tools/orrex-netservices/ProxyServer.h"

#include "Platform/netkit/NetKitTypes.h"

namespace
{
// As first bytes, 132, 133, 134 and 136 arrive here, and 136 also starts the answer to a relay
// request. 135 only goes out, and 131 travels inside it.
const uint8_t kInitializationRequest = 131;
const uint8_t kProxyInitializationRequest = 132;
const uint8_t kProxyEnvelopeForServer = 133;
const uint8_t kProxyEnvelopeForClient = 134;
const uint8_t kProxyRelayedMessage = 135;
const uint8_t kProxyServiceMessage = 136;
const uint32_t kProxyVersion = 1;
// The identifier and an address: where an envelope's message starts.
const size_t kEnvelopeBytes = 7;

// A password as 132 and 136 carry it: a flag, then when set a 32-bit length
// and the bytes. False when it is cut short.
bool ReadPassword(NetKitBitStream& in, std::string& password)
{
    bool hasPassword = false;
    uint32_t length = 0;
    password.clear();
    if (!in.ReadBit(hasPassword))
        return false;
    if (!hasPassword)
        return true;
    // The claimed length is held against the bytes really left before the string is resized, so a
    // wrong length cannot cause a huge allocation. With 80 bits unread, 10 passes and 11 fails.
    if (!in.ReadUInt32(length) || length > in.GetNumberOfUnreadBits() / 8)
        return false;
    password.resize(length);
    return length == 0 || in.ReadBytes(&password[0], length);
}
} // namespace

ProxyServer::ProxyServer(const ProxyServerSettings& settings) : NetService(settings.report), m_Settings(settings) {}

void ProxyServer::OnStop()
{
    m_Servers.clear();
    m_Clients.clear();
}

void ProxyServer::HandlePacket(const NetKitPacket& packet)
{
    switch (packet.data[0])
    {
    case kProxyServiceMessage:
        HandleRelayRequest(packet);
        break;
    case kProxyInitializationRequest:
        HandleConnectRequest(packet);
        break;
    case kProxyEnvelopeForServer:
        HandleFromClient(packet);
        break;
    case kProxyEnvelopeForClient:
        HandleToClient(packet);
        break;
    case kNetKitDisconnectionNotification:
    case kNetKitConnectionLost:
        HandleGone(packet.sender);
        break;
    default:
        break;
    }
}

void ProxyServer::HandleRelayRequest(const NetKitPacket& packet)
{
    NetKitBitStream in(packet.data.data(), packet.data.size());
    in.IgnoreBits(8);
    uint32_t one = 0;
    std::string password;
    // The server's password follows when it has one; a request without it
    // is a server without one.
    bool read = in.ReadUInt32(one) && (in.GetNumberOfUnreadBits() == 0 || ReadPassword(in, password));
    if (!read)
    {
        Report("refused a malformed relay request from " + NetKitAddressToString(packet.sender));
        return;
    }
    // A repeated request from the same address replaces the password; clients that joined earlier
    // stay joined.
    m_Servers[KeyOf(packet.sender)] = password;
    // The switch changes only the port in the answer. The server is recorded either way, so
    // clients can still join it.
    uint16_t port = m_Settings.noRelayPort ? 0 : GetPort();
    NetKitBitStream answer;
    answer.WriteUInt8(kProxyServiceMessage);
    answer.WriteUInt32(kProxyVersion);
    answer.WriteUInt16(port);
    Send(answer, packet.sender);
    Report("relaying for " + NetKitAddressToString(packet.sender) + " on port " + std::to_string(port));
}

void ProxyServer::HandleConnectRequest(const NetKitPacket& packet)
{
    NetKitBitStream in(packet.data.data(), packet.data.size());
    in.IgnoreBits(8);
    uint32_t one = 0;
    NetKitAddress server;
    std::string password;
    bool useNat = false;
    std::string from = NetKitAddressToString(packet.sender);
    // The && chain reads the fields in their order in the packet and stops at the first one cut
    // short. Both numbers and useNat only have to be present; their values are not used.
    bool read = in.ReadUInt32(one) && in.ReadAddress(server) && ReadPassword(in, password) && in.ReadBit(useNat)
        && in.ReadUInt32(one);
    if (!read)
    {
        Report("refused a malformed connect request from " + from);
        return;
    }
    auto relayed = m_Servers.find(KeyOf(server));
    if (relayed == m_Servers.end())
    {
        Report("refused " + from + ": " + NetKitAddressToString(server) + " is not relayed here");
        // Here the proxy ends the link itself, unlike the wrong-password case below.
        m_Peer.CloseConnection(packet.sender, true);
        return;
    }
    // A server stored with an empty password takes any client, whatever password the client sent.
    if (!relayed->second.empty() && password != relayed->second)
    {
        // The client hears it as the kit's refusal and leaves by itself; it
        // is not joined, so nothing of it reaches the server.
        const uint8_t refusal = kNetKitInvalidPassword;
        Send(&refusal, 1, packet.sender);
        Report("refused " + from + ": wrong password for " + NetKitAddressToString(server));
        return;
    }
    // The entry must be in place before RelayToServer, which finds the server through it and would
    // otherwise drop the registration silently.
    m_Clients[KeyOf(packet.sender)] = server;
    NetKitBitStream registration;
    registration.WriteUInt8(kInitializationRequest);
    registration.WriteUInt32(kProxyVersion);
    RelayToServer(packet.sender, registration.GetData(), registration.GetNumberOfBytesUsed());
    Report("client " + from + " joined " + NetKitAddressToString(server));
}

void ProxyServer::RelayToServer(const NetKitAddress& client, const uint8_t* message, size_t size)
{
    auto found = m_Clients.find(KeyOf(client));
    if (found == m_Clients.end())
        return;
    NetKitBitStream envelope;
    envelope.WriteUInt8(kProxyRelayedMessage);
    envelope.WriteAddress(client);
    envelope.WriteBytes(message, size);
    Send(envelope, found->second);
}

void ProxyServer::HandleFromClient(const NetKitPacket& packet)
{
    // A packet of one byte holds the identifier and no message, so it is dropped along with those
    // of clients that never joined.
    if (m_Clients.count(KeyOf(packet.sender)) == 0 || packet.data.size() < 2)
    {
        Report("dropped a message from " + NetKitAddressToString(packet.sender) + ": not a joined client");
        return;
    }
    // Only the 133 is cut off. A 10-byte packet thus carries a 9-byte message, which goes to the
    // server behind 135 and the client's address.
    RelayToServer(packet.sender, packet.data.data() + 1, packet.data.size() - 1);
}

void ProxyServer::HandleToClient(const NetKitPacket& packet)
{
    NetKitBitStream in(packet.data.data(), packet.data.size());
    in.IgnoreBits(8);
    NetKitAddress client;
    // At least one message byte has to follow the envelope's 7: a packet of 8 bytes passes, one of
    // 7 is refused.
    if (!in.ReadAddress(client) || packet.data.size() <= kEnvelopeBytes)
    {
        Report("refused a malformed envelope from " + NetKitAddressToString(packet.sender));
        return;
    }
    auto found = m_Clients.find(KeyOf(client));
    if (found == m_Clients.end() || found->second != packet.sender)
    {
        Report("refused an envelope from " + NetKitAddressToString(packet.sender) + " to "
            + NetKitAddressToString(client) + ": not its client");
        return;
    }
    // The client gets the bare message, whose first byte then serves as the packet's identifier.
    Send(packet.data.data() + kEnvelopeBytes, packet.data.size() - kEnvelopeBytes, client);
}

void ProxyServer::HandleGone(const NetKitAddress& address)
{
    auto client = m_Clients.find(KeyOf(address));
    if (client != m_Clients.end())
    {
        uint8_t leaving = kNetKitDisconnectionNotification;
        // Sent before the erase, since RelayToServer needs this entry to find the server.
        RelayToServer(address, &leaving, 1);
        m_Clients.erase(client);
        Report("client " + NetKitAddressToString(address) + " left");
        return;
    }
    // Erasing nothing means the address was neither a client nor a relaying server, so there is
    // nothing to undo.
    if (m_Servers.erase(KeyOf(address)) == 0)
        return;
    // A leaving server takes its clients' links with it. The address is rebuilt from the map key
    // before the erase destroys that key, and erase returns the next entry, so the iterator steps
    // on by itself only when nothing was removed.
    for (auto it = m_Clients.begin(); it != m_Clients.end();)
    {
        if (it->second == address)
        {
            NetKitAddress gone;
            gone.ip = it->first.first;
            gone.port = it->first.second;
            m_Peer.CloseConnection(gone, true);
            it = m_Clients.erase(it);
        }
        else
            ++it;
    }
    Report("server " + NetKitAddressToString(address) + " left");
}
