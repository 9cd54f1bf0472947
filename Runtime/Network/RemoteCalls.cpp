// The network manager's remote calls: sending by mode, the server's relay
// and buffer, the receiving end of script calls and the buffer's removal
// (130). Argument packing and invocation are in RemoteCallScripts.cpp.
//
// Checks on peers' calls: a server takes calls only from registered players,
// keeps at most a capped number of each player's buffered calls, and lets a
// client's 130 remove only that client's own records.
#include "Runtime/Network/NetworkManager.h"

#include "Runtime/Network/NetworkMessageIDs.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/RemoteCallArguments.h"
#include "Runtime/Network/RemoteCallScripts.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <set>

namespace
{
// Every [RPC] name scripts have declared, for every peer made later.
std::set<std::string>& ScriptCallNames()
{
    // Built on first use, so names can be registered from static initialisers in any order. A set
    // keeps a name once, however many scripts declare it.
    static std::set<std::string> names;
    return names;
}

std::string AddressText(const NetKitAddress& address)
{
    return NetKitAddressToString(address);
}

// The range test comes before the shift, because shifting a 32-bit value by a negative amount or
// by 32 or more is undefined. With groups 9 (binary 1001), group 3 tests bit 8 and is in, while
// group 1 tests bit 2 and is not.
bool InGroup(uint32_t groups, int group)
{
    return group >= 0 && group < 32 && (groups & (1u << group)) != 0;
}
} // namespace

// The name is kept even when there is no manager yet. An existing manager gets it at once, and
// ScriptCallNameList supplies the collected names to others.
void NetworkManager::RegisterScriptCallName(const char* name)
{
    ScriptCallNames().insert(name);
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->RegisterScriptCall(name);
}

std::vector<std::string> NetworkManager::ScriptCallNameList()
{
    return std::vector<std::string>(ScriptCallNames().begin(), ScriptCallNames().end());
}

void NetworkManager::RegisterScriptCall(const std::string& name)
{
    // The peer keeps the raw entry pointer and hands it back to ReceiveCall with each arriving
    // call. The entry is a separate heap object owned by m_ScriptCalls, so its address holds when
    // names are added, and registering a name again reuses it. It must not be removed while the
    // peer can still deliver that call.
    std::unique_ptr<ScriptCallName>& entry = m_ScriptCalls[name];
    if (!entry)
        entry.reset(new ScriptCallName { this, name });
    m_Peer->RegisterRemoteCall(name, &NetworkManager::ReceiveCall, entry.get());
}

// Takes effect from the next BufferCall; records already held are not trimmed to a lower limit.
void NetworkManager::SetBufferedCallLimits(int calls, size_t bytes)
{
    m_MaxBufferedCallsPerPlayer = calls;
    m_MaxBufferedBytesPerPlayer = bytes;
}

// The proxy matters in two directions: a server uses it for players that are connected through it,
// and any other peer uses it when the destination is the proxy itself. With m_UseProxy off the
// answer is false for both.
bool NetworkManager::SendsThroughProxy(const NetKitAddress& address) const
{
    return (m_PeerType == kServer && m_UseProxy && IsProxiedPlayer(address))
        || (m_PeerType != kServer && m_UseProxy && address == m_ProxyAddress);
}

// The one place that picks between the direct and the proxied route, so every script call sent
// from here is reliable and ordered either way. False means the send failed, and the callers log
// it.
bool NetworkManager::SendCall(const char* name, const NetKitBitStream& parameters, const NetKitAddress& address,
    uint64_t timestamp)
{
    if (!SendsThroughProxy(address))
        return m_Peer->SendRemoteCall(name, parameters, kNetKitHighPriority, kNetKitReliableOrdered, 0, address, false,
            timestamp);
    // The kit cannot send a remote call through the proxy itself, so it only writes the call as a
    // frame, timestamp included, and SendPacket delivers that as ordinary data.
    NetKitBitStream frame;
    m_Peer->WriteRemoteCallFrame(name, parameters, timestamp, frame);
    return SendPacket(frame, kNetKitReliableOrdered, address);
}

// Returns how many sends succeeded, not how many players there are. One failure is logged and does
// not keep the call from the remaining players.
int NetworkManager::SendCallToAll(const char* name, const NetKitBitStream& parameters, const NetKitAddress& excluded,
    uint64_t timestamp, int group)
{
    int count = 0;
    // Iterates over a copy, so a change to m_Players during a send cannot invalidate the loop.
    std::vector<ConnectedPlayer> players = m_Players;
    for (const ConnectedPlayer& player : players)
    {
        // Leaves out the excluded address, which for a relay is the original sender, as well as
        // players whose sending mask has the group switched off and players on their way out.
        if (player.address == excluded || !InGroup(player.sendingGroups, group) || player.leaving)
            continue;
        if (SendCall(name, parameters, player.address, timestamp))
            ++count;
        else
            NetError(FormatString("Couldn't send RPC function '%s'\n", name));
    }
    return count;
}

