#pragma once
// One endpoint of the networking kit over ENet: a server accepting links or
// a client linked to servers, with a service thread of its own. Packets and
// connection events reach the caller through Receive, each starting with its
// NetKitMessageID (or the caller's own identifier from 127 up).
//
// A link counts as connected only after the kit's hello on the layer's
// channel: the connecting side sends its GUID and a public key, a secure
// accepting side answers with its own key (and the link is sealed from then
// on), the connecting side sends its password, and the accepting side
// answers with its GUID, or with a refusal (16, 18, 22, 23) and drops the link.
// All calls come from one thread (the main thread); the service thread only
// touches ENet under the peer's lock.

#include "Platform/netkit/NetKitBitStream.h"
#include "Platform/netkit/NetKitTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class NetKitPeer;

struct NetKitPacket
{
    NetKitAddress sender;
    uint64_t senderGUID = 0;
    std::vector<uint8_t> data;
};

// A plug-in attached to a peer sees every packet Receive is about to hand
// over, on the caller's thread; it may rewrite the packet, or answer false to
// drop it (a message of its own protocol it has dealt with).
class NetKitPlugin
{
public:
    virtual ~NetKitPlugin() = default;
    virtual bool OnReceive(NetKitPeer& peer, NetKitPacket& packet) = 0;
};

// A named call's handler: the parameters, who sent them and when (the
// sender's stamp in this peer's clock, ms). Main thread (DispatchRemoteCall's
// caller).
typedef void (*NetKitRemoteCallHandler)(NetKitBitStream& parameters, const NetKitAddress& sender, uint64_t timestamp,
    void* userData);

// SendRemoteCall's stamp when the call is sent now.
const uint64_t kNetKitStampNow = ~uint64_t(0);

struct NetKitPeerSettings
{
    // Bind 127.0.0.1 instead of every address.
    bool bindLoopbackOnly = false;
    // Silence after which a link is lost (20), in ms; 0 keeps ENet's own.
    uint32_t linkTimeoutMS = 0;
    // An incoming link that has not finished the hello this long after it
    // came is dropped, however it answers ENet's pings, so that links which
    // never speak cannot hold the slots. [Units: ms] [Limit: > 0; 0 takes
    // the default]
    uint32_t helloTimeoutMS = 5000;
    // Incoming attempts not through the handshakes yet (ENet's, then the
    // kit's hello) from one address and port, and in all. A new attempt
    // past either budget, or one that finds every slot taken, replaces the
    // oldest pending attempt of its address and port, or else the oldest of
    // the address with the most pending, so that a burst of attempts that
    // never answer, or of links that never say hello, cannot keep a client
    // that answers out. [Limit: > 0; 0 takes the default]
    int maxPendingPerAddressAndPort = 2;
    int maxPendingTotal = 16;
    // Under load (the room left for new attempts, in the budget or in the
    // free slots, down to a quarter of the budget or of the slots), a
    // connection request is answered with a stateless challenge, and only a
    // request behind its echo, which shows the requester receives at its
    // address and port, takes a slot (NetKitChallenge.h). The challenge
    // digests a coarse time: an echo is good in the slot it was made in and
    // the next. A client of this kit echoes by itself; one that does not
    // (a kit built before) still connects whenever the server is not
    // loaded. [Units: ms] [Limit: > 0; 0 takes the default]
    uint32_t challengeSlotMS = 1000;
    // Added to this peer's clock (tests: peers whose clocks disagree).
    int64_t clockOffsetMS = 0;
    // Sees (and may change) every received datagram first; answering true
    // drops it (tests).
    bool (*datagramFilter)(uint8_t* data, size_t length, void* userData) = nullptr;
    void* datagramFilterUserData = nullptr;
};

class NetKitPeer
{
public:
    explicit NetKitPeer(const NetKitPeerSettings& settings = NetKitPeerSettings());
    ~NetKitPeer();
    NetKitPeer(const NetKitPeer&) = delete;
    NetKitPeer& operator=(const NetKitPeer&) = delete;

    // Binds the port (0: any free port) for up to maxConnections links, with
    // a new random GUID. False when the socket cannot be made.
    bool Startup(int maxConnections, uint16_t port);
    // Tells every linked peer (19), flushes for up to blockMS, and closes.
    void Shutdown(uint32_t blockMS);
    bool IsActive() const;

