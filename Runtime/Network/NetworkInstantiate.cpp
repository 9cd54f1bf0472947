// Network instantiation and destruction: one buffered call names a prefab by
// its asset GUID with the view IDs of its network views, and every peer
// clones it from the same bytes; a destroy names one view ID.
//
// Checks on peers' messages: a server takes an instantiation only from a
// registered player, for a group 0-31, with a count the message can hold and
// view IDs from the sender's own batches that are neither in use nor
// repeated; anything else is refused whole (not created, buffered or
// relayed). A destroy is acted on and passed on only from the view's owner.
#include "Runtime/Network/NetworkManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/RemoteCallArguments.h"
#include "Runtime/Network/RemoteCallScripts.h"
#include "Runtime/Scripting/ScriptingUtilities.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>

namespace
{
const char kInstantiateCall[] = "__RPCNetworkInstantiate";
const char kDestroyCall[] = "__RPCNetworkDestroy";
// Stands in the component byte for "clone the game object itself"; other values are indices into
// the prefab's component list.
const uint8_t kWholeGameObject = 255;

// What an instantiate message carries.
struct InstantiateMessage
{
    int32_t group = 0;
    PrefabAssetGUID guid;
    // Tells the receiver which object to hand to InstantiateObject, so a prefab given as a
    // component gives back the matching component of the clone.
    uint8_t component = kWholeGameObject;
    Vector3f position;
    Quaternionf rotation;
    std::vector<NetworkViewID> viewIDs;
};

// The field order is the wire format and has to stay in step with ReadMessage. The ID count goes
// ahead of the IDs so that the reader can judge it before making room for them.
void WriteMessage(NetKitBitStream& stream, const InstantiateMessage& message)
{
    stream.WriteUInt32(uint32_t(message.group));
    for (uint32_t word : message.guid.data)
        stream.WriteUInt32(word);
    stream.WriteUInt8(message.component);
    for (int i = 0; i < 3; ++i)
        stream.WriteFloat(message.position[i]);
    for (int i = 0; i < 4; ++i)
        stream.WriteFloat(message.rotation[i]);
    stream.WriteUInt32(uint32_t(message.viewIDs.size()));
    for (const NetworkViewID& id : message.viewIDs)
        id.Write(stream);
}

// False when the message is cut short or its count cannot be what follows:
// nothing larger than the message is allocated.
bool ReadMessage(NetKitBitStream& stream, InstantiateMessage& message)
{
    uint32_t group = 0, count = 0;
    if (!stream.ReadUInt32(group))
        return false;
    message.group = int32_t(group);
    for (uint32_t& word : message.guid.data)
        if (!stream.ReadUInt32(word))
            return false;
    if (!stream.ReadUInt8(message.component))
        return false;
    for (int i = 0; i < 3; ++i)
        if (!stream.ReadFloat(message.position[i]))
            return false;
    for (int i = 0; i < 4; ++i)
        if (!stream.ReadFloat(message.rotation[i]))
            return false;
    // The bound allows at least 16 bits for each ID: with 64 bits left, a count of 4 passes and 5
    // is refused. It is checked before the resize, so a huge count costs no memory.
    if (!stream.ReadUInt32(count) || int32_t(count) < 0 || count > stream.GetNumberOfUnreadBits() / 16)
        return false;
    message.viewIDs.resize(count);
    // The count test is only a lower bound on the size of the IDs, so a message that passes it can
    // still end early; each read is checked as well.
    for (NetworkViewID& id : message.viewIDs)
        if (!id.Read(stream))
            return false;
    return true;
}

// The network views of a hierarchy: the game object's in component order,
// then each child's subtree in child order.
void CollectViews(Orrex::GameObject& gameObject, std::vector<NetworkView*>& views)
{
    // This order pairs IDs with views: the caller of Instantiate allocates IDs while walking the
    // prefab, and InstantiateFromMessage hands them out while walking the clone. A change of order
    // here would give peers different IDs for the same view.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (gameObject.GetComponentClassIDAtIndex(i) == ClassID::NetworkView)
            if (NetworkView* view = static_cast<NetworkView*>(gameObject.GetComponentAtIndex(i)))
                views.push_back(view);
    Transform* transform = gameObject.GetTransformComponent();
    for (int i = 0; transform != nullptr && i < transform->GetChildrenCount(); ++i)
        if (Transform* child = transform->GetChild(i))
            if (Orrex::GameObject* childObject = child->GetGameObjectPtr())
                CollectViews(*childObject, views);
}

// Gathers instance IDs instead of pointers because the scripts are called one after another, and a
// callback may destroy an object whose turn is still to come.
void CollectScripts(Orrex::GameObject& gameObject, std::vector<int>& scripts)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (gameObject.GetComponentClassIDAtIndex(i) == ClassID::MonoBehaviour)
            if (Orrex::Component* component = gameObject.GetComponentAtIndex(i))
                scripts.push_back(component->GetInstanceID());
    Transform* transform = gameObject.GetTransformComponent();
    for (int i = 0; transform != nullptr && i < transform->GetChildrenCount(); ++i)
        if (Transform* child = transform->GetChild(i))
            if (Orrex::GameObject* childObject = child->GetGameObjectPtr())
                CollectScripts(*childObject, scripts);
}

