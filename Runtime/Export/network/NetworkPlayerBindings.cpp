// OrrexEngine.NetworkPlayer's questions about this peer and about connected
// players (a player not connected answers "" and 0), and the owner of a
// view ID.
#include "Runtime/Export/network/ScriptingNetworkRecords.h"
#include "Platform/netkit/NetKitPeer.h"
#include "Runtime/Mono/BindingForwards.h"
#include "Runtime/Network/ConnectedPlayer.h"
#include "Runtime/Network/NetworkManager.h"

namespace
{
// Null stands both for a missing manager and for an index without a record, so the callers below
// need only one test. They read the record at once and keep no pointer to it.
const ConnectedPlayer* FindPlayer(int index)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->FindPlayerRecord(index) : nullptr;
}
} // namespace

int OrrexEngine_NetworkPlayer_Internal_GetPlayerIndex()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetPlayerNumber() : kNoPlayer;
}

MonoString* OrrexEngine_NetworkPlayer_Internal_GetIPAddress(int index)
{
    const ConnectedPlayer* player = FindPlayer(index);
    // The false leaves the port out of the text; Internal_GetPort gives it separately.
    return StringResult(player != nullptr ? NetKitAddressToString(player->address, false) : std::string());
}

int OrrexEngine_NetworkPlayer_Internal_GetPort(int index)
{
    const ConnectedPlayer* player = FindPlayer(index);
    // 0 stands for no such player, so it can't be told from a record whose port is 0.
    return player != nullptr ? player->address.port : 0;
}

MonoString* OrrexEngine_NetworkPlayer_Internal_GetGUID(int index)
{
    const ConnectedPlayer* player = FindPlayer(index);
    return StringResult(player != nullptr ? player->guid : std::string());
}

MonoString* OrrexEngine_NetworkPlayer_Internal_GetLocalGUID()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    // Read from this peer's kit object, not from a player record, so it needs no index and no
    // connected player.
    return StringResult(manager != nullptr ? NetKitGUIDToString(manager->GetKitPeer().GetGUID()) : std::string());
}

MonoString* OrrexEngine_NetworkPlayer_Internal_GetExternalIP()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return StringResult(manager != nullptr ? NetKitAddressToString(manager->GetKitPeer().GetExternalAddress(), false)
                                           : std::string());
}

int OrrexEngine_NetworkPlayer_Internal_GetExternalPort()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    // The port of the same external address that Internal_GetExternalIP turns into text; each call
    // reads it anew.
    return manager != nullptr ? manager->GetKitPeer().GetExternalAddress().port : 0;
}

int OrrexEngine_NetworkPlayer_Internal_GetLocalPort()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    // From the internal address, so it can differ from the external port.
    return manager != nullptr ? manager->GetKitPeer().GetInternalAddress().port : 0;
}

// An ID nobody owns is not mine, also while this peer has no number.
MonoBoolean OrrexEngine_NetworkViewID_INTERNAL_CALL_Internal_IsMine(ScriptViewID* value)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return false;
    const int owner = manager->FindOwner(FromScriptViewID(*value));
    // Both sides can be kNoPlayer (-1): an unowned ID asked about by a peer without a number would
    // compare -1 == -1 and pass without the first test. Owner 2 with player number 2 gives true.
    return owner != kNoPlayer && owner == manager->GetPlayerNumber();
}

// The owner, and whether one was found (else the player is -1).
MonoBoolean OrrexEngine_NetworkViewID_INTERNAL_CALL_Internal_GetOwner(ScriptViewID* value, ScriptingNetworkPlayer* player)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    // Written on every path, so the caller's player never keeps an old index: without a manager it
    // becomes -1 and the call returns false.
    player->index = manager != nullptr ? manager->FindOwner(FromScriptViewID(*value)) : kNoPlayer;
    // Compared with kNoPlayer and not with zero, so an owner with index 0 counts as found.
    return player->index != kNoPlayer;
}
