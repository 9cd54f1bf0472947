#pragma once
// What our loopback servers share: a kit peer bound to 127.0.0.1, the loop
// that hands each waiting packet to the server, and a line reporter.
// Main thread only (the caller of Poll).

#include "Platform/netkit/NetKitPeer.h"

#include <cstdint>
#include <string>

// Where a server's lines of what it did go; null for none.
typedef void (*NetServiceReport)(const std::string& line);

class NetService
{
public:
    explicit NetService(NetServiceReport report);
    virtual ~NetService() = default;

    // Binds 127.0.0.1 (port 0: any free port); false when it cannot.
    bool Start(uint16_t port);
    void Stop();
    uint16_t GetPort() const;
    // Handles every packet that waits.
    void Poll();
    NetKitPeer& GetPeer() { return m_Peer; }

protected:
    virtual void OnStart() {}
    virtual void OnStop() {}
    virtual void HandlePacket(const NetKitPacket& packet) = 0;
    void Send(const NetKitBitStream& stream, const NetKitAddress& to);
    void Send(const uint8_t* data, size_t size, const NetKitAddress& to);
    void Report(const std::string& line) const;

    NetKitPeer m_Peer;

private:
    NetServiceReport m_Report;
};
