/*
 * Sends and receives the state of one observed component and registers the view with the network
 * manager. SendState sorts the players into those who need a first full state and those who need
 * an update, and BuildStateMessage writes one message for each group through SerializeObserved.
 * ReceiveState runs the same serialization in reverse. In delta mode both ends keep the last state
 * that passed, and an update makes sense only against that state, so an initial state has to come
 * first.
 */
#include "Runtime/Network/NetworkView.h"

#include "Platform/netkit/NetKitTime.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Network/NetworkBitStream.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Network/NetworkMessageIDs.h"
#include "Runtime/Network/NetworkObservedState.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cmath>
#include <cstdio>

IMPLEMENT_CLASS_WITH_CALLBACKS(NetworkView, &NetworkView::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(NetworkView)

void NetworkView::InitializeClass()
{
    SetRemoteCallRegistrationHook(&NetworkManager::RegisterScriptCallName);
}

namespace
{
// Text beyond 511 characters is cut. A format with a single %s simply ignores the second argument.
std::string Format(const char* format, const std::string& a, const std::string& b = std::string())
{
    char text[512];
    std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
    return text;
}

} // namespace

NetworkView::NetworkView(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_StateSynchronization(kStateSyncReliableDelta)
{
}

NetworkView::~NetworkView()
{
    // Takes the view out of all the manager's lists so that none keeps a pointer to a destroyed
    // object. The manager itself may already be gone, hence the test.
    if (NetworkManager* manager = GetNetworkManagerPtr())
    {
        manager->RemoveFromViewLists(this);
        manager->RemoveFromAllViews(this);
    }
}

void NetworkView::Reset()
{
    Super::Reset();
    // Tests the ID instead of resolving the reference, so one that is set but whose object cannot
    // be found is not overwritten.
    if (m_Observed.GetInstanceID() == 0)
    {
        if (Orrex::GameObject* gameObject = GetGameObjectPtr())
            m_Observed = gameObject->GetTransformComponent();
    }
}

void NetworkView::PostLoad(int mode)
{
    Super::PostLoad(mode);
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    // PostLoad can run more than once for a view; the flag keeps it from joining the list twice.
    if (!m_InAllViews)
    {
        manager->AddToAllViews(this);
        m_InAllViews = true;
    }
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive() && !IsPlaying())
        manager->RepairSceneViewID(*this);
    // Comes after the repair, so the prefix goes on the ID the view ends up with. Only bit 0
    // counts: mode 5 sets the prefix, mode 4 does not.
    if ((mode & 1) != 0 && m_ViewID.IsSceneID())
        m_ViewID.SetLevelPrefix(manager->GetLevelPrefix());
}

void NetworkView::AddToManager()
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
    {
        if (m_StateSynchronization != kStateSyncOff)
            manager->AddSynchronisingView(this);
        else
            manager->AddOtherView(this);
    }
}

void NetworkView::RemoveFromManager()
{
    // Names neither list, so it does not depend on the synchronization mode, which may have
    // changed since the view was added.
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->RemoveFromViewLists(this);
}

void NetworkView::SetViewID(const NetworkViewID& id)
{
    NetworkManager& manager = GetNetworkManager();
    manager.NetFull(Format("Assigning a view ID: old view ID '%s', new view ID '%s'\n", m_ViewID.ToString(), id.ToString()));
    int owner = manager.FindOwner(id);
    // The address depends on who asks. The owner stores its own internal address, a server looks
    // up the owning player's, and a client leaves it unset for a view it does not own.
    if (owner == manager.GetPlayerNumber())
        m_OwnerAddress = manager.GetKitPeer().GetInternalAddress();
    else if (manager.GetPeerType() == kServer)
        m_OwnerAddress = manager.GetPlayerAddress(owner);
    else
        m_OwnerAddress = NetKitAddress();
    // resize keeps the bits that are already there and gives true only to the added ones, so an
    // earlier SetScope survives a new ID.
    m_InScope.resize(size_t(manager.GetScopeIndexCount()), true);
    m_ViewID = id;
}

void NetworkView::SetGroup(uint32_t group)
{
    // SendState shifts 1u by the group, and a shift of 32 or more is undefined for a 32-bit value.
    // A refused group leaves the old one in place.
    if (group >= 32)
    {
        ErrorString("Groups must be between 0 and 31.");
        return;
    }
    m_Group = group;
}

