/*
 * Reads a millisecond clock and resolves IPv4 names through the POSIX calls.
 */
#include "Platform/netkit/NetKitTime.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <time.h>

// 5 s and 250000000 ns give 5250.
uint64_t NetKitGetTimeMS()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
}

// Takes the first address found; on failure ip keeps its old value. The lookup can block.
bool NetKitResolveIPv4(const char* host, uint32_t& ip)
{
    if (host == nullptr || host[0] == '\0')
        return false;
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    ip = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}
