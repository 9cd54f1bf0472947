/*
 * Runs a peer on top of an ENet host: a background thread services the socket, drives the
 * handshake and queues packets, while callers send, connect and drain the queue. A link goes from
 * ENet connection through hello, welcome and credentials to accept or refusal, and carries
 * ordinary packets only once linked. Datagrams pass an intercept hook first, which answers pings
 * and challenges and limits pending attempts. One lock guards the host, the links and the queue;
 * plug-ins and remote calls are handled outside it, on the caller's thread.
 */
#include "Platform/netkit/NetKitPeer.h"

#include "Platform/netkit/NetKitChallenge.h"
#include "Platform/netkit/NetKitHello.h"
#include "Platform/netkit/NetKitSecureLink.h"
#include "Platform/netkit/NetKitTime.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <enet/protocol.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace
{
// ENet channels: 0 carries reliable-ordered and sequenced packets, 1 plain
// reliable ones, 2 the kit's own frames.
const int kOrderedChannel = 0;
const int kReliableChannel = 1;
const int kFrameChannel = 2;
const int kChannelCount = 3;

// The word an ENet disconnect carries.
const uint32_t kDisconnectNotified = 1;
// HandleEvent compares only with kDisconnectNotified, so this value, like ENet's 0 after a
// timeout, reads as a lost link or a failed attempt.
const uint32_t kDisconnectRefused = 2;

// Extra ENet slots beyond the connection limit, so that a link past the
// limit still reaches the hello and hears its refusal.
const int kRefusalSlots = 4;

// The hello's keys are the secure link's (NetKitHello.h): once a secure
// accepting side has sent its welcome, every packet of the link is sealed.
static_assert(kNetKitHelloKeyBytes == NetKitSecureLink::kPublicKeyBytes, "one key size");

// Unconnected ping and pong: tagged datagrams answered from the intercept
// hook, outside ENet's protocol.
const uint8_t kPingTag[4] = { 'O', 'R', 'X', 'P' };
const uint8_t kPongTag[4] = { 'O', 'R', 'X', 'Q' };
// Four tag bytes and eight bytes of the pinger's clock.
const size_t kPingDatagramBytes = 12;

// ENet keeps host in network byte order and port in host order. Both are copied unchanged, which
// is why NetKitAddressToString can put ip straight into s_addr.
NetKitAddress FromENet(const ENetAddress& address)
{
    NetKitAddress result;
    result.ip = address.host;
    result.port = address.port;
    return result;
}

bool InitializeENetOnce()
{
    // The static runs enet_initialize once even with several callers at a time, and remembers a
    // failure for later calls too.
    static const bool initialized = enet_initialize() == 0;
    return initialized;
}

bool ResolveENetAddress(const char* host, uint16_t port, ENetAddress& address)
{
    uint32_t ip = 0;
    if (!NetKitResolveIPv4(host, ip))
        return false;
    address.host = ip;
    address.port = port;
    return true;
}

uint64_t RandomGUID()
{
    std::random_device device;
    uint64_t guid = 0;
    // Zero is kept out because it stands for "no GUID" in GetGUIDOf and FindLinkByGUID.
    while (guid == 0)
        guid = (uint64_t(device()) << 32) ^ device();
    return guid;
}
}

// What the service thread and the calling threads share. Methods here expect the lock to be held
// by their caller, except in Shutdown once the thread has ended; they do not take it themselves.
struct NetKitPeer::State
{
    // One remote end. The ENet peer's data points back to it, and RemoveLink clears that pointer
    // and deletes the link. An incoming link becomes linked on good credentials, an outgoing one
    // on the accept frame.
    struct Link
    {
        ENetPeer* peer = nullptr;
        bool outgoing = false;
        bool linked = false;
        // Set when a refusal arrives or when CloseConnection ends the link. It keeps
        // ExpireUnlinked away from the link and stops its disconnect from being reported as a
        // failed attempt.
        bool refused = false;
        // The accepting side has answered the hello (with a welcome).
        bool welcomed = false;
        std::string password;
        // Made for every link; used when the accepting side is secure.
        NetKitSecureLink keys;
        // Zero until the hello or the accept frame brings it, so events queued earlier carry a
        // zero sender GUID.
        uint64_t guid = 0;
        // An outgoing attempt's start and limit; when an incoming link came.
        uint64_t connectStartMS = 0;
        uint64_t connectLimitMS = 0;
        // Our clock minus theirs, from the hello.
        int64_t clockOffsetMS = 0;
    };

    NetKitPeerSettings settings;
    mutable Mutex lock;
    Thread thread;
    bool quit = false;
    // Non-null exactly while the peer is active; it is set in Startup and cleared at the end of
    // Shutdown.
    ENetHost* host = nullptr;
    // Where the host's socket is bound, read once when it starts.
    NetKitAddress bound;
    uint64_t guid = 0;
    uint16_t maxIncoming = 0;
    std::string incomingPassword;
    // Links accepted from now on are sealed.
    bool secure = false;
    std::set<uint32_t> banned;
    // Main thread only, as Receive.
    std::vector<NetKitPlugin*> plugins;
    // The first address an accepting side reported seeing us at; an ip of 0 means none has yet.
    // Startup resets it.
    NetKitAddress external;
    // Owns the links: each pointer stays valid until RemoveLink, so none may be kept after the
    // lock is released.
    std::deque<Link*> links;
    std::deque<NetKitPacket> incoming;
    struct RemoteCall
    {
        NetKitRemoteCallHandler handler;
        void* userData;
    };
    // Used without the lock, so registering and dispatching must stay on one thread.
    std::map<std::string, RemoteCall> remoteCalls;
    // Keyed by ENet slot, not by remote address. ENet reuses slots, so NotePendingAttempts must
    // run before the map is trusted.
    std::map<ENetPeer*, uint64_t> pendingSince;

    // ENet's intercept callback gets no user pointer, so the thread that services a host leaves
    // its State here. It is null outside ServiceOnce, which turns Intercept off during Shutdown.
    static thread_local State* s_Servicing;

    // The sum is made in signed arithmetic so that a negative offset can set the clock back.
    uint64_t Now() const { return uint64_t(int64_t(NetKitGetTimeMS()) + settings.clockOffsetMS); }

