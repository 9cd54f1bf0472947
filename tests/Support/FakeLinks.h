#pragma once
// ENet links that never say the kit's hello, held open as an attacker would
// (FakeLinks), and connection requests that never answer the server's
// reply (UnansweredAttempts):
// each answers ENet's pings and (with redial) dials again as soon as it is
// dropped or its attempt goes unanswered. They
// come from an address of their own on the loopback network (127.0.0.2 by
// default), apart from a test's real clients. A thread of their own services
// them until they are destroyed.

#include "Runtime/Core/Threads/Thread.h"

#include <enet/enet.h>

#include <arpa/inet.h>

#include <atomic>
#include <cstdint>
#include <vector>

class FakeLinks
{
public:
    FakeLinks(int count, uint16_t port, bool redial = true, const char* from = "127.0.0.2")
        : m_Redial(redial)
    {
        enet_initialize();
        m_Server.host = inet_addr("127.0.0.1");
        m_Server.port = port;
        for (int i = 0; i < count; ++i)
        {
            ENetAddress local;
            local.host = inet_addr(from);
            local.port = 0;
            ENetHost* host = enet_host_create(&local, 1, 3, 0, 0);
            if (host == nullptr)
                continue;
            m_Hosts.push_back(host);
            enet_host_connect(host, &m_Server, 3, 0);
        }
        m_Thread.Run(&FakeLinks::Run, this);
    }

    ~FakeLinks()
    {
        m_Quit = true;
        m_Thread.WaitForExit();
        for (ENetHost* host : m_Hosts)
            enet_host_destroy(host);
    }

    FakeLinks(const FakeLinks&) = delete;
    FakeLinks& operator=(const FakeLinks&) = delete;

    // Links made (an ENet accept); links lost (dropped, or never accepted).
    int Accepts() const { return m_Accepts; }
    int Drops() const { return m_Drops; }
    int Made() const { return int(m_Hosts.size()); }

private:
    static void* Run(void* userData)
    {
        FakeLinks& links = *static_cast<FakeLinks*>(userData);
        while (!links.m_Quit)
        {
            for (ENetHost* host : links.m_Hosts)
            {
                ENetEvent event;
                while (enet_host_service(host, &event, 0) > 0)
                {
                    if (event.type == ENET_EVENT_TYPE_CONNECT)
                        ++links.m_Accepts;
                    else if (event.type == ENET_EVENT_TYPE_RECEIVE)
                        enet_packet_destroy(event.packet);
                    else if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                    {
                        ++links.m_Drops;
                        if (links.m_Redial)
                            enet_host_connect(host, &links.m_Server, 3, 0);
                    }
                }
            }
            Thread::Sleep(0.002);
        }
        return nullptr;
    }

    bool m_Redial;
    ENetAddress m_Server;
    std::vector<ENetHost*> m_Hosts;
    std::atomic<bool> m_Quit { false };
    std::atomic<int> m_Accepts { 0 };
    std::atomic<int> m_Drops { 0 };
    Thread m_Thread;
};

class UnansweredAttempts
{
public:
    // One connection request from each of count ports of from; the hosts
    // are never serviced again, so the server's replies go unanswered.
    UnansweredAttempts(int count, uint16_t port, const char* from = "127.0.0.1")
    {
        enet_initialize();
        ENetAddress server;
        server.host = inet_addr("127.0.0.1");
        server.port = port;
        for (int i = 0; i < count; ++i)
        {
            ENetAddress local;
            local.host = inet_addr(from);
            local.port = 0;
            ENetHost* host = enet_host_create(&local, 1, 3, 0, 0);
            if (host == nullptr)
                continue;
            m_Hosts.push_back(host);
            enet_host_connect(host, &server, 3, 0);
            enet_host_flush(host);
        }
    }

    ~UnansweredAttempts()
    {
        for (ENetHost* host : m_Hosts)
            enet_host_destroy(host);
    }

    UnansweredAttempts(const UnansweredAttempts&) = delete;
    UnansweredAttempts& operator=(const UnansweredAttempts&) = delete;

    int Made() const { return int(m_Hosts.size()); }

private:
    std::vector<ENetHost*> m_Hosts;
};
