// The address settings of OrrexEngine.Network: the proxy, the NAT facilitator
// and the connection tester, each kept by the network manager as a binary
// IPv4 address and a 16-bit port. They cross as dotted text without the
// port; a port setter keeps the address, an address setter the port.
#include "Platform/netkit/NetKitPeer.h"
#include "Platform/netkit/NetKitTime.h"
#include "Runtime/Mono/BindingForwards.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringOperations.h"

namespace
{
MonoString* AddressText(const NetKitAddress& address)
{
    return StringResult(NetKitAddressToString(address, false));
}

// A dotted address, or a host name the kit looks up, into the address's IPv4
// part; false (logged, the address unchanged) when the text names none.
bool ParseAddress(MonoString* text, NetKitAddress& address)
{
    const StringArgument host(text);
    uint32_t ip = 0;
    if (!NetKitResolveIPv4(host, ip))
    {
        ErrorString(FormatString("Could not resolve the network address '%s'.", static_cast<const char*>(host)));
        return false;
    }
    address.ip = ip;
    return true;
}

NetKitAddress WithPort(NetKitAddress address, int port)
{
    address.port = uint16_t(port);
    return address;
}
} // namespace

void OrrexEngine_Network_set_proxyPort(int value)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->SetProxyAddress(WithPort(manager->GetProxyAddress(), value));
}

MonoString* OrrexEngine_Network_get_proxyIP()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? AddressText(manager->GetProxyAddress()) : StringResult("");
}

void OrrexEngine_Network_set_proxyIP(MonoString* value)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    NetKitAddress address = manager->GetProxyAddress();
    if (ParseAddress(value, address))
        manager->SetProxyAddress(address);
}

// The getters look the default facilitator up first, when there is one.
MonoString* OrrexEngine_Network_get_natFacilitatorIP()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return StringResult("");
    manager->ResolveFacilitatorAddress();
    return AddressText(manager->GetFacilitatorAddress());
}

void OrrexEngine_Network_set_natFacilitatorIP(MonoString* value)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    NetKitAddress address = manager->GetFacilitatorAddress();
    if (ParseAddress(value, address))
        manager->SetFacilitatorAddress(address);
}

int OrrexEngine_Network_get_natFacilitatorPort()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return 0;
    manager->ResolveFacilitatorAddress();
    return manager->GetFacilitatorAddress().port;
}

void OrrexEngine_Network_set_natFacilitatorPort(int value)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->SetFacilitatorAddress(WithPort(manager->GetFacilitatorAddress(), value));
}

MonoString* OrrexEngine_Network_get_connectionTesterIP()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? AddressText(manager->GetConnectionTesterAddress()) : StringResult("");
}

void OrrexEngine_Network_set_connectionTesterIP(MonoString* value)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    NetKitAddress address = manager->GetConnectionTesterAddress();
    if (ParseAddress(value, address))
        manager->SetConnectionTesterAddress(address);
}

void OrrexEngine_Network_set_connectionTesterPort(int value)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->SetConnectionTesterAddress(WithPort(manager->GetConnectionTesterAddress(), value));
}