    // A stamped packet's time, rewritten from the sender's clock into ours.
    void ToLocalTime(const Link& link, std::vector<uint8_t>& data) const
    {
        // Nine bytes are the identifier and a 64-bit time; anything shorter has no whole stamp to
        // rewrite.
        if (data.size() < 9 || data[0] != kNetKitTimestamp)
            return;
        uint64_t time = 0;
        // The time is stored with its high byte first, in bytes 1 to 8.
        for (int i = 1; i <= 8; ++i)
            time = (time << 8) | data[size_t(i)];
        time = uint64_t(int64_t(time) + link.clockOffsetMS);
        for (int i = 8; i >= 1; --i, time >>= 8)
            data[size_t(i)] = uint8_t(time);
    }

    // May return a link still in the handshake or closing, so callers that need a working one must
    // check linked too.
    Link* FindLink(const NetKitAddress& address) const
    {
        for (Link* link : links)
        {
            if (FromENet(link->peer->address) == address)
                return link;
        }
        return nullptr;
    }

    // Does nothing to the ENet peer except clear its data, so the caller must already have reset
    // or disconnected it. A later event in that slot then finds no link.
    void RemoveLink(Link* link)
    {
        for (auto it = links.begin(); it != links.end(); ++it)
        {
            if (*it == link)
            {
                links.erase(it);
                break;
            }
        }
        link->peer->data = nullptr;
        delete link;
    }

    // Copies the bytes, so the source may be a local array or a buffer that ENet is about to free.
    void Queue(const NetKitAddress& sender, uint64_t senderGUID, const uint8_t* data, size_t length)
    {
        NetKitPacket packet;
        packet.sender = sender;
        packet.senderGUID = senderGUID;
        packet.data.assign(data, data + length);
        incoming.push_back(std::move(packet));
    }

    // An event is a one-byte packet holding the identifier, sent through the same queue so that it
    // keeps its order with the data around it.
    void QueueEvent(Link& link, uint8_t id) { Queue(FromENet(link.peer->address), link.guid, &id, 1); }

    // Sealed once the link's keys are agreed.
    bool SendOnLink(Link& link, int channel, const uint8_t* data, size_t length, enet_uint32 flags)
    {
        std::vector<uint8_t> sealed;
        // Whether to seal follows from the key state alone, so the moment Agree is called decides
        // which frame is the first sealed one.
        if (link.keys.IsAgreed())
        {
            link.keys.Seal(data, length, sealed);
            if (sealed.empty())
                return false;
            data = sealed.data();
            length = sealed.size();
        }
        // enet_packet_create copies the data with these flags, so the sealed buffer may go when
        // this method returns.
        ENetPacket* packet = enet_packet_create(data, length, flags);
        if (packet == nullptr)
            return false;
        if (enet_peer_send(link.peer, enet_uint8(channel), packet) == 0)
            return true;
        // ENet takes over the packet only when the send succeeds; after a failure it is still ours
        // to free.
        enet_packet_destroy(packet);
        return false;
    }

    void SendFrame(Link& link, const NetKitBitStream& frame)
    {
        SendOnLink(link, kFrameChannel, frame.GetData(), frame.GetNumberOfBytesUsed(), ENET_PACKET_FLAG_RELIABLE);
    }

    void Refuse(Link& link, uint8_t code)
    {
        NetKitBitStream frame;
        WriteRefuseFrame(frame, code);
        SendFrame(link, frame);
        // The delayed disconnect lets the refusal frame leave first; an immediate one would
        // discard it from the queue and the other side would never learn the code.
        enet_peer_disconnect_later(link.peer, kDisconnectRefused);
    }

    // Outgoing links and those still in the handshake do not count against the incoming limit.
    int CountLinkedIncoming() const
    {
        int count = 0;
        for (const Link* link : links)
            count += !link->outgoing && link->linked;
        return count;
    }

    // An incoming attempt in ENet's handshake (no link yet) or in the kit's
    // hello (ENet-connected, not linked). A refused link is closing.
    static bool IsPendingIncoming(const ENetPeer& peer)
    {
        const Link* link = static_cast<const Link*>(peer.data);
        if (link == nullptr)
            return peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
                   peer.state == ENET_PEER_STATE_CONNECTION_PENDING ||
                   peer.state == ENET_PEER_STATE_CONNECTION_SUCCEEDED;
        return !link->outgoing && !link->linked && peer.state == ENET_PEER_STATE_CONNECTED;
    }

    // When each pending attempt was first seen, kept up as ENet's slots change.
    void NotePendingAttempts()
    {
        const uint64_t now = NetKitGetTimeMS();
        for (size_t i = 0; i < host->peerCount; ++i)
        {
            ENetPeer* peer = &host->peers[i];
            // emplace leaves an existing entry alone, so an attempt keeps the time it was first
            // seen while it stays pending.
            if (IsPendingIncoming(*peer))
                pendingSince.emplace(peer, now);
            else
                pendingSince.erase(peer);
        }
    }

    void DropPendingAttempt(ENetPeer* peer)
    {
        Link* link = static_cast<Link*>(peer->data);
        if (link != nullptr)
        {
            // enet_peer_disconnect_now tells the other side and resets the slot without raising an
            // event here, so the link must be removed by hand.
            enet_peer_disconnect_now(peer, kDisconnectRefused);
            RemoveLink(link);
        }
        else
            enet_peer_reset(peer);
        pendingSince.erase(peer);
    }

    size_t CountFreeSlots() const
    {
        size_t free = 0;
        for (size_t i = 0; i < host->peerCount; ++i)
            free += host->peers[i].state == ENET_PEER_STATE_DISCONNECTED;
        return free;
    }

    // Loaded: the room left for new attempts (the pending budget's, or the
    // free slots when fewer) is down to a quarter of the budget or of the
    // slots, whichever is smaller. Pending attempts are noted first.
    bool IsUnderLoad() const
    {
        // For example, with maxPendingTotal 64 and 36 slots the budget is 36 and the reserve 9.
        // With 10 attempts pending and 20 slots free, room is min(54, 20) = 20, which is not
        // loaded; with 9 slots free it would be.
        const int budget = std::min(settings.maxPendingTotal, int(host->peerCount));
        // At least 1, so that a small budget still counts as loaded before the last place is gone.
        const int reserve = std::max(1, budget / 4);
        const int room = std::min(settings.maxPendingTotal - int(pendingSince.size()), int(CountFreeSlots()));
        return room <= reserve;
    }