void NetworkManager::SendCallToPlayer(const char* name, const ConnectedPlayer& player, const NetKitBitStream& parameters,
    int group)
{
    // A group switched off for this player drops the call without a log entry.
    if (!InGroup(player.sendingGroups, group))
        return;
    if (SendsThroughProxy(player.address))
        NetFull(FormatString(m_PeerType == kServer ? "Server sending specific target RPC '%s' to %s"
                                                   : "Client sending specific target RPC '%s' to %s",
            name, AddressText(player.address).c_str()));
    if (!SendCall(name, parameters, player.address, kNetKitStampNow))
        NetError(FormatString("Couldn't send RPC function '%s'\n", name));
}

void NetworkManager::SendCallFromView(const char* name, int mode, const NetKitBitStream& parameters,
    const NetworkViewID& viewID, int group)
{
    if (m_PeerType == kClient)
    {
        // Every mode goes to the server, which relays.
        bool proxied = SendsThroughProxy(m_ServerAddress);
        if (proxied)
            NetFull(FormatString("Performing proxied RPC '%s' to server %s", name, AddressText(m_ServerAddress).c_str()));
        if (!SendCall(name, parameters, m_ServerAddress, kNetKitStampNow))
            NetError(FormatString(proxied ? "Couldn't send proxied RPC function '%s' to proxy server\n"
                                          : "Couldn't send RPC function '%s' to server\n",
                name));
        return;
    }
    if (m_PeerType != kServer)
        return;
    // A default address is passed as the excluded one, as the server itself is the origin and no
    // client has to be left out.
    SendCallToAll(name, parameters, NetKitAddress(), kNetKitStampNow, group);
    NetInfo(FormatString("Sent RPC call '%s' to all connected clients\n", name));
    // Recorded under the server's own player number, which BufferCall exempts from the per-player
    // limits.
    if ((mode & kCallBuffered) != 0)
        BufferCall(name, m_PlayerID, viewID, group, parameters);
}

// The server's second half of a client's call: pass it on, then perhaps keep it for later players.
// Other peers return at once, so ReceiveScriptCall can call this without checking its role.
void NetworkManager::RelayCall(const char* name, int mode, const NetworkViewID& viewID, int group,
    uint64_t remoteTimestamp, const NetKitAddress& sender, const NetKitBitStream& parameters)
{
    if (m_PeerType != kServer)
        return;
    NetFull(FormatString("Relay RPC - name: %s - mode %d - sender %s", name, mode & kCallTargetMask,
        AddressText(sender).c_str()));
    int target = mode & kCallTargetMask;
    // The sender is left out because, for a call to everyone, ViewCall has already run it there.
    // The sender's timestamp is passed along, so recipients see when the call was made and not
    // when it was relayed.
    if (target == kCallOthers || target == kCallAll)
        SendCallToAll(name, parameters, sender, remoteTimestamp, group);
    // Buffering is independent of relaying. Mode 5 (others plus buffered) is sent to the rest and
    // stored; if the buffer is full, the relay has already happened.
    if ((mode & kCallBuffered) != 0)
        BufferCall(name, FindPlayerByAddress(sender), viewID, group, parameters);
}

void NetworkManager::RelayCallToPlayer(const char* name, const NetKitBitStream& parameters, int target)
{
    // The target may have disconnected while the call was under way. The call is then dropped and
    // logged on the server only; the sender gets no answer.
    const ConnectedPlayer* record = FindPlayerRecord(target);
    if (record == nullptr)
    {
        NetError(FormatString("Couldn't relay RPC call '%s' because the player %d is not connected", name, target));
        return;
    }
    if (SendsThroughProxy(record->address))
        NetFull(FormatString("Server sending proxied relay specific target RPC '%s' to %s", name,
            AddressText(record->address).c_str()));
    if (!SendCall(name, parameters, record->address, kNetKitStampNow))
        NetError(FormatString("Couldn't relay RPC call '%s'", name));
}