// Lets callers pass either a game object or one of its components; an object of another kind gives
// null.
Orrex::GameObject* GameObjectOf(Object* object)
{
    if (Orrex::GameObject* gameObject = DynamicObjectCast<Orrex::GameObject>(object))
        return gameObject;
    if (Orrex::Component* component = DynamicObjectCast<Orrex::Component>(object))
        return component->GetGameObjectPtr();
    return nullptr;
}
} // namespace

// Searches like FindView but logs nothing, for callers to whom a missing view is an ordinary
// answer, such as the check that an ID in a new message is still free.
NetworkView* NetworkManager::FindViewQuietly(const NetworkViewID& id) const
{
    for (const std::vector<NetworkView*>* list : { &m_SyncViews, &m_OtherViews })
        for (NetworkView* view : *list)
            if (view->GetViewID() == id)
                return view;
    return nullptr;
}

// Builds one message, sends it as a buffered call, then creates the local clone by reading that
// same message back. The local and the remote clones thus go through the same code.
Object* NetworkManager::Instantiate(Object* prefab, const Vector3f& position, const Quaternionf& rotation, int group)
{
    if (m_PeerType == kDisconnected)
    {
        NetError("Failed Network.Instantiate because we are not connected.");
        return nullptr;
    }
    Orrex::GameObject* gameObject = GameObjectOf(prefab);
    if (gameObject == nullptr)
    {
        NetError(FormatString("The prefab '%s' reference must be a component or game object.",
            prefab != nullptr ? prefab->GetName() : "null"));
        return nullptr;
    }
    InstantiateMessage message;
    // Only prefabs in the asset map have a GUID that other peers can look up. The check comes
    // before any view ID is allocated, so a refused object uses none up.
    if (!FindAssetGUID(PPtr<Orrex::GameObject>(gameObject), message.guid))
    {
        NetError(FormatString("The object %s must be a prefab in the project view.", gameObject->GetName()));
        return nullptr;
    }
    if (prefab != gameObject)
    {
        // The component travels as its position in the list, since a pointer or instance ID would
        // mean nothing to another peer.
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            if (gameObject->GetComponentAtIndex(i) == prefab)
                message.component = uint8_t(i);
    }
    message.group = group;
    message.position = position;
    message.rotation = rotation;
    std::vector<NetworkView*> views;
    CollectViews(*gameObject, views);
    // One ID is taken for each view in the prefab's hierarchy. AllocateViewID can return an
    // unassigned ID after logging an error, and that ID is added to the message like the others.
    for (size_t i = 0; i < views.size(); ++i)
        message.viewIDs.push_back(AllocateViewID());

    NetKitBitStream stream;
    WriteMessage(stream, message);
    NetworkViewID first = message.viewIDs.empty() ? NetworkViewID::Unassigned() : message.viewIDs[0];
    // The send comes before the local clone is made, so calls that the clone's scripts make while
    // waking are sent after the instantiation they depend on.
    SendCallFromView(kInstantiateCall, kCallAll | kCallBuffered, stream, first, group);
    stream.SetReadOffset(0);
    // The peer's own internal address as sender marks the call as local, and
    // InstantiateFromMessage then reports this player's number to the scripts.
    return InstantiateFromMessage(stream, m_Peer->GetInternalAddress(), m_Peer->GetTime());
}