    // A connection request is about to reach ENet: past a budget, or with
    // no slot free, the oldest pending attempt of the same address and port
    // makes way for it, else the oldest of the address with the most
    // pending, so that an address that floods the server takes the turns of
    // its own attempts rather than a client's. Pending attempts are noted
    // first.
    void MakeRoomForAttempt(const ENetAddress& from)
    {
        struct Sender
        {
            int pending = 0;
            ENetPeer* oldest = nullptr;
        };
        std::map<uint32_t, Sender> byAddress;
        int fromSender = 0;
        const size_t freeSlots = CountFreeSlots();
        ENetPeer* oldestFromSender = nullptr;
        // Groups the pending attempts by IP alone, while also tracking those with the requester's
        // exact address and port. The times are looked up by keys already in the map, so
        // operator[] inserts nothing during the loop.
        for (const auto& pending : pendingSince)
        {
            ENetPeer* peer = pending.first;
            Sender& sender = byAddress[peer->address.host];
            ++sender.pending;
            if (sender.oldest == nullptr || pending.second < pendingSince[sender.oldest])
                sender.oldest = peer;
            if (peer->address.host == from.host && peer->address.port == from.port)
            {
                ++fromSender;
                if (oldestFromSender == nullptr || pending.second < pendingSince[oldestFromSender])
                    oldestFromSender = peer;
            }
        }
        // One pending already: most likely its request again, which ENet
        // takes as the same attempt.
        if (fromSender >= settings.maxPendingPerAddressAndPort)
        {
            DropPendingAttempt(oldestFromSender);
            return;
        }
        // Nobody is dropped when this sender already has an attempt below its limit, when nothing
        // is pending, or while both a slot and the total budget remain.
        if (fromSender != 0 || byAddress.empty() ||
            (freeSlots != 0 && int(pendingSince.size()) < settings.maxPendingTotal))
            return;
        const Sender* busiest = nullptr;
        for (const auto& entry : byAddress)
        {
            const Sender& sender = entry.second;
            // If one address has 3 attempts pending and another has 1, the first loses its oldest.
            // Equal counts are settled by whose oldest attempt has waited longer.
            if (busiest == nullptr || sender.pending > busiest->pending ||
                (sender.pending == busiest->pending && pendingSince[sender.oldest] < pendingSince[busiest->oldest]))
                busiest = &sender;
        }
        DropPendingAttempt(busiest->oldest);
    }

    // A connection request (proven: behind a good echo of our challenge).
    // Under load an unproven one is answered with a challenge and never
    // reaches ENet, so that requests from addresses that cannot receive
    // take no slot; true when ENet should take it.
    bool AdmitAttempt(const ENetAddress& from, size_t length, bool proven)
    {
        // Must come first: both the load test and the choice of whom to drop read pendingSince.
        NotePendingAttempts();
        if (!proven && IsUnderLoad())
        {
            uint8_t challenge[kNetKitChallengeBytes];
            // If no challenge can be written, the request is not turned away but goes on as an
            // ordinary one.
            if (WriteChallenge(from.host, from.port, ChallengeSlot(NetKitGetTimeMS(), settings.challengeSlotMS),
                    challenge))
            {
                // Never more bytes to a sender, who may be forged, than it
                // sent (a real request is twice the challenge).
                ENetBuffer buffer = { challenge, sizeof challenge };
                if (length >= sizeof challenge)
                    enet_socket_send(host->socket, &from, &buffer, 1);
                return false;
            }
        }
        MakeRoomForAttempt(from);
        return true;
    }

    // A challenge for one of our own attempts, from where it is headed: the
    // attempt's request again, behind the echo.
    void AnswerChallenge(const ENetAddress& from, const uint8_t* challenge)
    {
        for (Link* link : links)
        {
            // Only an attempt that ENet is still trying to connect, at exactly this address and
            // port, gets an answer; other challenges are ignored.
            if (!link->outgoing || link->peer->state != ENET_PEER_STATE_CONNECTING
                || !(FromENet(link->peer->address) == FromENet(from)))
                continue;
            std::vector<uint8_t> echo;
            if (WriteEcho(challenge, *link->peer, host->serviceTime, echo))
            {
                ENetBuffer buffer = { echo.data(), echo.size() };
                enet_socket_send(host->socket, &from, &buffer, 1);
            }
            return;
        }
    }

    // First step on the accepting side. The welcomed flag lets one hello through per link, so a
    // repeated one cannot replace the GUID or restart the key agreement.
    void OnHello(Link& link, NetKitBitStream& stream)
    {
        NetKitHelloFrame hello;
        if (link.outgoing || link.welcomed || !ReadHelloFrame(stream, hello))
            return;
        NetKitAddress from = FromENet(link.peer->address);
        if (banned.count(from.ip) != 0)
        {
            Refuse(link, kNetKitConnectionBanned);
            return;
        }
        for (const Link* other : links)
        {
            // Compares address and port, so several peers behind one IP can link. A second attempt
            // still in its handshake does not count.
            if (other != &link && other->linked && FromENet(other->peer->address) == from)
            {
                Refuse(link, kNetKitAlreadyConnected);
                return;
            }
        }
        link.welcomed = true;
        link.guid = hello.guid;
        NetKitWelcomeFrame welcome;
        welcome.sealed = secure;
        if (secure)
        {
            if (!link.keys.Generate())
            {
                Refuse(link, kNetKitConnectionAttemptFailed);
                return;
            }
            std::memcpy(welcome.publicKey, link.keys.GetPublicKey(), kNetKitHelloKeyBytes);
        }
        // The welcome itself travels in the clear; what follows is sealed.
        NetKitBitStream frame;
        WriteWelcomeFrame(frame, welcome);
        SendFrame(link, frame);
        // Agreeing before the welcome was sent would make SendOnLink seal it, and the other side
        // needs the key inside it to open anything. The last argument differs between the two
        // ends: false here, true in OnWelcome.
        if (secure && !link.keys.Agree(hello.publicKey, false))
        {
            link.welcomed = false;
            enet_peer_disconnect_later(link.peer, kDisconnectRefused);
        }
    }