bool NetworkView::SetScope(int player, bool inScope)
{
    NetworkManager& manager = GetNetworkManager();
    const ConnectedPlayer* record = manager.FindPlayerRecord(player);
    // A known player can still have scope index -1, meaning there is no bit to set; it is reported
    // like an unknown one.
    if (record != nullptr && record->scopeIndex != -1)
    {
        SetScopeBit(record->scopeIndex, inScope);
        return true;
    }
    char text[256];
    std::snprintf(text, sizeof text, "Player index %d not found when setting scope in network view %s", player,
        m_ViewID.ToString().c_str());
    manager.NetError(text);
    return false;
}

void NetworkView::SetScopeBit(int scopeIndex, bool inScope)
{
    if (scopeIndex < 0)
        return;
    bool isNew = size_t(scopeIndex) >= m_InScope.size();
    // Indexes skipped over come into scope as well. With three bits present, index 5 adds bits 3,
    // 4 and 5 as true, and then only bit 5 takes the requested value.
    if (isNew)
        m_InScope.resize(size_t(scopeIndex) + 1, true);
    m_InScope[size_t(scopeIndex)] = inScope;
    char text[256];
    std::snprintf(text, sizeof text, isNew ? "New scope index %d is now %s scope for %s" : "Scope index %d is now %s scope for %s",
        scopeIndex, inScope ? "in" : "out of", m_ViewID.ToString().c_str());
    GetNetworkManager().NetInfo(text);
}

bool NetworkView::IsInScope(int scopeIndex)
{
    if (scopeIndex < 0)
        return false;
    // The query itself records a new index, which is why the method is not const. It also makes
    // the read below stay within the vector.
    if (size_t(scopeIndex) >= m_InScope.size())
        SetScopeBit(scopeIndex, true);
    return m_InScope[size_t(scopeIndex)];
}

void NetworkView::SetInitialStateSent(int scopeIndex, bool sent)
{
    if (scopeIndex < 0)
        return;
    if (size_t(scopeIndex) < m_InitialStateSent.size())
    {
        char text[96];
        std::snprintf(text, sizeof text, "Initial state being sent to index %d", scopeIndex);
        GetNetworkManager().NetInfo(text);
        m_InitialStateSent[size_t(scopeIndex)] = sent;
    }
    else if (sent)
    {
        // The vector grows only for true. A missing entry already reads as false in
        // GetInitialStateSent, so storing false would change nothing.
        m_InitialStateSent.resize(size_t(scopeIndex) + 1, false);
        m_InitialStateSent[size_t(scopeIndex)] = true;
    }
}

bool NetworkView::GetInitialStateSent(int scopeIndex) const
{
    return scopeIndex >= 0 && size_t(scopeIndex) < m_InitialStateSent.size() && m_InitialStateSent[size_t(scopeIndex)];
}

void NetworkView::ClearPlayerState()
{
    // With the flags gone, the next SendState treats each player as new and sends the initial
    // state again. Scope bits and the last sent state are kept.
    m_InitialStateSent.clear();
    m_OwnerAddress = NetKitAddress();
}

bool NetworkView::SerializeObserved(NetworkBitStream& stream, const NetworkMessageInfo& info)
{
    // The reference resolves to null once the component is gone. Only the receiving side logs
    // that; the sender just has nothing to send.
    Orrex::Component* observed = m_Observed;
    if (observed == nullptr)
    {
        if (stream.IsReading())
            LogString("Receiving state for an object whose network view exists but the observed object no longer exists");
        return false;
    }
    return SerializeObservedState(*observed, stream, info);
}

bool NetworkView::BuildStateMessage(NetKitBitStream& message, int identifier, std::vector<uint8_t>& newState, bool& changed)
{
    // The message opens with the timestamp marker and the time, then the identifier, the view ID
    // and the state itself.
    message.WriteUInt8(kNetKitTimestamp);
    message.WriteTime(GetNetworkManager().GetKitPeer().GetTime());
    message.WriteUInt8(uint8_t(identifier));
    if (!m_ViewID.Write(message))
        return false;
    newState.clear();
    // Mode 1 is delta compressed; an initial state against no previous one.
    bool delta = m_StateSynchronization == kStateSyncReliableDelta;
    // In delta mode an update is written against the last sent state, while an initial state gets
    // a null base of size 0 and so stands by itself. Without delta neither base nor newState is
    // used.
    bool fromPrevious = identifier == kStateUpdate;
    NetworkBitStream stream = !delta ? NetworkBitStream(message, false)
        : NetworkBitStream(message, newState, fromPrevious ? m_LastSentState.data() : nullptr,
              fromPrevious ? m_LastSentState.size() : 0, false);
    // What a script writing its state is told.
    NetworkMessageInfo info;
    // Only the view ID is filled in; timestamp and sender keep their -1.
    info.viewID = m_ViewID;
    // False tells SendState to drop the message, which may already be partly written.
    if (!SerializeObserved(stream, info) || !stream.IsOk())
        return false;
    changed = stream.HasChanged();
    return true;
}

