// The address settings of OrrexEngine.Network: the proxy, the NAT facilitator
// and the connection tester, each kept by the network manager as a binary
// IPv4 address and a 16-bit port. They cross as dotted text without the
// port; a port setter keeps the address, an address setter the port.
#include "Platform/netkit/NetKitPeer.h"
#include "Platform/netkit/NetKitTime.h"
#include "Runtime/Mono/BindingForwards.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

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

// One of the manager's three addresses, by its getter and setter.
struct AddressSetting
{
    const NetKitAddress& (NetworkManager::*get)() const;
    void (NetworkManager::*set)(const NetKitAddress&);
};

const AddressSetting kProxy = { &NetworkManager::GetProxyAddress, &NetworkManager::SetProxyAddress };
const AddressSetting kFacilitator = { &NetworkManager::GetFacilitatorAddress, &NetworkManager::SetFacilitatorAddress };
const AddressSetting kTester = { &NetworkManager::GetConnectionTesterAddress, &NetworkManager::SetConnectionTesterAddress };

MonoString* GetIP(const AddressSetting& setting)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? AddressText((manager->*setting.get)()) : StringResult("");
}

void SetIP(const AddressSetting& setting, MonoString* value)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    NetKitAddress address = (manager->*setting.get)();
    if (ParseAddress(value, address))
        (manager->*setting.set)(address);
}

void SetPort(const AddressSetting& setting, int value)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    NetKitAddress address = (manager->*setting.get)();
    address.port = uint16_t(value);
    (manager->*setting.set)(address);
}
} // namespace

void OrrexEngine_Network_set_proxyPort(int value)
{
    SetPort(kProxy, value);
}

MonoString* OrrexEngine_Network_get_proxyIP()
{
    return GetIP(kProxy);
}

void OrrexEngine_Network_set_proxyIP(MonoString* value)
{
    SetIP(kProxy, value);
}

// The getters look the default facilitator up first, when there is one.
MonoString* OrrexEngine_Network_get_natFacilitatorIP()
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->ResolveFacilitatorAddress();
    return GetIP(kFacilitator);
}

void OrrexEngine_Network_set_natFacilitatorIP(MonoString* value)
{
    SetIP(kFacilitator, value);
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
    SetPort(kFacilitator, value);
}

MonoString* OrrexEngine_Network_get_connectionTesterIP()
{
    return GetIP(kTester);
}

void OrrexEngine_Network_set_connectionTesterIP(MonoString* value)
{
    SetIP(kTester, value);
}

void OrrexEngine_Network_set_connectionTesterPort(int value)
{
    SetPort(kTester, value);
}