    void OnWelcome(Link& link, NetKitBitStream& stream)
    {
        NetKitWelcomeFrame welcome;
        // A welcome counts once and only on the connecting side; a repeated one would send the
        // credentials again.
        if (!link.outgoing || link.linked || link.welcomed || !ReadWelcomeFrame(stream, welcome))
            return;
        // The keys are agreed before the credentials are sent, so on a sealed link the password
        // already travels sealed.
        if (welcome.sealed && !link.keys.Agree(welcome.publicKey, true))
        {
            // The attempt fails as one that was never answered.
            link.connectLimitMS = 0;
            return;
        }
        link.welcomed = true;
        NetKitCredentialsFrame credentials;
        credentials.password = link.password;
        credentials.time = Now();
        NetKitBitStream frame;
        WriteCredentialsFrame(frame, credentials);
        SendFrame(link, frame);
    }

    // Second step on the accepting side and the only place where an incoming link becomes linked.
    // The password is checked before the limit, so a wrong password is reported even when the
    // server is full.
    void OnCredentials(Link& link, NetKitBitStream& stream)
    {
        NetKitCredentialsFrame credentials;
        if (link.outgoing || link.linked || !link.welcomed || !ReadCredentialsFrame(stream, credentials))
            return;
        // With no incoming password set, whatever the other side sends is accepted.
        if (!incomingPassword.empty() && credentials.password != incomingPassword)
        {
            Refuse(link, kNetKitInvalidPassword);
            return;
        }
        // This link is not linked yet and so is not counted: with a limit of 2, the third peer
        // finds 2 >= 2 and is refused.
        if (CountLinkedIncoming() >= maxIncoming)
        {
            Refuse(link, kNetKitNoFreeIncomingConnections);
            return;
        }
        link.linked = true;
        // If their clock says 1000 when ours says 5000, the offset is 4000, and ToLocalTime later
        // turns their stamp 1200 into 5200. The frame's travel time is included in the offset.
        link.clockOffsetMS = int64_t(Now()) - int64_t(credentials.time);
        NetKitAcceptFrame accept;
        accept.guid = guid;
        accept.seenAt = FromENet(link.peer->address);
        accept.time = Now();
        NetKitBitStream frame;
        WriteAcceptFrame(frame, accept);
        SendFrame(link, frame);
        QueueEvent(link, kNetKitNewIncomingConnection);
    }

    // Completes the connecting side. Requiring welcomed means an accept frame that skips the
    // welcome is ignored.
    void OnAccept(Link& link, NetKitBitStream& stream)
    {
        NetKitAcceptFrame accept;
        if (!link.outgoing || link.linked || !link.welcomed || !ReadAcceptFrame(stream, accept))
            return;
        link.linked = true;
        link.guid = accept.guid;
        link.clockOffsetMS = int64_t(Now()) - int64_t(accept.time);
        // Only the first report is kept; later servers do not change it.
        if (external.ip == 0)
            external = accept.seenAt;
        QueueEvent(link, kNetKitConnectionRequestAccepted);
    }

    void OnRefuse(Link& link, NetKitBitStream& stream)
    {
        uint8_t code = 0;
        if (!link.outgoing || link.linked || !ReadRefuseFrame(stream, code))
            return;
        // The disconnect that follows the refusal would otherwise be reported as a second failure.
        link.refused = true;
        // The refusal code is itself the event identifier handed to the caller.
        QueueEvent(link, code);
    }

    // Routes a frame by its type byte. Empty frames and unknown types are ignored, and each
    // handler checks for itself whether the frame fits the link's role and stage.
    void OnFrame(Link& link, const uint8_t* data, size_t length)
    {
        NetKitBitStream frame(data, length);
        uint8_t type = 0;
        if (!frame.ReadUInt8(type))
            return;
        if (type == kNetKitFrameHello)
            OnHello(link, frame);
        else if (type == kNetKitFrameAccept)
            OnAccept(link, frame);
        else if (type == kNetKitFrameRefuse)
            OnRefuse(link, frame);
        else if (type == kNetKitFrameWelcome)
            OnWelcome(link, frame);
        else if (type == kNetKitFrameCredentials)
            OnCredentials(link, frame);
    }

    void OnPacket(Link& link, int channel, const uint8_t* data, size_t length)
    {
        std::vector<uint8_t> opened;
        if (link.keys.IsAgreed())
        {
            // A packet that does not open was changed on the way (or never
            // came from the other side): dropped and reported.
            if (!link.keys.Open(data, length, opened))
            {
                QueueEvent(link, kNetKitModifiedPacket);
                return;
            }
            data = opened.data();
            length = opened.size();
        }
        // Handshake frames are handled at any stage, but packets on the other channels reach the
        // queue only once the link is linked.
        if (channel == kFrameChannel)
            OnFrame(link, data, length);
        else if (link.linked && length != 0)
        {
            Queue(FromENet(link.peer->address), link.guid, data, length);
            // The stamp is rewritten in the queued copy because the received bytes are const here;
            // incoming.back() is the packet that Queue has just added.
            ToLocalTime(link, incoming.back().data);
        }
    }