    // Incoming links past this are refused with 18.
    void SetMaximumIncomingConnections(uint16_t count);
    uint16_t GetMaximumIncomingConnections() const;
    // Empty: no password asked.
    void SetIncomingPassword(const std::string& password);
    std::string GetIncomingPassword() const;
    // Links accepted from now on agree keys in the hello and seal every
    // packet (a packet that fails to open is dropped and reported as 26).
    // False while the peer is active. The connecting side needs nothing:
    // the accepting side decides.
    bool InitializeSecurity();
    void DisableSecurity();
    bool IsSecure() const;
    // Links from a banned IPv4 address (network order) are refused with 22.
    void AddToBanList(uint32_t ip);
    void ClearBanList();

    // Starts a link; 14 when accepted, 15 when nothing answers within
    // attempts * intervalMS, 16 when already linked to that address.
    // False when the host cannot be resolved or the peer is not active.
    bool Connect(const char* host, uint16_t port, const std::string& password, int attempts = 12,
        uint32_t intervalMS = 500);
    // notify: the other side gets 19; otherwise it finds out by 20.
    void CloseConnection(const NetKitAddress& address, bool notify);
    // Linked past the hello, and not closing.
    bool IsConnected(const NetKitAddress& address) const;

    // To one address, or with broadcast to every linked peer but that one.
    bool Send(const NetKitBitStream& stream, NetKitPriority priority, NetKitReliability reliability,
        int orderingChannel, const NetKitAddress& address, bool broadcast);
    // The next event or packet, after the plug-ins; false when none waits.
    bool Receive(NetKitPacket& packet);
    // Plug-ins see packets in the order they were attached; the peer does
    // not own them.
    void AttachPlugin(NetKitPlugin* plugin);
    void DetachPlugin(NetKitPlugin* plugin);

    // Named calls travel stamped (27, the time) as packets 11 (name, 32-bit
    // bit count, the bits); the receiver hands them back to
    // DispatchRemoteCall. timestamp: this peer's clock, ms.
    void RegisterRemoteCall(const std::string& name, NetKitRemoteCallHandler handler, void* userData);
    bool IsRemoteCallRegistered(const std::string& name) const;
    bool SendRemoteCall(const std::string& name, const NetKitBitStream& parameters, NetKitPriority priority,
        NetKitReliability reliability, int orderingChannel, const NetKitAddress& address, bool broadcast,
        uint64_t timestamp = kNetKitStampNow);
    // The frame SendRemoteCall sends, appended to frame (a proxy carries it
    // inside an envelope of its own).
    void WriteRemoteCallFrame(const std::string& name, const NetKitBitStream& parameters, uint64_t timestamp,
        NetKitBitStream& frame) const;
    // Runs the handler of a received 11 (stamped or not: an unstamped call
    // counts as sent now); an error text for a malformed frame or an unknown
    // name, else empty.
    std::string DispatchRemoteCall(const NetKitPacket& packet);

    // An unconnected ping: a peer that is up answers with a pong (28).
    bool Ping(const char* host, uint16_t port);
    // This peer's clock in ms. A received packet that starts with the
    // timestamp marker (27) and a time has that time turned into this clock,
    // by the offset between the two clocks seen in the hello.
    uint64_t GetTime() const;

    // Most recent round trip in ms, -1 for an address not linked.
    int GetLastPing(const NetKitAddress& address) const;

    // The bound address (0.0.0.0 unless bound to loopback) and port.
    NetKitAddress GetInternalAddress() const;
    // How the first linked peer sees us, from its hello.
    NetKitAddress GetExternalAddress() const;
    uint64_t GetGUID() const;
    // 0 for an address not linked.
    uint64_t GetGUIDOf(const NetKitAddress& address) const;
    // The address of the linked peer with this GUID; false when none.
    bool FindLinkByGUID(uint64_t guid, NetKitAddress& address) const;

    struct State;

private:
    std::unique_ptr<State> m_State;
};

std::string NetKitAddressToString(const NetKitAddress& address, bool withPort = true);
// "%llu" of the GUID.
std::string NetKitGUIDToString(uint64_t guid);
