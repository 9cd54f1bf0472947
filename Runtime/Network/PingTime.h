#pragma once
// A script's ping: one ICMP echo to a dotted IPv4 address, measured on the
// ping thread while the script polls. The record is shared by reference
// count and dies with the last Release, so a script may drop its Ping before
// the measurement ends.

#include "Runtime/Core/Threads/Mutex.h"

#include <string>

class PingTime
{
public:
    // One reference, held by the creator.
    explicit PingTime(const std::string& ip);
    PingTime(const PingTime&) = delete;
    PingTime& operator=(const PingTime&) = delete;

    void Retain();
    // Frees the record with the last reference; do not touch it after that.
    void Release();

    // Round trip in milliseconds, -1 while none.
    int GetTime();
    bool GetIsDone();
    std::string GetIP();

    // Ping thread: one echo with a 1 s receive time-out, then releases the
    // reference held for the thread.
    void RunPing();

private:
    ~PingTime() = default;
    void SetResult(int time, bool done);

    Mutex m_Lock;
    int m_Time = -1;
    bool m_Done = false;
    std::string m_IP;
    int m_ReferenceCount = 1;
};

// The 64-byte echo request: type 8, code 0, identifier and sequence 0, 'X'
// from byte 8 to 62, the Internet checksum over all of it.
void BuildEchoRequest(unsigned char (&packet)[64]);