    // Applies one ENet event to the links. Shutdown passes false for reportDisconnects, since its
    // queue is about to be cleared.
    void HandleEvent(ENetEvent& event, bool reportDisconnects)
    {
        Link* link = static_cast<Link*>(event.peer ? event.peer->data : nullptr);
        switch (event.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
            // Connect ties an outgoing link to its ENet peer beforehand, so a connection without a
            // link must be an incoming one.
            if (link == nullptr)
            {
                link = new Link();
                link->peer = event.peer;
                link->connectStartMS = NetKitGetTimeMS();
                event.peer->data = link;
                links.push_back(link);
            }
            // Giving ENet the same minimum and maximum makes unacknowledged reliable data end the
            // link after about that time, whatever the round trip. A setting of 0 leaves ENet's
            // own defaults.
            if (settings.linkTimeoutMS != 0)
                enet_peer_timeout(event.peer, 0, settings.linkTimeoutMS, settings.linkTimeoutMS);
            if (link->outgoing)
            {
                // Without a key of our own only a link in the clear can
                // follow; a secure server then refuses it.
                NetKitHelloFrame hello;
                hello.guid = guid;
                hello.dialled = FromENet(event.peer->address);
                if (link->keys.Generate())
                    std::memcpy(hello.publicKey, link->keys.GetPublicKey(), kNetKitHelloKeyBytes);
                NetKitBitStream frame;
                WriteHelloFrame(frame, hello);
                SendFrame(*link, frame);
            }
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (link != nullptr)
                OnPacket(*link, event.channelID, event.packet->data, event.packet->dataLength);
            // A received packet belongs to us, and whatever OnPacket kept from it was copied.
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (link == nullptr)
                break;
            if (reportDisconnects)
            {
                // event.data is the word the other side gave to its disconnect, so only a
                // deliberate close reads as a notification.
                if (link->linked)
                    QueueEvent(*link, event.data == kDisconnectNotified ? kNetKitDisconnectionNotification : kNetKitConnectionLost);
                else if (link->outgoing && !link->refused)
                    QueueEvent(*link, kNetKitConnectionAttemptFailed);
            }
            RemoveLink(link);
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    }

    // Outgoing attempts past their limit fail (15); incoming links still in
    // the hello past the hello timeout are dropped without a word.
    void ExpireUnlinked()
    {
        uint64_t now = NetKitGetTimeMS();
        // The index moves on only when the link stays, because a removal shifts the next link into
        // the same place.
        for (size_t i = 0; i < links.size();)
        {
            Link* link = links[i];
            if (link->outgoing && !link->linked && !link->refused && now - link->connectStartMS > link->connectLimitMS)
            {
                QueueEvent(*link, kNetKitConnectionAttemptFailed);
                // A reset sends nothing and raises no event, which is why the failure was queued
                // by hand just before.
                enet_peer_reset(link->peer);
                RemoveLink(link);
                continue;
            }
            // A link we are closing ourselves (refused) has ENet's own time.
            if (!link->outgoing && !link->linked && !link->refused && now - link->connectStartMS > settings.helloTimeoutMS)
            {
                enet_peer_disconnect_now(link->peer, kDisconnectRefused);
                RemoveLink(link);
                continue;
            }
            ++i;
        }
    }

    // Under the lock.
    void ServiceOnce()
    {
        s_Servicing = this;
        ENetEvent event;
        // A timeout of 0 keeps ENet from waiting while the lock is held; the loop runs until no
        // event is left.
        while (host && enet_host_service(host, &event, 0) > 0)
            HandleEvent(event, true);
        s_Servicing = nullptr;
        if (host)
        {
            ExpireUnlinked();
            // Sends what the event handlers and expiry have queued now instead of at the next
            // round.
            enet_host_flush(host);
        }
    }

    // Called by ENet for each datagram before it parses it. Returning 1 means the datagram is used
    // up, 0 that ENet should handle it.
    static int Intercept(ENetHost* host, ENetEvent*)
    {
        State* state = s_Servicing;
        if (state == nullptr)
            return 0;
        uint8_t* data = host->receivedData;
        size_t length = host->receivedDataLength;
        // The filter sees raw datagrams before any handling here, and true from it ends the
        // matter.
        if (state->settings.datagramFilter
            && state->settings.datagramFilter(data, length, state->settings.datagramFilterUserData))
            return 1;
        if (length == kPingDatagramBytes && std::memcmp(data, kPingTag, 4) == 0)
        {
            uint8_t reply[kPingDatagramBytes];
            std::memcpy(reply, kPongTag, 4);
            // The pinger's eight clock bytes go back unchanged, so it can work out the round trip
            // without keeping any state about the ping.
            std::memcpy(reply + 4, data + 4, 8);
            ENetBuffer buffer = { reply, sizeof reply };
            enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);
            return 1;
        }
        if (length == kPingDatagramBytes && std::memcmp(data, kPongTag, 4) == 0)
        {
            uint8_t pong[9];
            pong[0] = kNetKitPong;
            std::memcpy(pong + 1, data + 4, 8);
            // A pong can come from an address with no link, so its sender GUID is 0. It carries
            // the identifier and the eight returned clock bytes.
            state->Queue(FromENet(host->receivedAddress), 0, pong, sizeof pong);
            return 1;
        }
        if (IsChallengeDatagram(data, length))
        {
            state->AnswerChallenge(host->receivedAddress, data);
            return 1;
        }
        // An echo's request goes on to ENet without the echo, taken as any
        // request when the echo is not good.
        bool proven = false;
        if (IsEchoDatagram(data, length))
        {
            proven = VerifyEcho(data, length, host->receivedAddress.host, host->receivedAddress.port,
                ChallengeSlot(NetKitGetTimeMS(), state->settings.challengeSlotMS));
            // ENet parses from receivedData, so moving it past the prefix leaves a plain request.
            // The sender's proof has to be checked before this, while the prefix is still in view.
            host->receivedData += kNetKitEchoPrefixBytes;
            host->receivedDataLength -= kNetKitEchoPrefixBytes;
            // An echo may wrap only a connection request; anything else inside one is swallowed.
            if (!IsConnectionRequest(host->receivedData, host->receivedDataLength))
                return 1;
        }
        else if (!IsConnectionRequest(data, length))
            return 0;
        // The length is what remains after the echo prefix was removed, and the result is inverted
        // because 0 lets ENet go on.
        return state->AdmitAttempt(host->receivedAddress, host->receivedDataLength, proven) ? 0 : 1;
    }

    // The service thread's loop. The inner scope releases the lock before the sleep, otherwise
    // callers would hardly ever get it.
    static void* Run(void* userData)
    {
        State& state = *static_cast<State*>(userData);
        for (;;)
        {
            {
                MutexAutoLock guard(state.lock);
                if (state.quit)
                    return nullptr;
                state.ServiceOnce();
            }
            Thread::Sleep(0.001);
        }
    }
};

thread_local NetKitPeer::State* NetKitPeer::State::s_Servicing = nullptr;

// Zero or negative limits are replaced by the defaults, so the service code can rely on positive
// budgets and timeouts.
NetKitPeer::NetKitPeer(const NetKitPeerSettings& settings)
    : m_State(new State())
{
    m_State->settings = settings;
    const NetKitPeerSettings defaults;
    if (m_State->settings.helloTimeoutMS == 0)
        m_State->settings.helloTimeoutMS = defaults.helloTimeoutMS;
    if (m_State->settings.maxPendingPerAddressAndPort <= 0)
        m_State->settings.maxPendingPerAddressAndPort = defaults.maxPendingPerAddressAndPort;
    if (m_State->settings.maxPendingTotal <= 0)
        m_State->settings.maxPendingTotal = defaults.maxPendingTotal;
    if (m_State->settings.challengeSlotMS == 0)
        m_State->settings.challengeSlotMS = defaults.challengeSlotMS;
}