void NetworkView::SendState(const NetKitAddress& address, bool broadcast)
{
    NetworkManager& manager = GetNetworkManager();
    std::vector<ConnectedPlayer> players = manager.GetPlayers();
    std::vector<NetKitAddress> updates, initials;
    bool isClient = manager.GetPeerType() == kClient;
    for (const ConnectedPlayer& player : players)
    {
        // Each group is one bit of the player's mask: group 3 tests the value 8.
        bool inGroup = (player.sendingGroups & (1u << m_Group)) != 0;
        bool target = broadcast ? (player.address != address && inGroup) : (player.address == address && inGroup);
        // On a client the target test excludes nobody, neither by address nor by group; only scope
        // still counts there.
        if (!target && !isClient)
            continue;
        if (!IsInScope(player.scopeIndex))
            continue;
        // Two lists, because the messages differ by kind and not by player: each is built once and
        // sent to everyone on its list.
        if (GetInitialStateSent(player.scopeIndex))
            updates.push_back(player.address);
        else
        {
            initials.push_back(player.address);
            SetInitialStateSent(player.scopeIndex, true);
        }
    }
    const char* broadcastText = broadcast ? "on" : "off";
    if (!updates.empty())
    {
        NetKitBitStream message;
        std::vector<uint8_t> newState;
        bool changed = false;
        // An unchanged state sends nothing and leaves the last sent state as it is.
        if (BuildStateMessage(message, kStateUpdate, newState, changed) && changed)
        {
            // A delta update builds on the one before it, so none may be lost or overtaken.
            // Without delta each message holds the full state, and a lost one is made good by the
            // next.
            NetKitReliability reliability =
                m_StateSynchronization == kStateSyncReliableDelta ? kNetKitReliableOrdered : kNetKitUnreliableSequenced;
            for (const NetKitAddress& target : updates)
            {
                if (!manager.SendPacket(message, reliability, target))
                    manager.NetError("Failed to send state update");
            }
            manager.NetFull(Format("Sending generic state update, broadcast %s, view ID '%s'\n", broadcastText, m_ViewID.ToString()));
            // Becomes the base for the next update. ReceiveState does the same swap after reading,
            // which is how both ends come to hold the same base.
            m_LastSentState.swap(newState);
        }
    }
    if (!initials.empty())
    {
        NetKitBitStream message;
        std::vector<uint8_t> newState;
        bool changed = false;
        // The changed flag is not looked at here: a player without any state needs the first one
        // even if nothing has moved. It also goes out reliably in both modes.
        if (BuildStateMessage(message, kStateInitial, newState, changed))
        {
            for (const NetKitAddress& target : initials)
            {
                if (!manager.SendPacket(message, kNetKitReliableOrdered, target))
                    manager.NetError("Failed to send initial update");
            }
            manager.NetFull(Format("Sending generic initial state update, broadcast %s, view ID '%s'\n", broadcastText, m_ViewID.ToString()));
            m_LastSentState.swap(newState);
        }
    }
}

void NetworkView::ReceiveState(NetKitBitStream& stream, const NetworkMessageInfo& info, int identifier)
{
    bool delta = m_StateSynchronization == kStateSyncReliableDelta;
    // Without the initial state there is no base to apply a delta to. Unreliable updates are
    // complete in themselves and pass without one.
    if (identifier == kStateUpdate && delta && !m_InitialStateReceived)
    {
        GetNetworkManager().NetError(Format("Received state update for view ID %s but no initial state has ever been sent. Ignoring message.\n",
            m_ViewID.ToString()));
        return;
    }
    std::vector<uint8_t> newState;
    bool fromPrevious = identifier == kStateUpdate;
    NetworkBitStream reader = !delta ? NetworkBitStream(stream, true)
        : NetworkBitStream(stream, newState, fromPrevious ? m_LastReceivedState.data() : nullptr,
              fromPrevious ? m_LastReceivedState.size() : 0, true);
    // A state that could not be applied leaves both the base and the initial-state flag untouched,
    // so a failed initial state does not open the way for updates.
    if (!SerializeObserved(reader, info))
        return;
    if (identifier == kStateInitial)
        m_InitialStateReceived = true;
    GetNetworkManager().NetFull(Format("Received state update for view ID %s\n", m_ViewID.ToString()));
    m_LastReceivedState.swap(newState);
}
