// End to end over our services: orrex-netservices master, facilitator and
// proxy run as child processes of the test on 127.0.0.1, each with a
// lifetime. A server that uses NAT and the proxy registers with the master
// server; a client lists it and connects by its GUID through the
// facilitator; a second client comes through the proxy; a call from the
// server reaches both.
#include "DeliveredArguments.h"
#include "RawPeer.h"

#include "GameObjectTestContext.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessageIDs.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace GameObjectTestContext;

namespace
{
// One orrex-netservices child; the port from its first line.
class ServiceProcess
{
public:
    explicit ServiceProcess(const char* role)
    {
        int pipes[2];
        if (pipe(pipes) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipes[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipes[0]);
        const char* argv[] = { ORREX_NETSERVICES_TOOL, role, "--port", "0", "--lifetime", "60", nullptr };
        if (posix_spawn(&m_Pid, ORREX_NETSERVICES_TOOL, &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            m_Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipes[1]);
        m_Output = fdopen(pipes[0], "r");
        char line[128] = {};
        unsigned port = 0;
        if (m_Pid > 0 && m_Output && std::fgets(line, sizeof line, m_Output)
            && std::sscanf(line, "listening on 127.0.0.1:%u", &port) == 1)
            m_Port = uint16_t(port);
    }

    ~ServiceProcess()
    {
        if (m_Pid > 0)
        {
            kill(m_Pid, SIGTERM);
            waitpid(m_Pid, nullptr, 0);
        }
        if (m_Output)
            std::fclose(m_Output);
    }

    uint16_t Port() const { return m_Port; }

private:
    pid_t m_Pid = -1;
    FILE* m_Output = nullptr;
    uint16_t m_Port = 0;
};

std::vector<int> Arguments(const char* message)
{
    return DeliveredArguments(message);
}

template<class Manager>
Manager* Create(int classID)
{
    Manager* manager = static_cast<Manager*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
    manager->Reset();
    manager->SetKitSettings(LoopbackKitSettings(500));
    return manager;
}
} // namespace

class NetworkServicesSessionTest : public WorldTest
{
protected:
    void TearDown() override
    {
        SetManagerInTable(kMasterServerInterfaceIndex, nullptr);
        SetManagerInTable(kNetworkManagerIndex, nullptr);
        for (Object* object : m_Objects)
            Object::DestroyLocked(object);
        WorldTest::TearDown();
    }

    std::vector<Object*> m_Objects;
};

TEST_F(NetworkServicesSessionTest, AServerIsListedAndJoinedByGUIDAndThroughTheProxy)
{
    ServiceProcess master("master"), facilitator("facilitator"), proxy("proxy");
    ASSERT_NE(master.Port(), 0);
    ASSERT_NE(facilitator.Port(), 0);
    ASSERT_NE(proxy.Port(), 0);
    ProduceComponent(NewGameObject("Listener"), ClassID::MonoBehaviour, nullptr, nullptr);

    NetworkManager* server = Create<NetworkManager>(ClassID::NetworkManager);
    NetworkManager* guidClient = Create<NetworkManager>(ClassID::NetworkManager);
    NetworkManager* proxiedClient = Create<NetworkManager>(ClassID::NetworkManager);
    MasterServerInterface* hostRegistry = Create<MasterServerInterface>(ClassID::MasterServerInterface);
    MasterServerInterface* lister = Create<MasterServerInterface>(ClassID::MasterServerInterface);
    m_Objects = { hostRegistry, lister, server, guidClient, proxiedClient };
    SetManagerInTable(kNetworkManagerIndex, server);
    SetManagerInTable(kMasterServerInterfaceIndex, hostRegistry);
    auto frame = [&] {
        for (NetworkManager* manager : { server, guidClient, proxiedClient })
            manager->NetworkUpdate();
        hostRegistry->NetworkUpdate();
        lister->NetworkUpdate();
    };
    auto pump = [&](const std::function<bool()>& done) { return PumpUntil(frame, done, 8000); };

    server->SetFacilitatorAddress(LoopbackAddress(facilitator.Port()));
    server->SetUseProxy(true);
    server->SetProxyAddress(LoopbackAddress(proxy.Port()));
    ASSERT_EQ(server->InitializeServer(8, 0, true), kConnectionSucceeded);
    ASSERT_TRUE(pump([] { return Arguments("OnServerInitialized") == std::vector<int> { 0, kProxiedServerPlayer }; }));

    hostRegistry->SetIPAddress("127.0.0.1");
    hostRegistry->SetPort(master.Port());
    hostRegistry->RegisterHost("orrex-session", "Session host", "end to end");
    ASSERT_TRUE(pump([&] { return hostRegistry->GetRowIdentifier() != -1; }));

    lister->SetIPAddress("127.0.0.1");
    lister->SetPort(master.Port());
    lister->QueryHostList("orrex-session");
    ASSERT_TRUE(pump([&] { return !lister->PollHostList().empty(); }));
    ASSERT_EQ(lister->PollHostList().size(), 1u);
    const MasterServerHostData host = lister->PollHostList()[0];
    EXPECT_EQ(host.gameName, "Session host");
    EXPECT_EQ(host.port, int(server->GetKitPeer().GetInternalAddress().port));
    EXPECT_EQ(host.guid, NetKitGUIDToString(server->GetKitPeer().GetGUID()));

    guidClient->SetFacilitatorAddress(LoopbackAddress(facilitator.Port()));
    ASSERT_EQ(guidClient->ConnectToGuid(std::strtoull(host.guid.c_str(), nullptr, 10), ""), kConnectionSucceeded);
    ASSERT_TRUE(pump([&] { return guidClient->GetPeerType() == kClient && guidClient->GetPlayerNumber() == 1; }));

    proxiedClient->SetUseProxy(true);
    proxiedClient->SetProxyAddress(LoopbackAddress(proxy.Port()));
    ASSERT_EQ(proxiedClient->Connect("127.0.0.1", host.port, 0, ""), kConnectionSucceeded);
    ASSERT_TRUE(pump([&] { return proxiedClient->GetPlayerNumber() == 2; }));
    EXPECT_EQ(server->GetConnections(), (std::vector<int> { 1, 2 }));

    // A call from the server arrives on both: neither has the method, so each
    // names it in its error.
    LogCapture log;
    NetKitBitStream none;
    EXPECT_EQ(server->SendCallToAll("SessionProbe", none, NetKitAddress(), kNetKitStampNow, 0), 2);
    ASSERT_TRUE(pump([&] { return log.CountContaining("Unknown remote call 'SessionProbe'") == 2; }));
    EXPECT_EQ(log.CountContaining("Unknown remote call 'SessionProbe' from 127.0.0.1:" + std::to_string(proxy.Port())),
        1u);
}