NetKitPeer::~NetKitPeer()
{
    // With 0 there is no waiting: disconnects get one flush, and links that have not finished
    // closing are dropped.
    Shutdown(0);
}

bool NetKitPeer::Startup(int maxConnections, uint16_t port)
{
    if (IsActive() || maxConnections < 0 || !InitializeENetOnce())
        return false;
    ENetAddress address;
    address.host = m_State->settings.bindLoopbackOnly ? inet_addr("127.0.0.1") : ENET_HOST_ANY;
    address.port = port;
    // For 32 connections ENet gets 36 slots; the extra four are only for hearing a refusal, as
    // OnCredentials checks against maxIncoming. The two zeros mean no bandwidth limit.
    ENetHost* host = enet_host_create(&address, size_t(maxConnections) + kRefusalSlots, kChannelCount, 0, 0);
    if (host == nullptr)
        return false;
    host->intercept = State::Intercept;
    ENetAddress bound;
    NetKitAddress boundAddress;
    // Asking the socket gives the real port when port was 0 and the system chose one.
    if (enet_socket_get_address(host->socket, &bound) == 0)
        boundAddress = FromENet(bound);
    MutexAutoLock guard(m_State->lock);
    m_State->host = host;
    m_State->bound = boundAddress;
    m_State->guid = RandomGUID();
    // ENet creates no host with more than 4095 peers, so a count that gets this far fits in 16
    // bits.
    m_State->maxIncoming = uint16_t(maxConnections);
    m_State->external = NetKitAddress();
    // Must be cleared before the thread starts, or a restarted peer's thread would leave at once.
    // The new thread waits for the lock held here, so it sees the state complete.
    m_State->quit = false;
    m_State->thread.Run(State::Run, m_State.get());
    return true;
}

// Ends the thread, closes the links and frees the host. It waits up to blockMS for the other sides
// to acknowledge, and a second call does nothing.
void NetKitPeer::Shutdown(uint32_t blockMS)
{
    State& state = *m_State;
    if (!IsActive())
        return;
    {
        MutexAutoLock guard(state.lock);
        state.quit = true;
    }
    // Must be outside the lock, which the thread needs in order to see quit. From here on no
    // service thread touches the state, so the rest works without locking.
    state.thread.WaitForExit();
    // Links still connecting go at once: a reset one sends no event, so
    // waiting for it would always take the whole blockMS.
    for (size_t i = 0; i < state.links.size();)
    {
        State::Link* link = state.links[i];
        if (link->linked)
        {
            // After what is queued: a plain disconnect drops the packets
            // still waiting to go (a reliable call sent just before).
            enet_peer_disconnect_later(link->peer, kDisconnectNotified);
            ++i;
            continue;
        }
        enet_peer_reset(link->peer);
        state.RemoveLink(link);
    }
    enet_host_flush(state.host);
    uint64_t end = NetKitGetTimeMS() + blockMS;
    ENetEvent event;
    while (!state.links.empty() && NetKitGetTimeMS() < end)
    {
        // Waits at most 1 ms at a time so that the deadline is checked often; disconnect events
        // remove their links and so end the loop early.
        if (enet_host_service(state.host, &event, 1) > 0)
            state.HandleEvent(event, false);
    }
    // Has to come before enet_host_destroy, because RemoveLink writes into ENet peers that belong
    // to the host.
    while (!state.links.empty())
        state.RemoveLink(state.links.front());
    enet_host_destroy(state.host);
    state.host = nullptr;
    // Its keys point into the destroyed host.
    state.pendingSince.clear();
    state.bound = NetKitAddress();
    // Packets not yet received are lost, so callers must drain the queue before shutting down.
    state.incoming.clear();
}

bool NetKitPeer::IsActive() const
{
    MutexAutoLock guard(m_State->lock);
    return m_State->host != nullptr;
}

// Lowering the count cuts no existing link; it is compared only when new credentials arrive.
void NetKitPeer::SetMaximumIncomingConnections(uint16_t count)
{
    MutexAutoLock guard(m_State->lock);
    m_State->maxIncoming = count;
}

uint16_t NetKitPeer::GetMaximumIncomingConnections() const
{
    MutexAutoLock guard(m_State->lock);
    return m_State->maxIncoming;
}

void NetKitPeer::SetIncomingPassword(const std::string& password)
{
    MutexAutoLock guard(m_State->lock);
    m_State->incomingPassword = password;
}

std::string NetKitPeer::GetIncomingPassword() const
{
    MutexAutoLock guard(m_State->lock);
    return m_State->incomingPassword;
}

// Can be switched on only before Startup, and answers false while the peer is active.
bool NetKitPeer::InitializeSecurity()
{
    MutexAutoLock guard(m_State->lock);
    if (m_State->host != nullptr)
        return false;
    m_State->secure = true;
    return true;
}

// Affects links whose hello comes later; a link with agreed keys stays sealed.
void NetKitPeer::DisableSecurity()
{
    MutexAutoLock guard(m_State->lock);
    m_State->secure = false;
}

bool NetKitPeer::IsSecure() const
{
    MutexAutoLock guard(m_State->lock);
    return m_State->secure;
}

// The ip is in network byte order, as in NetKitAddress. It is checked only at the hello, so a link
// already made stays up.
void NetKitPeer::AddToBanList(uint32_t ip)
{
    MutexAutoLock guard(m_State->lock);
    m_State->banned.insert(ip);
}

void NetKitPeer::ClearBanList()
{
    MutexAutoLock guard(m_State->lock);
    m_State->banned.clear();
}

