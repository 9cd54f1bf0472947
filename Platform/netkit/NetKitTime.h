#pragma once
// The kit's clock and name lookup.

#include <cstdint>

// Monotonic milliseconds since an arbitrary start; any thread.
uint64_t NetKitGetTimeMS();

// IPv4 lookup of a host name or dotted text; the address in network byte
// order. False when nothing is found.
bool NetKitResolveIPv4(const char* host, uint32_t& ip);
