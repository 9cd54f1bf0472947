// Two players on 127.0.0.1 end to end through scripts: the player host over
// the NetworkChecks Session bundle twice, as server and as client (its
// NetworkSessionCheck script, managed/checks). The server greets the client
// with a remote call and a synchronised counter, the client answers and
// leaves, and both quit by themselves.
#include "ChildPlayer.h"
#include "Support/FakeLinks.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
const int kStartMS = 60000;
const int kSessionMS = 60000;

// A UDP port on 127.0.0.1 free a moment ago, from the system.
int FreePort()
{
    int holder = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = inet_addr("127.0.0.1");
    socklen_t length = sizeof address;
    if (holder < 0 || bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    close(holder);
    return ntohs(address.sin_port);
}

std::string Sandbox()
{
    char folder[] = "/tmp/orrex-session-check-XXXXXX";
    return mkdtemp(folder) != nullptr ? folder : "";
}

std::vector<std::string> Environment(const char* role, int port, const std::string& sandbox)
{
    return { std::string("ORREX_CHECK_ROLE=") + role, "ORREX_CHECK_PORT=" + std::to_string(port),
        "XDG_DATA_HOME=" + sandbox };
}

std::vector<std::string> PlayerArguments()
{
    return { "--bundle", TestPath(ORREX_NETWORK_SESSION_BUNDLE_DIR), "--frames", "1800" };
}

std::string Output(const ChildPlayer& player)
{
    std::string text;
    for (const std::string& line : player.Lines())
        text += line + "\n";
    return text;
}

// The server player on a free port; null (with a failure) when it does not start.
std::unique_ptr<ChildPlayer> StartServer(const std::string& folder, int& port)
{
    // A port another process takes between the look-up and the start fails
    // the start (-2): another port then.
    std::unique_ptr<ChildPlayer> server;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        port = FreePort();
        EXPECT_GT(port, 0);
        server.reset(new ChildPlayer(TestPath(ORREX_PLAYER_PATH), PlayerArguments(), Environment("server", port, folder)));
        EXPECT_TRUE(server->Started());
        EXPECT_GE(server->WaitForLine("NetCheck: server ", kStartMS), 0) << Output(*server);
        if (server->LastLine("NetCheck: server ") == "NetCheck: server 0")
            return server;
        server->Close();
    }
    ADD_FAILURE() << "the server did not start\n" << Output(*server);
    return nullptr;
}

// Each side's application folders, removed afterwards.
class NetworkSessionCheck : public testing::Test
{
protected:
    void SetUp() override
    {
        serverFolder = Sandbox();
        clientFolder = Sandbox();
        ASSERT_FALSE(serverFolder.empty());
        ASSERT_FALSE(clientFolder.empty());
    }
    void TearDown() override { std::system(("rm -rf '" + serverFolder + "' '" + clientFolder + "'").c_str()); }

    std::string serverFolder;
    std::string clientFolder;
};
} // namespace

TEST_F(NetworkSessionCheck, ServerAndClientGreetAnswerSynchroniseAndLeave)
{
    int port = -1;
    std::unique_ptr<ChildPlayer> server = StartServer(serverFolder, port);
    ASSERT_TRUE(server);

    ChildPlayer client(TestPath(ORREX_PLAYER_PATH), PlayerArguments(), Environment("client", port, clientFolder));
    ASSERT_TRUE(client.Started());
    EXPECT_TRUE(client.Close(kSessionMS)) << "the client did not quit by itself\n" << Output(client);
    EXPECT_TRUE(server->Close(kSessionMS)) << "the server did not quit by itself\n" << Output(*server);
    EXPECT_EQ(client.ExitStatus(), 0) << Output(client);
    EXPECT_EQ(server->ExitStatus(), 0) << Output(*server);

    // In this order on each side; the client's greeting and state either way.
    const char* serverLines[] = { "NetCheck: server 0", "NetCheck: player connected 1", "NetCheck: Reply thanks from 1",
        "NetCheck: player disconnected 1" };
    int previous = -1;
    for (const char* line : serverLines)
    {
        const int at = server->WaitForLine(line, 0);
        EXPECT_GT(at, previous) << line << "\n" << Output(*server);
        EXPECT_EQ(server->CountContaining(line), 1u) << line;
        previous = std::max(previous, at);
    }
    const int connect = client.WaitForLine("NetCheck: connect 0", 0);
    const int connected = client.WaitForLine("NetCheck: connected as 1", 0);
    EXPECT_GE(connect, 0) << Output(client);
    EXPECT_GT(connected, connect) << Output(client);
    for (const char* line : { "NetCheck: Greet hello 42 from 0", "NetCheck: state 7 from 0" })
    {
        EXPECT_GT(client.WaitForLine(line, 0), connected) << line << "\n" << Output(client);
        EXPECT_EQ(client.CountContaining(line), 1u) << line;
    }
    for (const ChildPlayer* player : { &client, server.get() })
        EXPECT_EQ(player->CountContaining("NetCheck: ORREX_CHECK_ROLE"), 0u);
}

TEST_F(NetworkSessionCheck, AClientIsGreetedWhileTwentyLinksThatNeverSayHelloAreHeldOpen)
{
    int port = -1;
    std::unique_ptr<ChildPlayer> server = StartServer(serverFolder, port);
    ASSERT_TRUE(server);

    // Twice the server's 4 + 2 + 4 ENet slots, redialling whenever dropped;
    // once they hold 8, the loaded server challenges the rest, which cannot
    // echo.
    FakeLinks fakes(20, uint16_t(port));
    ASSERT_EQ(fakes.Made(), 20);
    for (int waited = 0; waited < 5000 && fakes.Accepts() < 6; waited += 50)
        usleep(50 * 1000);
    EXPECT_GE(fakes.Accepts(), 6);

    ChildPlayer client(TestPath(ORREX_PLAYER_PATH), PlayerArguments(), Environment("client", port, clientFolder));
    ASSERT_TRUE(client.Started());
    EXPECT_GE(client.WaitForLine("NetCheck: Greet hello 42 from 0", 30000), 0) << Output(client);
    EXPECT_TRUE(client.Close(kSessionMS)) << Output(client);
    EXPECT_TRUE(server->Close(kSessionMS)) << Output(*server);
    EXPECT_EQ(server->CountContaining("NetCheck: player connected"), 1u) << Output(*server);
}