// True means only that the attempt has started; its outcome comes later through Receive as an
// event.
bool NetKitPeer::Connect(const char* host, uint16_t port, const std::string& password, int attempts, uint32_t intervalMS)
{
    ENetAddress address;
    // Resolved before the lock is taken, because a slow name lookup would otherwise stall the
    // service thread.
    if (!ResolveENetAddress(host, port, address))
        return false;
    MutexAutoLock guard(m_State->lock);
    if (m_State->host == nullptr)
        return false;
    ENetPeer* peer = enet_host_connect(m_State->host, &address, kChannelCount, 0);
    if (peer == nullptr)
        return false;
    State::Link* link = new State::Link();
    link->peer = peer;
    link->outgoing = true;
    link->password = password;
    link->connectStartMS = NetKitGetTimeMS();
    // ENet repeats the request on its own schedule, so attempts only stretch the limit: 12
    // attempts at 500 ms give 6000 ms. Zero or fewer count as one.
    link->connectLimitMS = uint64_t(attempts > 0 ? attempts : 1) * intervalMS;
    // Set under the same lock as the connect call; without it the connect event would be taken for
    // an incoming link.
    peer->data = link;
    m_State->links.push_back(link);
    return true;
}

void NetKitPeer::CloseConnection(const NetKitAddress& address, bool notify)
{
    MutexAutoLock guard(m_State->lock);
    State::Link* link = m_State->FindLink(address);
    if (link == nullptr)
        return;
    if (notify && link->linked)
    {
        // No event comes back for a link we closed ourselves.
        link->linked = false;
        link->refused = true;
        // The link stays in the list until ENet's disconnect event removes it, so its address can
        // still be found for a while.
        enet_peer_disconnect(link->peer, kDisconnectNotified);
    }
    else
    {
        // The other side hears nothing of a reset and notices only when its own timeout runs out.
        enet_peer_reset(link->peer);
        m_State->RemoveLink(link);
    }
}

bool NetKitPeer::IsConnected(const NetKitAddress& address) const
{
    MutexAutoLock guard(m_State->lock);
    const State::Link* link = m_State->FindLink(address);
    // linked alone is not enough: ENet may already be closing the connection underneath.
    return link != nullptr && link->linked && link->peer->state == ENET_PEER_STATE_CONNECTED;
}

bool NetKitPeer::Send(const NetKitBitStream& stream, NetKitPriority, NetKitReliability reliability, int,
    const NetKitAddress& address, bool broadcast)
{
    if (stream.GetNumberOfBytesUsed() == 0)
        return false;
    // No flag on a channel means unreliable but sequenced, so a late packet is dropped, and that
    // is what kNetKitUnreliableSequenced leaves in place.
    enet_uint32 flags = 0;
    int channel = kOrderedChannel;
    switch (reliability)
    {
    case kNetKitUnreliable:
        flags = ENET_PACKET_FLAG_UNSEQUENCED;
        break;
    case kNetKitUnreliableSequenced:
        break;
    case kNetKitReliable:
        flags = ENET_PACKET_FLAG_RELIABLE;
        // On a channel of its own, a lost plain reliable packet does not hold up the ordered ones.
        channel = kReliableChannel;
        break;
    case kNetKitReliableOrdered:
        flags = ENET_PACKET_FLAG_RELIABLE;
        break;
    }
    MutexAutoLock guard(m_State->lock);
    bool sent = false;
    for (State::Link* link : m_State->links)
    {
        if (!link->linked || link->peer->state != ENET_PEER_STATE_CONNECTED)
            continue;
        bool isAddress = FromENet(link->peer->address) == address;
        // Without broadcast, links at other addresses are skipped; with it, the one at address is,
        // so a server can relay a packet to everyone but its sender.
        if (broadcast == isAddress)
            continue;
        if (m_State->SendOnLink(*link, channel, stream.GetData(), stream.GetNumberOfBytesUsed(), flags))
            sent = true;
    }
    // A broadcast that found no links still counts as sent; a single send needs its link.
    return sent || broadcast;
}

// Takes packets until one passes the plug-ins or the queue is empty. The lock is released before
// the plug-ins run, so they can call Send or Ping on this peer.
bool NetKitPeer::Receive(NetKitPacket& packet)
{
    for (;;)
    {
        {
            MutexAutoLock guard(m_State->lock);
            if (m_State->incoming.empty())
                return false;
            packet = std::move(m_State->incoming.front());
            m_State->incoming.pop_front();
        }
        bool keep = true;
        // A copy: a plug-in may detach itself.
        std::vector<NetKitPlugin*> plugins = m_State->plugins;
        // The first plug-in to answer false ends the packet's round. One detached during the round
        // is still called from the copy, so it must not be deleted until the round is over.
        for (size_t i = 0; keep && i < plugins.size(); ++i)
            keep = plugins[i]->OnReceive(*this, packet);
        if (keep)
            return true;
    }
}

void NetKitPeer::AttachPlugin(NetKitPlugin* plugin)
{
    for (NetKitPlugin* attached : m_State->plugins)
    {
        if (attached == plugin)
            return;
    }
    // Only the pointer is kept: the plug-in must outlive its attachment, and plug-ins see packets
    // in the order they were attached.
    m_State->plugins.push_back(plugin);
}

void NetKitPeer::DetachPlugin(NetKitPlugin* plugin)
{
    std::vector<NetKitPlugin*>& plugins = m_State->plugins;
    for (size_t i = 0; i < plugins.size(); ++i)
    {
        if (plugins[i] == plugin)
        {
            plugins.erase(plugins.begin() + long(i));
            return;
        }
    }
}

void NetKitPeer::RegisterRemoteCall(const std::string& name, NetKitRemoteCallHandler handler, void* userData)
{
    // Registering a name again replaces its handler.
    m_State->remoteCalls[name] = State::RemoteCall { handler, userData };
}

bool NetKitPeer::IsRemoteCallRegistered(const std::string& name) const
{
    return m_State->remoteCalls.count(name) != 0;
}

bool NetKitPeer::SendRemoteCall(const std::string& name, const NetKitBitStream& parameters, NetKitPriority priority,
    NetKitReliability reliability, int orderingChannel, const NetKitAddress& address, bool broadcast, uint64_t timestamp)
{
    NetKitBitStream frame;
    WriteRemoteCallFrame(name, parameters, timestamp, frame);
    return Send(frame, priority, reliability, orderingChannel, address, broadcast);
}

