#pragma once
// The machine's own IPv4 addresses, the public-address test, host lookup for
// kit addresses and network events to scripts.

#include "Platform/netkit/NetKitBitStream.h"

#include <cstdint>
#include <string>

struct ifaddrs;
class MessageIdentifier;

const int kLocalAddressSlots = 10;
const int kLocalAddressSlotBytes = 16;
typedef char LocalAddressList[kLocalAddressSlots][kLocalAddressSlotBytes];

// Fills the zeroed list with the dotted addresses of the IPv4 interfaces that
// are up, in the system's order, skipping 127.0.0.1; at most 10. Returns the
// count (0 when the interfaces cannot be read).
int ListLocalIPv4Addresses(LocalAddressList& addresses);

// False for 10.0.0.1-10.255.255.254, 169.254.0.1-169.254.255.254,
// 172.16.0.1-172.31.255.254, 192.168.0.1-192.168.255.254 and 127.0.0.1.
// ip in network byte order.
bool IsPublicAddress(uint32_t ip);
bool HavePublicAddress();

// The first listed local address, or "0.0.0.0". Reads the interfaces only:
// no socket is opened toward an outside address.
std::string GetLocalIP();

// Looks the host up when the address has no IPv4 part yet (the port stays);
// logs errorText as an error when that fails or the host name is empty.
void ResolveHostAddress(NetKitAddress& address, const char* host, const char* errorText);

void BroadcastNetworkMessage(const MessageIdentifier& message, int parameter);
void BroadcastNetworkMessage(const MessageIdentifier& message);

// Where ListLocalIPv4Addresses reads the interfaces: getifaddrs and
// freeifaddrs unless a test puts in a list of its own (null restores them).
typedef int (*InterfaceListFunction)(ifaddrs** list);
typedef void (*InterfaceListFreeFunction)(ifaddrs* list);
void SetInterfaceListSource(InterfaceListFunction get, InterfaceListFreeFunction release);