// Stores the call for replay. False means the player's limit is reached and nothing was stored;
// the callers go on regardless, so the call still runs and is relayed.
bool NetworkManager::BufferCall(const char* name, int player, const NetworkViewID& viewID, int group,
    const NetKitBitStream& parameters)
{
    size_t bytes = parameters.GetNumberOfBytesUsed();
    // Other players' records are counted afresh from the buffer each time, so there is no running
    // total that removals would have to keep in step. The cost grows with the buffer's length.
    if (player != m_PlayerID)
    {
        int count = 0;
        size_t held = 0;
        for (const BufferedRemoteCall& call : m_BufferedCalls)
        {
            if (call.player == player)
            {
                ++count;
                held += call.parameters.size() + call.name.size();
            }
        }
        // Names count towards the bytes as well. With a limit of 1000 bytes and 900 held, a call
        // of 90 parameter bytes with a 10-letter name makes exactly 1000 and fits; one byte more
        // is refused. For the number of calls, reaching the limit is already enough to refuse.
        if (count >= m_MaxBufferedCallsPerPlayer || held + bytes + std::string(name).size() > m_MaxBufferedBytesPerPlayer)
        {
            NetError(FormatString("The RPC buffer of player %d is full: '%s' runs and is relayed unbuffered", player, name));
            return false;
        }
    }
    BufferedRemoteCall call;
    call.name = name;
    call.viewID = viewID;
    call.player = player;
    call.group = uint32_t(group);
    // The bytes include the call header written by the sender, so SendBufferedCalls can replay the
    // record as a complete message.
    call.parameters.assign(parameters.GetData(), parameters.GetData() + bytes);
    m_BufferedCalls.push_back(std::move(call));
    NetInfo(FormatString("Added RPC '%s' to buffer.", name));
    return true;
}

void NetworkManager::SendBufferedCalls(const ConnectedPlayer& player)
{
    // Read once so that the whole replay shares one time. The records carry no timestamp of their
    // own, and recipients therefore see the time of the replay.
    uint64_t now = m_Peer->GetTime();
    // Goes through the records from oldest to newest, so calls arrive in the order they were
    // buffered.
    for (const BufferedRemoteCall& call : m_BufferedCalls)
    {
        NetKitBitStream parameters(call.parameters.data(), call.parameters.size());
        if (!SendCall(call.name.c_str(), parameters, player.address, now))
            NetError("Couldn't send buffered RPCs to client");
    }
}

void NetworkManager::RemoveBufferedCalls(int player, const NetworkViewID& viewID, uint32_t groupMask)
{
    // The buffer that counts is the server's, so a client only asks for the removal. The fields
    // must be written in the order HandleRemoveBufferedCalls reads them: player, view ID, group
    // mask.
    if (m_PeerType == kClient)
    {
        NetKitBitStream message;
        message.WriteUInt8(kRemoveBufferedCalls);
        // A player of -1 travels as 4294967295 and becomes -1 again when the receiver casts it
        // back to int.
        message.WriteUInt32(uint32_t(player));
        viewID.Write(message);
        message.WriteUInt32(groupMask);
        if (SendTo(message, m_ServerAddress))
            NetInfo("Sent remove RPCs player command to server");
        else
            NetError("Failed to send remove RPCs command to network");
        return;
    }
    RemoveMatchingCalls(player, viewID, groupMask);
}

// The three conditions must all hold. An unassigned viewID matches every view and kNoPlayer
// matches every player, but the group mask has no such wildcard: mask 5 reaches only groups 0 and
// 2, and mask 0 removes nothing.
void NetworkManager::RemoveMatchingCalls(int player, const NetworkViewID& viewID, uint32_t groupMask)
{
    int removed = 0;
    // The index advances only past records that stay. Erasing moves the next record into place i,
    // and stepping on would skip it.
    for (size_t i = 0; i < m_BufferedCalls.size();)
    {
        const BufferedRemoteCall& call = m_BufferedCalls[i];
        bool matches = call.group < 32 && (groupMask & (1u << call.group)) != 0
            && (viewID.IsUnassigned() || call.viewID == viewID) && (player == kNoPlayer || call.player == player);
        if (!matches)
        {
            ++i;
            continue;
        }
        // Logged before the erase, since call is a reference into the vector and would no longer
        // name this record afterwards.
        NetInfo(FormatString("RPC %s with %s, player ID %d and group %d, removed from RPC buffer.", call.name.c_str(),
            call.viewID.ToString().c_str(), call.player, int(call.group)));
        m_BufferedCalls.erase(m_BufferedCalls.begin() + long(i));
        ++removed;
    }
    NetInfo(FormatString("%d RPC function were removed with RemoveRPC", removed));
}