// The stream is read more than once: here for the checks, then by InstantiateFromMessage, then by
// the relay, with the read offset set back to 0 in between. The checks finish before anything is
// created, so a refusal leaves no partial clone.
void NetworkManager::ReceiveInstantiate(NetKitBitStream& parameters, const NetKitAddress& sender, uint64_t timestamp,
    void* self)
{
    NetworkManager& manager = *static_cast<NetworkManager*>(self);
    int player = manager.FindPlayerByAddress(sender);
    if (manager.m_PeerType == kServer && player == kNoPlayer)
    {
        manager.RefuseCall(kInstantiateCall, sender, "the sender is not a registered player");
        return;
    }
    if (manager.m_PeerType == kClient && sender != manager.m_ServerAddress)
    {
        manager.RefuseCall(kInstantiateCall, sender, "not from the server");
        return;
    }
    InstantiateMessage message;
    if (!ReadMessage(parameters, message))
    {
        manager.RefuseCall(kInstantiateCall, sender, "the message is cut short or names more view IDs than it holds");
        return;
    }
    if (message.group < 0 || message.group > 31)
    {
        manager.RefuseCall(kInstantiateCall, sender, "a group outside 0-31");
        return;
    }
    // Ownership is judged on the server alone. A client gets instantiations from the server on
    // behalf of other players, so the IDs need not belong to the sender.
    if (manager.m_PeerType == kServer)
    {
        for (size_t i = 0; i < message.viewIDs.size(); ++i)
        {
            const NetworkViewID& id = message.viewIDs[i];
            // Searches just the IDs before position i. For A, B, A the first two pass and the
            // third is found at index 0, so the message is refused.
            bool repeated = std::find(message.viewIDs.begin(), message.viewIDs.begin() + long(i), id)
                != message.viewIDs.begin() + long(i);
            if (id.IsSceneID() || manager.FindOwner(id) != player || repeated || manager.FindViewQuietly(id) != nullptr)
            {
                manager.RefuseCall(kInstantiateCall, sender,
                    FormatString("view ID %s is not the sender's to use", id.ToString().c_str()).c_str());
                return;
            }
        }
    }
    // Returning here skips the relay too: on a server, an instantiation in a group disabled for
    // its sender reaches nobody else through this call.
    if (!manager.MayReceiveFrom(sender, message.group))
    {
        manager.NetInfo("Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    parameters.SetReadOffset(0);
    manager.InstantiateFromMessage(parameters, sender, timestamp);
    parameters.SetReadOffset(0);
    // The relay carries the timestamp that came with the call, so later receivers see the time of
    // the instantiation and not of the relay.
    manager.RelayCall(kInstantiateCall, kCallAll | kCallBuffered, NetworkViewID::Unassigned(), message.group, timestamp,
        sender, parameters);
}

// Shared by the local call and the received one. It maps the GUID to this peer's prefab, clones
// it, sets the view IDs, wakes the clone and then tells its scripts.
Object* NetworkManager::InstantiateFromMessage(NetKitBitStream& stream, const NetKitAddress& sender, uint64_t timestamp)
{
    InstantiateMessage message;
    if (!ReadMessage(stream, message))
    {
        NetError("Network.Instantiate message is cut short");
        return nullptr;
    }
    auto found = m_AssetToPrefab.find(message.guid);
    if (found == m_AssetToPrefab.end())
    {
        NetError("Network.Instantiate on the receiving client failed because the asset couldn't be found in the project");
        return nullptr;
    }
    Orrex::GameObject* gameObject = found->second;
    if (gameObject == nullptr)
    {
        NetError("Network.Instantiate sent component but found asset is not a prefab.");
        return nullptr;
    }
    Object* source = gameObject;
    if (message.component != kWholeGameObject)
    {
        // The index was chosen from the sender's prefab, and this peer's copy may have fewer
        // components.
        if (message.component >= gameObject->GetComponentCount())
        {
            NetError("Network.Instantiate component index is out of bounds.");
            return nullptr;
        }
        source = gameObject->GetComponentAtIndex(message.component);
    }
    TempRemapTable table;
    Object* clone = InstantiateObject(source, message.position, message.rotation, table);
    Orrex::GameObject* cloneObject = GameObjectOf(clone);
    if (cloneObject == nullptr)
        return clone;
    std::vector<NetworkView*> views;
    CollectViews(*cloneObject, views);
    // The shorter list sets the limit. With three views and two IDs, the third view keeps the ID
    // it was cloned with; the mismatch is logged and the clone stays.
    for (size_t i = 0; i < views.size() && i < message.viewIDs.size(); ++i)
        views[i]->SetViewID(message.viewIDs[i]);
    if (views.size() != message.viewIDs.size())
        NetError("Network.Instantiate received non-matching number of view id's as contained in prefab");
    // Waking runs script code that may destroy the clone, so its instance ID is kept and the
    // pointers are looked up again afterwards. The view IDs are set before this point, so code run
    // on waking finds them in place.
    int cloneID = clone->GetInstanceID();
    AwakeAndActivateClonedObjects(table);

    NetworkMessageInfoMirror info = {};
    // The message time is in milliseconds, and scripts receive seconds.
    info.timestamp = double(timestamp) / 1000.0;
    info.sender = sender == m_Peer->GetInternalAddress() ? m_PlayerID : FindPlayerByAddress(sender);
    cloneObject = GameObjectOf(FindLiveObjectByInstanceID(cloneID));
    std::vector<int> scripts;
    if (cloneObject != nullptr)
        CollectScripts(*cloneObject, scripts);
    // Each script is looked up right before its call, so one destroyed by an earlier callback is
    // skipped.
    for (int id : scripts)
        if (MonoBehaviour* script = DynamicObjectCast<MonoBehaviour>(FindLiveObjectByInstanceID(id)))
            CallOnNetworkInstantiate(*this, *script, info);
    // Gives null when the clone did not outlive its own waking or callbacks.
    return FindLiveObjectByInstanceID(cloneID);
}

void NetworkManager::Destroy(const NetworkViewID& viewID)
{
    NetInfo(FormatString("Destroying object with view ID '%s'", viewID.ToString().c_str()));
    NetworkView* view = FindViewQuietly(viewID);
    if (view == nullptr)
    {
        NetError("Couldn't destroy object because the associate network view was not found");
        return;
    }
    // Only the owner's destroy is taken by the server, so a client keeps to
    // its own views and peers never disagree.
    if (m_PeerType == kClient && FindOwner(viewID) != m_PlayerID)
    {
        NetError(FormatString("Couldn't destroy object with view ID '%s' because it belongs to player %d",
            viewID.ToString().c_str(), FindOwner(viewID)));
        return;
    }
    // The group is read before the object is destroyed, since the view goes with it and the send
    // below still needs the value.
    int group = int(view->GetGroup());
    if (Orrex::GameObject* gameObject = view->GetGameObjectPtr())
        ScriptDestroyObject(PPtr<Object>(gameObject), 0.0f);
    NetKitBitStream stream;
    viewID.Write(stream);
    if (m_PeerType == kClient)
    {
        // Player 0 is the number a server gives itself in InitializeServer. A client tells just
        // the server, whose ReceiveDestroy checks the owner and passes the call on.
        if (const ConnectedPlayer* server = FindPlayerRecord(0))
            SendCallToPlayer(kDestroyCall, *server, stream, group);
    }
    else if (m_PeerType == kServer)
        SendCallToAll(kDestroyCall, stream, NetKitAddress(), kNetKitStampNow, group);
}

void NetworkManager::ReceiveDestroy(NetKitBitStream& parameters, const NetKitAddress& sender, uint64_t, void* self)
{
    NetworkManager& manager = *static_cast<NetworkManager*>(self);
    NetworkViewID viewID;
    if (!viewID.Read(parameters))
    {
        manager.RefuseCall(kDestroyCall, sender, "no view ID");
        return;
    }
    int player = manager.FindPlayerByAddress(sender);
    // An unregistered sender is turned away before ownership is compared, so kNoPlayer cannot
    // match an ID that has no owner.
    if (manager.m_PeerType == kServer && (player == kNoPlayer || manager.FindOwner(viewID) != player))
    {
        manager.RefuseCall(kDestroyCall, sender, "the sender does not own the view");
        return;
    }
    if (manager.m_PeerType == kClient && sender != manager.m_ServerAddress)
    {
        manager.RefuseCall(kDestroyCall, sender, "not from the server");
        return;
    }
    manager.NetFull(FormatString("Network destroying view ID '%s'", viewID.ToString().c_str()));
    // Group 0 stands in when the view is not found; a server still passes the destroy on, as
    // another peer may hold the object.
    int group = 0;
    if (NetworkView* view = manager.FindViewQuietly(viewID))
    {
        group = int(view->GetGroup());
        if (Orrex::GameObject* gameObject = view->GetGameObjectPtr())
            ScriptDestroyObject(PPtr<Object>(gameObject), 0.0f);
    }
    else
        manager.NetError(FormatString("Couldn't perform remote Network.Destroy because the network view '%s' could not be located.",
            viewID.ToString().c_str()));
    if (manager.m_PeerType == kServer)
    {
        // Reading the view ID moved the offset, and the call has to go out with its parameters
        // whole.
        parameters.SetReadOffset(0);
        manager.SendCallToAll(kDestroyCall, parameters, sender, kNetKitStampNow, group);
    }
}

void NetworkManager::DestroyPlayerObjects(int player)
{
    if (m_PeerType == kClient && player != m_PlayerID)
    {
        NetError(FormatString("A client can only destroy his own player objects, %d is a remote player", player));
        return;
    }
    NetInfo(FormatString("Destroying objects belonging to player %d", player));
    int destroyed = 0;
    for (const std::vector<NetworkView*>* list : { &m_SyncViews, &m_OtherViews })
    {
        std::vector<NetworkViewID> ids;
        // The IDs are gathered from a copy of the list first, because Destroy can remove views and
        // would disturb a walk over the live list.
        for (NetworkView* view : std::vector<NetworkView*>(*list))
            if (FindOwner(view->GetViewID()) == player)
                ids.push_back(view->GetViewID());
        for (const NetworkViewID& id : ids)
        {
            Destroy(id);
            ++destroyed;
        }
    }
    if (destroyed == 0)
        LogString(FormatString("No objects for the given player ID were deleted %d", player));
}
