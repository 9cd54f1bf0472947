// The session calls of OrrexEngine.Network with logic: the start and connect
// calls (the kit's start failure, -2, also without a manager), the players
// out as an array, the time, pings, view IDs, instantiation and the
// connection test. The plain forwards are rows of InternalCalls.tsv.
#include "Runtime/Export/network/ScriptingNetworkRecords.h"
#include "Runtime/Mono/BindingForwards.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessageIDs.h"
#include "Runtime/Network/ReachabilityTester.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

int OrrexEngine_Network_InitializeServer(int connections, int listenPort, MonoBoolean useNat)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->InitializeServer(connections, listenPort, useNat != 0) : kCouldNotStartPeer;
}

int OrrexEngine_Network_Internal_InitializeServerDeprecated(int connections, int listenPort)
{
    return OrrexEngine_Network_InitializeServer(connections, listenPort, false);
}

int OrrexEngine_Network_Internal_ConnectToSingleIP(MonoString* IP, int remotePort, int localPort, MonoString* password)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return kCouldNotStartPeer;
    return manager->Connect(StringArgument(IP), remotePort, localPort, StringArgument(password));
}

// A null array is an empty list, which the manager refuses.
int OrrexEngine_Network_Internal_ConnectToIPs(MonoArray* IPs, int remotePort, int localPort, MonoString* password)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return kCouldNotStartPeer;
    std::vector<std::string> addresses;
    const size_t count = GetMonoArrayLengthSafe(IPs);
    for (size_t i = 0; i < count; ++i)
        addresses.push_back(ManagedStringToUtf8(mono_array_get(IPs, MonoString*, i)));
    return manager->Connect(addresses, remotePort, localPort, StringArgument(password));
}

// The GUID is the kit's decimal text; text that is no GUID is refused as an
// incorrect parameter before anything starts.
int OrrexEngine_Network_Internal_ConnectToGuid(MonoString* guid, MonoString* password)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return kCouldNotStartPeer;
    const std::string text = ManagedStringToUtf8(guid);
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = text.empty() || text[0] < '0' || text[0] > '9' ? 0 : std::strtoull(text.c_str(), &end, 10);
    if (end == nullptr || *end != '\0' || errno != 0)
    {
        manager->NetError(FormatString("Failed to connect: '%s' is not a server GUID.", text.c_str()));
        return kConnectCallRefused;
    }
    return manager->ConnectToGuid(uint64_t(value), StringArgument(password));
}

// A negative timeout waits for nothing: the kit's flush takes it unsigned.
void OrrexEngine_Network_Disconnect(int timeout)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->Disconnect(timeout < 0 ? 0u : uint32_t(timeout));
}

MonoArray* OrrexEngine_Network_get_connections()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    const std::vector<int> players = manager != nullptr ? manager->GetConnections() : std::vector<int>();
    return NewValueArray(GetMonoManager().GetCommonClasses().networkPlayer, players.data(), players.size(),
        sizeof(ScriptingNetworkPlayer));
}

int OrrexEngine_Network_Internal_GetPlayer()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetPlayerNumber() : kNoPlayer;
}

void OrrexEngine_Network_Internal_GetTime(double* t)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    *t = manager != nullptr ? manager->GetTime() : 0.0;
}

// The manager keeps one sample per player: the last is the average too.
int OrrexEngine_Network_GetLastPing(ScriptingNetworkPlayer player)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetLastPing(player.index) : -1;
}

int OrrexEngine_Network_GetAveragePing(ScriptingNetworkPlayer player)
{
    return OrrexEngine_Network_GetLastPing(player);
}

void OrrexEngine_Network_Internal_AllocateViewID(ScriptViewID* viewID)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    *viewID = ToScriptViewID(manager != nullptr ? manager->AllocateViewID() : NetworkViewID::Unassigned());
}

// Only a null or destroyed prefab raises; a prefab the manager does not know
// is logged by it and gives null.
MonoObject* OrrexEngine_Network_INTERNAL_CALL_Instantiate(MonoObject* prefab, Vector3f* position, Quaternionf* rotation,
    int group)
{
    Object& original = ResolveInstance<Object>(prefab);
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return nullptr;
    return ObjectResult(manager->Instantiate(&original, *position, *rotation, group));
}

int OrrexEngine_Network_TestConnection(MonoBoolean forceTest)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->TestConnection(forceTest != 0, false) : kConnectionTestError;
}

int OrrexEngine_Network_TestConnectionNAT(MonoBoolean forceTest)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->TestConnection(forceTest != 0, true) : kConnectionTestError;
}