void NetworkManager::HandleRemoveBufferedCalls(const NetKitPacket& packet)
{
    if (m_PeerType != kServer)
    {
        Refuse(kRemoveBufferedCalls, packet.sender, "not a server");
        return;
    }
    int sender = FindPlayerByAddress(packet.sender);
    NetKitBitStream in(packet.data.data(), packet.data.size());
    uint8_t identifier = 0;
    in.ReadUInt8(identifier);
    // A message may start with a timestamp: its marker byte, then 64 bits of time, then the real
    // identifier. The time is not needed here and is skipped.
    if (identifier == kNetKitTimestamp)
    {
        in.IgnoreBits(64);
        in.ReadUInt8(identifier);
    }
    uint32_t player = 0, mask = 0;
    NetworkViewID viewID;
    if (!in.ReadUInt32(player) || !viewID.Read(in) || !in.ReadUInt32(mask))
    {
        Refuse(kRemoveBufferedCalls, packet.sender, "the message is cut short");
        return;
    }
    // A client removes only its own calls: -1 (everyone's) is the server's.
    if (sender == kNoPlayer || int(player) != sender)
    {
        Refuse(kRemoveBufferedCalls, packet.sender, "a client may remove only its own calls");
        return;
    }
    // player equals the sender's number here and is not kNoPlayer, so the everyone wildcard in
    // RemoveMatchingCalls cannot be reached from the network.
    RemoveMatchingCalls(int(player), viewID, mask);
}

// The plain function the peer calls. entry is the pointer given in RegisterScriptCall and leads
// back to the manager and the name.
void NetworkManager::ReceiveCall(NetKitBitStream& parameters, const NetKitAddress& sender, uint64_t timestamp, void* entry)
{
    ScriptCallName& call = *static_cast<ScriptCallName*>(entry);
    call.manager->ReceiveScriptCall(call.name, parameters, sender, timestamp);
}

// Takes an arriving call through its checks before any script runs: connection, registered sender,
// header, targeted relay, view and group. Each failed check ends the call with a log entry. What
// is left is relayed and buffered on a server, then run on the view's game object.
void NetworkManager::ReceiveScriptCall(const std::string& callName, NetKitBitStream& parameters,
    const NetKitAddress& sender, uint64_t timestamp)
{
    const char* name = callName.c_str();
    if (m_PeerType == kDisconnected)
    {
        RefuseCall(name, sender, "not connected");
        return;
    }
    if (m_PeerType == kServer && FindPlayerByAddress(sender) == kNoPlayer)
    {
        RefuseCall(name, sender, "the sender is not a registered player");
        return;
    }
    RemoteCallHeader header;
    if (!ReadCallHeader(parameters, header))
    {
        RefuseCall(name, sender, "the call header is cut short");
        return;
    }
    NetFull(FormatString("Received RPC '%s'- mode %d - sender %s", name, header.mode & kCallTargetMask,
        AddressText(sender).c_str()));
    // A targeted call with the relay flag is only passing through: the server forwards it and does
    // not run it. Without the flag this peer is the destination, and the call continues below like
    // the others.
    if ((header.mode & kCallTargetMask) == kCallTarget && header.relay)
    {
        if (m_PeerType != kServer)
        {
            RefuseCall(name, sender, "only a server relays a targeted call");
            return;
        }
        NetKitBitStream relayed;
        RemoteCallHeader forward = header;
        // Cleared so that the recipient runs the call. With the flag still set, a client would
        // refuse it as something only a server relays.
        forward.relay = false;
        WriteCallHeader(relayed, forward);
        // Copies the arguments unread, in pieces of up to 32 bits. They need not end on a byte
        // boundary: 70 remaining bits go over as 32, 32 and 6.
        while (parameters.GetNumberOfUnreadBits() > 0)
        {
            uint32_t bits = 0;
            int count = int(parameters.GetNumberOfUnreadBits() < 32 ? parameters.GetNumberOfUnreadBits() : 32);
            parameters.ReadBits(bits, count);
            relayed.WriteBits(bits, count);
        }
        RelayCallToPlayer(name, relayed, header.target);
        return;
    }
    NetworkView* view = FindView(header.viewID);
    if (view == nullptr)
    {
        NetError(FormatString("Could't invoke RPC function '%s' because the networkView '%s' doesn't exist", name,
            header.viewID.ToString().c_str()));
        return;
    }
    int group = int(view->GetGroup());
    // Tested by the view's own group on this peer, not by anything the sender claims. A closed
    // group stops the relay and the buffering too, as both come after this point.
    if (!MayReceiveFrom(sender, group))
    {
        NetInfo(FormatString("RPC %s is ignored since the group of the network view is disabled.", name));
        return;
    }
    // Reading the header left the position at the first argument; InvokeReceivedCall returns to it
    // for each script it tries.
    size_t arguments = parameters.GetReadOffset();
    // Comes before the local run, whose scripts may destroy the view or its object. The stream
    // goes out whole, header included, so every recipient can parse it as this peer did.
    RelayCall(name, header.mode, header.viewID, group, timestamp, sender, parameters);
    if (Orrex::GameObject* gameObject = view->GetGameObjectPtr())
        InvokeReceivedCall(*this, *gameObject, name, parameters, arguments, sender, header.viewID, timestamp);
}
