/*
 * Sends one ICMP echo over a datagram socket and stores the elapsed milliseconds in a record that
 * other threads poll. RunPing works on local variables and publishes through SetResult, which
 * changes time and done under one lock, so the two change together. The reference count uses the
 * same lock, and RunPing ends by giving up the reference its caller handed over.
 */
#include "Runtime/Network/PingTime.h"

#include "Platform/netkit/NetKitTime.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace
{
// Call this straight after the failing system call, since a later call may overwrite errno.
void PrintSystemError(const char* text)
{
    ConsolePrintf("%s: %s\n", text, std::strerror(errno));
}

// Adds the data as big-endian 16-bit words, with an odd last byte as the high half, then folds the
// carries back in and inverts. The echo request sums to 0x9B148, folds to 0xB148 + 9 = 0xB151 and
// gives 0x4EAE.
uint16_t InternetChecksum(const unsigned char* data, size_t length)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
        sum += uint32_t(data[i] << 8 | data[i + 1]);
    if (length % 2)
        sum += uint32_t(data[length - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFFu) + (sum >> 16);
    return uint16_t(~sum);
}
}

void BuildEchoRequest(unsigned char (&packet)[64])
{
    std::memset(packet, 0, sizeof packet);
    packet[0] = 8;
    std::memset(packet + 8, 'X', 55);
    // The checksum bytes must still be zero here, because the sum covers them too.
    uint16_t checksum = InternetChecksum(packet, sizeof packet);
    packet[2] = uint8_t(checksum >> 8);
    packet[3] = uint8_t(checksum);
}

PingTime::PingTime(const std::string& ip)
    : m_IP(ip)
{
}

void PingTime::Retain()
{
    MutexAutoLock lock(m_Lock);
    ++m_ReferenceCount;
}

void PingTime::Release()
{
    m_Lock.Lock();
    bool last = --m_ReferenceCount == 0;
    // The mutex is a member, so it must be unlocked before the record is deleted.
    m_Lock.Unlock();
    if (last)
        delete this;
}

int PingTime::GetTime()
{
    MutexAutoLock lock(m_Lock);
    return m_Time;
}

bool PingTime::GetIsDone()
{
    MutexAutoLock lock(m_Lock);
    return m_Done;
}

std::string PingTime::GetIP()
{
    MutexAutoLock lock(m_Lock);
    return m_IP;
}

void PingTime::SetResult(int time, bool done)
{
    MutexAutoLock lock(m_Lock);
    m_Time = time;
    m_Done = done;
}

void PingTime::RunPing()
{
    SetResult(-1, false);
    std::string ip = GetIP();
    // Where the socket cannot be made, connected or sent on, the record still
    // ends done with -1, so that a script waiting on it finishes.
    int time = -1;
    bool done = true;
    if (ip.empty())
    {
        ErrorString("No IP present in PingTime structure.");
        Release();
        return;
    }
    int socketHandle = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (socketHandle < 0)
        PrintSystemError("Ping: Error creating socket");
    else
    {
        // Without a time-out a lost reply would block the ping thread, and the pings queued behind
        // it, for good.
        timeval timeout = { 1, 0 };
        if (setsockopt(socketHandle, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0)
            PrintSystemError("Ping: Error setting socket options");
        sockaddr_in target = {};
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = inet_addr(ip.c_str());
        unsigned char packet[64];
        BuildEchoRequest(packet);
        // Connecting a datagram socket fixes its peer, so send and recv need no address.
        if (connect(socketHandle, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0)
            PrintSystemError("Ping: Error during connect");
        else
        {
            // The clock starts just before the send, which keeps socket setup out of the measured
            // time.
            uint64_t sentAt = NetKitGetTimeMS();
            if (send(socketHandle, packet, sizeof packet, 0) != ssize_t(sizeof packet))
                PrintSystemError("Ping: Error sending ICMP packet");
            else
            {
                unsigned char reply[64];
                // A datagram ICMP socket hands over the reply without its IP header.
                ssize_t received = recv(socketHandle, reply, sizeof reply, 0);
                if (received < 0)
                    PrintSystemError("Ping: Error receiving ICMP packet response. Possibly a timeout.");
                else if (received == 0)
                {
                    ConsolePrintf("Ping: Nothing to receive\n");
                    done = false;
                }
                else
                    time = int(NetKitGetTimeMS() - sentAt);
            }
        }
        if (close(socketHandle) != 0)
            PrintSystemError("Ping: Error closing socket");
    }
    // The result must be stored before the Release, which may delete this record.
    if (done)
        SetResult(time, true);
    Release();
}
