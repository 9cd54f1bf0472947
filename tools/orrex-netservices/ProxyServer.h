#pragma once
// Our loopback proxy server. A server asks for relaying (136) and is
// answered with the proxy version and its relay port (this proxy's own port,
// or 0 under the no-relay-port switch). A client asks to be connected to a
// relaying server (132); from then on the proxy wraps what the client sends
// behind 133 into 135 (the client's address, then its message) for the
// server, and unwraps the server's 134 (the client's address, then the
// message) to the client. The client's registration reaches the server as a
// relayed 131 with the proxy version, its leaving as a relayed 19.
//
// Checks: a client may name only a server that asked for relaying, with the
// server's password when its relay request carried one (else it hears 23);
// a server may send only to its own clients; malformed requests are dropped
// with a report line.

#include "tools/orrex-netservices/NetService.h"

#include <map>
#include <string>

struct ProxyServerSettings
{
    bool noRelayPort = false;
    NetServiceReport report = nullptr;
};

class ProxyServer : public NetService
{
public:
    explicit ProxyServer(const ProxyServerSettings& settings = ProxyServerSettings());

protected:
    void OnStop() override;
    void HandlePacket(const NetKitPacket& packet) override;

private:
    typedef std::pair<uint32_t, uint16_t> Key;
    static Key KeyOf(const NetKitAddress& address) { return Key(address.ip, address.port); }

    void HandleRelayRequest(const NetKitPacket& packet);
    void HandleConnectRequest(const NetKitPacket& packet);
    void HandleFromClient(const NetKitPacket& packet);
    void HandleToClient(const NetKitPacket& packet);
    void HandleGone(const NetKitAddress& address);
    void RelayToServer(const NetKitAddress& client, const uint8_t* message, size_t size);

    ProxyServerSettings m_Settings;
    // Relaying server -> its password (empty: none).
    std::map<Key, std::string> m_Servers;
    // Client -> its server.
    std::map<Key, NetKitAddress> m_Clients;
};
