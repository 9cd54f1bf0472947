/*
 * Reads the machine's network interfaces and answers questions about its IPv4 addresses, fills in
 * missing host addresses and passes network events to active game objects. HavePublicAddress and
 * GetLocalIP both build on ListLocalIPv4Addresses, which asks the system anew on each call, so
 * nothing is cached. The only shared state is the pair of functions that supply and release the
 * interface list.
 */
#include "Runtime/Network/NetworkUtility.h"

#include "Platform/netkit/NetKitTime.h"
#include "Runtime/GameCode/GameObjectBroadcast.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace
{
InterfaceListFunction s_GetInterfaces = getifaddrs;
InterfaceListFreeFunction s_FreeInterfaces = freeifaddrs;

// Both bounds are included. They are turned into host order like the value, because only there
// does a numeric comparison follow the octets from left to right.
bool InRange(uint32_t hostOrder, const char* first, const char* last)
{
    return hostOrder >= ntohl(inet_addr(first)) && hostOrder <= ntohl(inet_addr(last));
}
}

void SetInterfaceListSource(InterfaceListFunction get, InterfaceListFreeFunction release)
{
    // Each null is replaced on its own. The two belong together, though: a list has to be released
    // by the partner of the function that made it.
    s_GetInterfaces = get ? get : getifaddrs;
    s_FreeInterfaces = release ? release : freeifaddrs;
}

int ListLocalIPv4Addresses(LocalAddressList& addresses)
{
    std::memset(addresses, 0, sizeof addresses);
    ifaddrs* list = nullptr;
    // On failure there is no list to release, so returning here skips the free call.
    if (s_GetInterfaces(&list) != 0)
    {
        ConsolePrintf("Error getting interface addresses: %s\n", std::strerror(errno));
        return 0;
    }
    int count = 0;
    for (ifaddrs* entry = list; entry != nullptr && count < kLocalAddressSlots; entry = entry->ifa_next)
    {
        // getifaddrs may list an interface without an address, so the null test has to come before
        // the family is read.
        if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_UP) == 0 || entry->ifa_addr->sa_family != AF_INET)
            continue;
        const in_addr& ip = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
        if (inet_ntop(AF_INET, &ip, addresses[count], kLocalAddressSlotBytes) == nullptr)
        {
            ConsolePrintf("%s: inet_ntop failed!\n", entry->ifa_name ? entry->ifa_name : "");
            continue;
        }
        // Loopback does not count; the slot is reused by the next address.
        if (std::strcmp(addresses[count], "127.0.0.1") == 0)
        {
            // The count does not move on, so if no later address takes this slot, the loopback
            // text would otherwise remain beyond the end of the count.
            std::memset(addresses[count], 0, kLocalAddressSlotBytes);
            continue;
        }
        ++count;
    }
    s_FreeInterfaces(list);
    return count;
}

bool IsPublicAddress(uint32_t ip)
{
    uint32_t host = ntohl(ip);
    if (InRange(host, "10.0.0.1", "10.255.255.254") || InRange(host, "169.254.0.1", "169.254.255.254")
        || InRange(host, "172.16.0.1", "172.31.255.254") || InRange(host, "192.168.0.1", "192.168.255.254"))
        return false;
    return host != ntohl(inet_addr("127.0.0.1"));
}

bool HavePublicAddress()
{
    LocalAddressList addresses;
    int count = ListLocalIPv4Addresses(addresses);
    for (int i = 0; i < count; ++i)
    {
        // inet_addr yields network byte order, which is what IsPublicAddress expects.
        if (IsPublicAddress(inet_addr(addresses[i])))
            return true;
    }
    return false;
}

std::string GetLocalIP()
{
    LocalAddressList addresses;
    if (ListLocalIPv4Addresses(addresses) == 0)
        return "0.0.0.0";
    return addresses[0];
}

void ResolveHostAddress(NetKitAddress& address, const char* host, const char* errorText)
{
    // A known IP is kept even if the host name has changed since; a new lookup needs the IP set
    // back to 0.
    if (address.ip != 0)
        return;
    uint32_t ip = 0;
    // An empty host name is a default that was never set: nothing is looked up.
    if (host != nullptr && host[0] != '\0' && NetKitResolveIPv4(host, ip))
        address.ip = ip;
    else
        ErrorString(errorText);
}

void BroadcastNetworkMessage(const MessageIdentifier& message, int parameter)
{
    SendMessageToAllActiveGameObjects(message, MessagePayload::Int(parameter));
}

void BroadcastNetworkMessage(const MessageIdentifier& message)
{
    SendMessageToAllActiveGameObjects(message, MessagePayload::None());
}
