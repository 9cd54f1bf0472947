// End to end over our services: orrex-netservices master, facilitator and
// proxy run as child processes of the test on 127.0.0.1, each with a
// lifetime, and so do the players, each a headless engine with scripts and
// the NetProbe prefab (NetworkPlayerRole.h). A server that uses NAT and the
// proxy registers with the master server; a client lists it and connects by
// its GUID through the facilitator; a second client comes through the proxy;
// the server network-instantiates NetProbe and calls its RPC on both.
#include "NetworkPlayerRole.h"

#include "Runtime/Network/MasterServerInterface.h"
#include "Support/TestPaths.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// One orrex-netservices child; the port from its first line.
class ServiceProcess
{
public:
    // Starts the tool and blocks in fgets until it prints its first line, so once the constructor
    // returns the port is known and can be passed on. If the pipe, the spawn or the parsing fails,
    // Port() stays 0, which the test asserts against.
    explicit ServiceProcess(const char* role)
    {
        int pipes[2];
        if (pipe(pipes) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child writes its standard output into the pipe; the reading end is closed there
        // because only the parent uses it.
        posix_spawn_file_actions_adddup2(&actions, pipes[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipes[0]);
        const char* argv[] = { TestPath(ORREX_NETSERVICES_TOOL), role, "--port", "0", "--lifetime", "60", nullptr };
        // A failed spawn need not leave a usable pid, so it is set back to -1, the value the
        // destructor and the read below test for.
        if (posix_spawn(&m_Pid, TestPath(ORREX_NETSERVICES_TOOL), &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            m_Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its writing end before reading: while it stays open, a child that
        // dies without printing would never produce end of file, and fgets would hang.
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
        // The guard matters: kill with pid -1 would signal every process this user may signal. The
        // waitpid then reaps the child so that no zombie is left.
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

// These must match the TEST_F names below, as each is handed to a ChildPlayer to select its role.
// The DISABLED_ prefix makes GoogleTest pass over the roles in an ordinary run, where their
// environment variables are not set.
const char kServerRole[] = "NetworkServicesSessionRole.DISABLED_Server";
const char kGuidClientRole[] = "NetworkServicesSessionRole.DISABLED_GuidClient";
const char kProxiedClientRole[] = "NetworkServicesSessionRole.DISABLED_ProxiedClient";
const char kGameType[] = "orrex-session";

// A missing variable is recorded as a non-fatal failure and yields 0; a fatal ASSERT cannot be
// used in a function that returns a value.
uint16_t PortFromEnvironment(const char* name)
{
    const char* port = getenv(name);
    EXPECT_NE(port, nullptr) << name;
    return port != nullptr ? uint16_t(atoi(port)) : 0;
}

// A player with a master-server client of its own in slot 16.
class NetworkServicesSessionRole : public NetworkPlayerRole
{
protected:
    void TearDown() override
    {
        if (m_MasterServer != nullptr)
        {
            // The slot is emptied before the object is destroyed, so the manager table never
            // points at a dead object while the base class tears down.
            SetManagerInTable(kMasterServerInterfaceIndex, nullptr);
            Object::DestroyLocked(m_MasterServer);
        }
        NetworkPlayerRole::TearDown();
    }

    // Creates, configures and installs the client. Call it at most once per role: each call makes
    // a new object, and TearDown destroys only the one m_MasterServer last pointed to.
    MasterServerInterface& MasterServer()
    {
        m_MasterServer = static_cast<MasterServerInterface*>(
            Object::CreateByClassID(ClassID::MasterServerInterface, 0, kMemBaseObject, kCreateObjectDefault));
        m_MasterServer->Reset();
        m_MasterServer->SetKitSettings(LoopbackKitSettings(500));
        m_MasterServer->SetIPAddress("127.0.0.1");
        m_MasterServer->SetPort(PortFromEnvironment("ORREX_NET_MASTER"));
        SetManagerInTable(kMasterServerInterfaceIndex, m_MasterServer);
        return *m_MasterServer;
    }

    // Hides the base Step, which is not virtual, so the role bodies get this one. The proxied
    // client never calls MasterServer() and skips the second part.
    void Step()
    {
        NetworkPlayerRole::Step();
        if (m_MasterServer != nullptr)
            m_MasterServer->NetworkUpdate();
    }

    // A client's line: its player number, and the clone's view IDs once there.
    void SayClientState()
    {
        std::vector<NetworkView*> clones = Clones();
        // With view IDs 5 and 6, for example, player 1 goes from "state player=1 clones=0" to
        // "state player=1 clones=1 ids=5 6". The parent matches these texts, so both sides must
        // change together.
        SayStateWhenChanged("player=" + std::to_string(m_Manager->GetPlayerNumber())
            + " clones=" + std::to_string(clones.size()) + (clones.empty() ? "" : " ids=" + ViewIDs(*clones[0])));
    }

    MasterServerInterface* m_MasterServer = nullptr;
};
} // namespace

TEST_F(NetworkServicesSessionRole, DISABLED_Server)
{
    m_Manager->SetFacilitatorAddress(LoopbackAddress(PortFromEnvironment("ORREX_NET_FACILITATOR")));
    m_Manager->SetUseProxy(true);
    m_Manager->SetProxyAddress(LoopbackAddress(PortFromEnvironment("ORREX_NET_PROXY")));
    ASSERT_EQ(m_Manager->InitializeServer(8, 0, true), kConnectionSucceeded);
    MasterServerInterface& registry = MasterServer();
    // The loop is a small state machine: these flags and the null probe let each step happen once,
    // as soon as its condition holds, while the engine keeps being stepped.
    bool registering = false, registered = false;
    NetworkView* probe = nullptr;
    while (Running())
    {
        Step();
        // Registered once the proxy has given the server its relay port.
        if (!registering && m_Manager->GetRelayPort() != 0)
        {
            registry.RegisterHost(kGameType, "Session host", "end to end");
            registering = true;
        }
        if (!registered && registry.GetRowIdentifier() != -1)
        {
            // Prints GUID and port, as in "registered 123 4567". The parent compares this text
            // whole with what the client lists, and cuts the port out for the proxied client.
            Say("registered %s %d", NetKitGUIDToString(m_Manager->GetKitPeer().GetGUID()).c_str(),
                int(m_Manager->GetKitPeer().GetInternalAddress().port));
            registered = true;
        }
        // Waiting for both connections lets a single Instantiate and a single "Values" call reach
        // both clients.
        if (probe == nullptr && m_Manager->GetConnections().size() == 2)
        {
            ASSERT_NE(m_Manager->Instantiate(m_Manager->GetAssetToPrefab().begin()->second, Vector3f(),
                          Quaternionf(), 0),
                nullptr);
            std::vector<NetworkView*> clones = Clones();
            ASSERT_EQ(clones.size(), 1u);
            probe = clones[0];
            Say("instantiated %s", ViewIDs(*probe).c_str());
            CallValuesOnOthers(*probe);
        }
        // "p" marks a player relayed by the proxy.
        std::string players;
        // Player 1 direct and player 2 relayed give "1,2p,", the text the parent waits for.
        for (const ConnectedPlayer& player : m_Manager->GetPlayers())
            players += std::to_string(player.playerNumber) + (player.proxied ? "p," : ",");
        SayStateWhenChanged("players=" + players + " clones=" + std::to_string(Clones().size()));
    }
}

TEST_F(NetworkServicesSessionRole, DISABLED_GuidClient)
{
    MasterServerInterface& lister = MasterServer();
    lister.QueryHostList(kGameType);
    bool connecting = false;
    while (Running())
    {
        Step();
        if (!connecting && !lister.PollHostList().empty())
        {
            const std::vector<MasterServerHostData>& hosts = lister.PollHostList();
            // The count comes first, so a single host reads "listed 1 123 4567", which is "1 "
            // plus the server's own registered text.
            Say("listed %zu %s %d", hosts.size(), hosts[0].guid.c_str(), hosts[0].port);
            m_Manager->SetFacilitatorAddress(LoopbackAddress(PortFromEnvironment("ORREX_NET_FACILITATOR")));
            // The GUID travels as decimal text, hence base 10. The result is checked here only for
            // the call itself; the parent takes the join as done when "state player=1 " appears.
            ASSERT_EQ(m_Manager->ConnectToGuid(std::strtoull(hosts[0].guid.c_str(), nullptr, 10), ""),
                kConnectionSucceeded);
            connecting = true;
        }
        SayClientState();
    }
}

TEST_F(NetworkServicesSessionRole, DISABLED_ProxiedClient)
{
    m_Manager->SetUseProxy(true);
    m_Manager->SetProxyAddress(LoopbackAddress(PortFromEnvironment("ORREX_NET_PROXY")));
    ASSERT_EQ(m_Manager->Connect("127.0.0.1", PortFromEnvironment("ORREX_NET_PORT"), 0, ""), kConnectionSucceeded);
    bool called = false;
    while (Running())
    {
        Step();
        std::vector<NetworkView*> clones = Clones();
        // A call of its own back to the server, wrapped for the proxy.
        if (!called && !clones.empty())
        {
            // Sent once, in the first step that sees the clone, since the call needs its view. The
            // server's trace must name player 2 as the sender.
            ViewCall(*clones[0], "Ping", kCallServer, nullptr);
            called = true;
        }
        SayClientState();
    }
}

TEST(NetworkServicesSessionTest, AServerIsListedAndJoinedByGUIDAndThroughTheProxyAndNetProbeReachesBoth)
{
    // Declared before the players, the services are destroyed after them, so they outlast the
    // players on an early return from a failed assertion too.
    ServiceProcess master("master"), facilitator("facilitator"), proxy("proxy");
    ASSERT_NE(master.Port(), 0);
    ASSERT_NE(facilitator.Port(), 0);
    ASSERT_NE(proxy.Port(), 0);
    // The lifetime of 50 replaces the default 30 to leave room for the waits below; each role's
    // alarm then falls at 60 seconds after its set-up.
    std::vector<std::string> services = { "ORREX_NET_MASTER=" + std::to_string(master.Port()),
        "ORREX_NET_FACILITATOR=" + std::to_string(facilitator.Port()),
        "ORREX_NET_PROXY=" + std::to_string(proxy.Port()), "ORREX_NET_LIFETIME=50" };

    ChildPlayer server(kServerRole, services);
    ASSERT_TRUE(server.Started());
    std::string registered = AfterLine(server, "registered ", 30000);
    ASSERT_NE(registered, "");
    // From "123 4567" this takes what follows the first space, "4567".
    std::string port = registered.substr(registered.find(' ') + 1);

    // Listed once, with the server's GUID; joined by it through the facilitator.
    ChildPlayer guidClient(kGuidClientRole, services);
    ASSERT_TRUE(guidClient.Started());
    EXPECT_EQ(AfterLine(guidClient, "listed ", 30000), "1 " + registered);
    // The second client starts only after this, which fixes the numbering: the GUID client is
    // player 1 and the proxied one player 2.
    ASSERT_GE(guidClient.WaitForLine("state player=1 ", 15000), 0);

    std::vector<std::string> proxiedEnvironment = services;
    proxiedEnvironment.push_back("ORREX_NET_PORT=" + port);
    ChildPlayer proxiedClient(kProxiedClientRole, proxiedEnvironment);
    ASSERT_TRUE(proxiedClient.Started());
    ASSERT_GE(proxiedClient.WaitForLine("state player=2 ", 30000), 0);
    // The server has player 2 from the proxy.
    ASSERT_GE(server.WaitForLine("state players=1,2p,", 10000), 0);

    std::string ids = AfterLine(server, "instantiated ", 10000);
    ASSERT_NE(ids, "");
    for (ChildPlayer* client : { &guidClient, &proxiedClient })
    {
        // Equal IDs for the root and its "Lamp" child show that the client's clone carries the
        // same view IDs as the server's.
        EXPECT_GE(client->WaitForLine("state player=" + std::string(client == &guidClient ? "1" : "2")
                + " clones=1 ids=" + ids, 10000), 0);
        EXPECT_GE(client->WaitForLine(kValuesTrace, 10000), 0);
        EXPECT_GE(client->WaitForLine("trace: NetProbe.OnNetworkInstantiate from 0", 10000), 0);
    }
    EXPECT_GE(server.WaitForLine("trace: NetProbe.Ping from 2", 10000), 0);
    // Leaves time for a surplus "Values" call to arrive, so that the exact count below would catch
    // a duplicate delivery.
    usleep(300 * 1000);
    for (ChildPlayer* client : { &guidClient, &proxiedClient })
    {
        client->Read(50);
        EXPECT_EQ(client->CountContaining("NetProbe.Values"), 1u);
    }

    // Each role ends its test when stdin closes, and exits by itself.
    for (ChildPlayer* player : { &proxiedClient, &guidClient, &server })
    {
        EXPECT_TRUE(player->Close()) << "a player had to be killed";
        // GoogleTest prints this line only for a passed test, so a failed check inside a role
        // surfaces here in the parent.
        EXPECT_GE(player->WaitForLine("[       OK ] NetworkServicesSessionRole.", 5000), 0);
    }
}