// Builds a stamp, the call's identifier, its name, the bit count and then the parameter bits. The
// leading stamp is what lets the receiving side's ToLocalTime move it into its own clock.
void NetKitPeer::WriteRemoteCallFrame(const std::string& name, const NetKitBitStream& parameters, uint64_t timestamp,
    NetKitBitStream& frame) const
{
    frame.WriteUInt8(kNetKitTimestamp);
    frame.WriteTime(timestamp == kNetKitStampNow ? GetTime() : timestamp);
    frame.WriteUInt8(kNetKitRemoteCall);
    frame.WriteString(name);
    size_t bits = parameters.GetNumberOfBitsUsed();
    // Counted in bits because the frame is padded to whole bytes, and the reader could not tell
    // padding from parameters.
    frame.WriteUInt32(uint32_t(bits));
    // Reading moves a stream's position, so the bits are taken from a copy and the caller's stream
    // stays as it was.
    NetKitBitStream copy(parameters.GetData(), parameters.GetNumberOfBytesUsed());
    for (size_t i = 0; i < bits; ++i)
    {
        bool bit = false;
        copy.ReadBit(bit);
        frame.WriteBit(bit);
    }
}

// Returns an empty string after calling the handler, or else a message saying why the call was not
// made.
std::string NetKitPeer::DispatchRemoteCall(const NetKitPacket& packet)
{
    NetKitBitStream frame(packet.data.data(), packet.data.size());
    uint8_t id = 0;
    std::string name;
    uint32_t bits = 0;
    uint64_t timestamp = GetTime();
    // The stamp is optional, and without one the current time is used. A stamp that is cut short
    // sets id to 0 and so falls into the malformed case below.
    if (frame.ReadUInt8(id) && id == kNetKitTimestamp && (!frame.ReadTime(timestamp) || !frame.ReadUInt8(id)))
        id = 0;
    if (id != kNetKitRemoteCall || !frame.ReadString(name) || !frame.ReadUInt32(bits))
        return "Malformed remote call from " + NetKitAddressToString(packet.sender);
    // The count must fit what arrived: at most 7 bits of padding after it.
    size_t unread = frame.GetNumberOfUnreadBits();
    // With 13 bits announced and 16 unread, 3 are left over and the call goes on; with 24 unread,
    // 11 are left and it is rejected. Testing bits > unread first keeps the subtraction from
    // wrapping.
    if (bits > unread || unread - bits >= 8)
        return "Remote call '" + name + "' from " + NetKitAddressToString(packet.sender) + " has a wrong bit count";
    auto found = m_State->remoteCalls.find(name);
    if (found == m_State->remoteCalls.end())
        return "Unknown remote call '" + name + "' from " + NetKitAddressToString(packet.sender);
    NetKitBitStream parameters;
    for (uint32_t i = 0; i < bits; ++i)
    {
        bool bit = false;
        frame.ReadBit(bit);
        parameters.WriteBit(bit);
    }
    // Runs on the caller's thread without the lock, so a handler may use the peer.
    found->second.handler(parameters, packet.sender, timestamp, found->second.userData);
    return std::string();
}

bool NetKitPeer::Ping(const char* host, uint16_t port)
{
    ENetAddress address;
    if (!ResolveENetAddress(host, port, address))
        return false;
    MutexAutoLock guard(m_State->lock);
    if (m_State->host == nullptr)
        return false;
    uint8_t datagram[kPingDatagramBytes];
    std::memcpy(datagram, kPingTag, 4);
    uint64_t now = NetKitGetTimeMS();
    // High byte first: the first byte takes the clock shifted by 56 bits, the last by 0.
    for (int i = 0; i < 8; ++i)
        datagram[4 + i] = uint8_t(now >> (56 - 8 * i));
    ENetBuffer buffer = { datagram, sizeof datagram };
    return enet_socket_send(m_State->host->socket, &address, &buffer, 1) == int(sizeof datagram);
}

uint64_t NetKitPeer::GetTime() const
{
    // Needs no lock because the settings do not change after construction.
    return m_State->Now();
}

// Answers ENet's smoothed round trip in milliseconds, or -1 when there is no linked peer at the
// address.
int NetKitPeer::GetLastPing(const NetKitAddress& address) const
{
    MutexAutoLock guard(m_State->lock);
    const State::Link* link = m_State->FindLink(address);
    if (link == nullptr || !link->linked)
        return -1;
    return int(link->peer->roundTripTime);
}

NetKitAddress NetKitPeer::GetInternalAddress() const
{
    MutexAutoLock guard(m_State->lock);
    return m_State->host ? m_State->bound : NetKitAddress();
}

NetKitAddress NetKitPeer::GetExternalAddress() const
{
    MutexAutoLock guard(m_State->lock);
    return m_State->external;
}

uint64_t NetKitPeer::GetGUID() const
{
    MutexAutoLock guard(m_State->lock);
    return m_State->guid;
}

uint64_t NetKitPeer::GetGUIDOf(const NetKitAddress& address) const
{
    MutexAutoLock guard(m_State->lock);
    const State::Link* link = m_State->FindLink(address);
    return link && link->linked ? link->guid : 0;
}

bool NetKitPeer::FindLinkByGUID(uint64_t guid, NetKitAddress& address) const
{
    MutexAutoLock guard(m_State->lock);
    for (const State::Link* link : m_State->links)
    {
        // Zero never matches, as it would mean a peer whose GUID is not known.
        if (link->linked && link->guid == guid && guid != 0)
        {
            address = FromENet(link->peer->address);
            return true;
        }
    }
    return false;
}

std::string NetKitAddressToString(const NetKitAddress& address, bool withPort)
{
    // Keeps a readable result if inet_ntop fails. With the port, the longest text is 15 + 1 + 5
    // characters and a terminator, which fits in 32.
    char ip[INET_ADDRSTRLEN] = "0.0.0.0";
    in_addr raw;
    raw.s_addr = address.ip;
    inet_ntop(AF_INET, &raw, ip, sizeof ip);
    if (!withPort)
        return ip;
    char text[32];
    std::snprintf(text, sizeof text, "%s:%u", ip, unsigned(address.port));
    return text;
}

std::string NetKitGUIDToString(uint64_t guid)
{
    // The largest 64-bit value has 20 digits, so 24 bytes leave room for the terminator.
    char text[24];
    std::snprintf(text, sizeof text, "%" PRIu64, guid);
    return text;
}
