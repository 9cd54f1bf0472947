#pragma once
// Remote calls on the script side: finding the [RPC] method on a game
// object's scripts, checking and packing a script's arguments, and invoking
// an arriving call with its arguments decoded first into native values
// (RemoteCallArguments.h), then made managed. The script-facing operations
// (ViewCall, ViewCallToPlayer) are what the bindings call. Main thread.

#include "Platform/netkit/NetKitBitStream.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Network/NetworkViewID.h"

#include <cstddef>
#include <cstdint>

class MonoBehaviour;
class NetworkManager;
class NetworkView;
namespace Orrex
{
class GameObject;
}

// The managed NetworkMessageInfo: timestamp, sender's number, view ID.
struct NetworkMessageInfoMirror
{
    double timestamp;
    int32_t sender;
    ScriptViewID viewID;
};
static_assert(sizeof(NetworkMessageInfoMirror) == 24, "the managed NetworkMessageInfo is 24 bytes on x86_64");

// Calls name on the view's peers by mode (0 server, 1 others, 2 everyone,
// +4 buffered); arguments: a managed object[] (null for none).
void ViewCall(NetworkView& view, const char* name, int mode, MonoArray* arguments);
// Calls name on one player, through the server when it is not linked here.
void ViewCallToPlayer(NetworkView& view, const char* name, int target, MonoArray* arguments);

// Checks the arguments against every script of the game object that has the
// method; the first writes them into stream. False (logged) when any check fails.
bool PackCallParameters(NetworkManager& manager, Orrex::GameObject& gameObject, const char* name,
    NetKitBitStream& stream, MonoArray* arguments);

// Runs the call on the first script whose method takes the arguments that
// start at argumentsOffset of stream. timestamp: kit ms.
void InvokeReceivedCall(NetworkManager& manager, Orrex::GameObject& gameObject, const char* name,
    NetKitBitStream& stream, size_t argumentsOffset, const NetKitAddress& sender, const NetworkViewID& viewID,
    uint64_t timestamp);

// A cloned script's "OnNetworkInstantiate", with the message info as its
// argument; a script without a live instance is logged.
void CallOnNetworkInstantiate(NetworkManager& manager, MonoBehaviour& script, const NetworkMessageInfoMirror& info);
