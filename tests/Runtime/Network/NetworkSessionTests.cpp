// Two headless players end to end, each a child process of this test (the
// role tests below, ChildPlayer.h) running the player host as orrex-player
// does: AppController from its command line over a bundle built at test time
// (NetworkSessionData.json: the network manager and a view, scene ID 1, on
// the Transform of "Shared"), frames from its display link. A native
// scenario behaviour in the running level plays the role. Each role ends
// when its stdin closes or its lifetime (ORREX_SESSION_LIFETIME seconds)
// passes, and prints what the parent checks, one line each.
#include "ChildPlayer.h"
#include "RawPeer.h"

#include "Classes/AppController.h"
#include "Classes/PlayerCommandLine.h"
#include "Platform/uikit/Application.h"
#include "Platform/uikit/ApplicationFolders.h"
#include "Platform/uikit/RunLoop.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessageIDs.h"
#include "Runtime/Network/NetworkView.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdarg>
#include <functional>
#include <memory>
#include <sstream>

namespace
{
const uint32_t kLinkTimeoutMS = 1000;
const int kMoveFrames = 60;

void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Say(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::printf("\n");
    std::fflush(stdout);
}

// Runs step in every Update of the level it joins.
class Scenario : public Behaviour
{
public:
    explicit Scenario(std::function<void()> step)
        : Behaviour(kMemBaseObject, kCreateObjectDefault), m_Step(std::move(step)), m_Node(this)
    {
    }
    void Update() override { m_Step(); }

protected:
    void AddToManager() override { GetBehaviourManager().AddBehaviour(m_Node, 0); }
    void RemoveFromManager() override { GetBehaviourManager().RemoveBehaviour(m_Node); }

private:
    std::function<void()> m_Step;
    BehaviourListNode m_Node;
};

// Sees the kit's link ends before the manager does: 19 or 20 from the server.
class LinkEnds : public NetKitPlugin
{
public:
    bool OnReceive(NetKitPeer&, NetKitPacket& packet) override
    {
        if (!packet.data.empty() && (packet.data[0] == kNetKitDisconnectionNotification || packet.data[0] == kNetKitConnectionLost))
            Say("LOST %d", int(packet.data[0]));
        return true;
    }
};

struct Role
{
    TemporaryFolder folder;
    std::unique_ptr<AppController> host;
    std::function<void()> step;
    bool stop = false;
};

void StopRunLoop(void*)
{
    GetMainRunLoop().Stop();
}

void AddScenario(void* userData)
{
    Role& role = *static_cast<Role*>(userData);
    const char* const components[] = { "Transform", nullptr };
    Orrex::GameObject& gameObject = CreateGameObject("Scenario", components);
    Scenario* scenario = ORREX_NEW(Scenario, kMemBaseObject)(role.step);
    Object::AssignRuntimeInstanceID(scenario);
    gameObject.AddComponentInternal(scenario);
    ResetAndPostLoadObject(*scenario);
    GetMainRunLoop().Stop();
}

// Whether stdin has ended (the parent closed it), without waiting.
bool InputEnded()
{
    pollfd input = { 0, POLLIN, 0 };
    while (poll(&input, 1, 0) > 0)
    {
        char buffer[256];
        if (read(0, buffer, sizeof buffer) <= 0)
            return true;
    }
    return false;
}

// Starts the host over the session bundle and serves its run loop until the
// role stops or its lifetime passes; then ends the process at once.
void PlayRole(Role& role)
{
    const char* bundle = getenv("ORREX_SESSION_BUNDLE");
    const char* lifetimeText = getenv("ORREX_SESSION_LIFETIME");
    ASSERT_NE(bundle, nullptr);
    double lifetime = lifetimeText ? atof(lifetimeText) : 30.0;
    // Hard: the process ends a little after its lifetime even if a frame hangs.
    alarm(unsigned(lifetime) + 5);
    SetSandboxRoot(role.folder.Path());
    std::vector<std::string> words = { "orrex-player", "--bundle", bundle, "--frame-time", "0.0166667" };
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    PlayerOptions options;
    std::string problem;
    ASSERT_EQ(ParsePlayerOptions(int(argv.size()), argv.data(), bundle, &options, &problem), kRunPlayer) << problem;
    role.host.reset(new AppController(options));
    UIApplication::SharedApplication().SetDelegate(role.host.get());
    role.host->DidFinishLaunching(int(argv.size()), argv.data(), ApplicationLaunchOptions());
    GetMainRunLoop().PerformAfterDelay(0.1, &AddScenario, &role);
    GetMainRunLoop().RunInMode(60.0, false);
    uint64_t end = NetKitGetTimeMS() + uint64_t(lifetime * 1000.0);
    while (!role.stop && NetKitGetTimeMS() < end)
    {
        GetMainRunLoop().PerformAfterDelay(0.01, &StopRunLoop, nullptr);
        GetMainRunLoop().RunInMode(60.0, false);
    }
    // Shutting the engine down is not what these roles test.
    Say("EXITING");
    _exit(0);
}

Transform* SharedTransform()
{
    NetworkView* view = GetNetworkManager().FindView(NetworkViewID::Scene(1));
    return view != nullptr ? view->GetGameObjectPtr()->GetTransformComponent() : nullptr;
}

std::string PoseText(const Transform& transform)
{
    const Vector3f& p = transform.GetLocalPosition();
    char text[96];
    std::snprintf(text, sizeof text, "%.9g %.9g %.9g", p.x, p.y, p.z);
    return text;
}

void UseLoopback(NetworkManager& manager, LinkEnds& ends)
{
    NetKitPeerSettings settings = LoopbackKitSettings(kLinkTimeoutMS);
    manager.SetKitSettings(settings);
    manager.GetKitPeer().AttachPlugin(&ends);
}
} // namespace

// Starts a server, prints "PORT n"; once a player is in, moves the shared
// view over 60 frames and prints "MOVED x y z"; prints "POSE x y z" whenever
// the view moves. When stdin ends it disconnects, prints "DISCONNECTED" and
// stops, unless ORREX_SESSION_KEEP_ON_EOF is set (the parent kills it).
TEST(NetworkSessionRole, DISABLED_Server)
{
    Role role;
    LinkEnds ends;
    int moved = -1;
    bool keep = getenv("ORREX_SESSION_KEEP_ON_EOF") != nullptr, ended = false;
    std::string lastPose;
    role.step = [&] {
        NetworkManager& manager = GetNetworkManager();
        Transform* shared = SharedTransform();
        if (moved < 0)
        {
            UseLoopback(manager, ends);
            if (manager.InitializeServer(4, 0, false) != kConnectionSucceeded || shared == nullptr)
            {
                Say("FAILED to start");
                role.stop = true;
                return;
            }
            Say("PORT %d", int(manager.GetKitPeer().GetInternalAddress().port));
            moved = 0;
        }
        if (moved < kMoveFrames && !manager.GetPlayers().empty())
        {
            ++moved;
            float k = float(moved);
            shared->SetLocalPosition(Vector3f(0.1f * k, std::sin(0.1f * k), -0.37f * k));
            if (moved == kMoveFrames)
                Say("MOVED %s", PoseText(*shared).c_str());
        }
        std::string pose = PoseText(*shared);
        if (pose != lastPose)
            Say("POSE %s", pose.c_str());
        lastPose = pose;
        if (!ended && InputEnded())
        {
            ended = true;
            if (!keep)
            {
                manager.Disconnect(200);
                Say("DISCONNECTED");
                role.stop = true;
            }
        }
    };
    PlayRole(role);
}

// Connects to ORREX_SESSION_PORT; prints "CONNECTED n" with its player
// number, "POSE x y z" whenever its copy of the shared view moves, and
// "LOST 19" or "LOST 20" when the link to the server ends; stops when stdin
// ends.
TEST(NetworkSessionRole, DISABLED_Client)
{
    Role role;
    LinkEnds ends;
    bool started = false, connected = false;
    std::string lastPose;
    role.step = [&] {
        NetworkManager& manager = GetNetworkManager();
        if (!started)
        {
            const char* port = getenv("ORREX_SESSION_PORT");
            UseLoopback(manager, ends);
            started = true;
            if (port == nullptr || manager.Connect("127.0.0.1", atoi(port), 0, "") != kConnectionSucceeded)
            {
                Say("FAILED to connect");
                role.stop = true;
                return;
            }
        }
        if (!connected && manager.GetPeerType() == kClient)
        {
            connected = true;
            Say("CONNECTED %d", manager.GetPlayerNumber());
        }
        if (Transform* shared = SharedTransform())
        {
            std::string pose = PoseText(*shared);
            if (pose != lastPose)
                Say("POSE %s", pose.c_str());
            lastPose = pose;
        }
        if (InputEnded())
            role.stop = true;
    };
    PlayRole(role);
}

namespace
{
std::vector<std::string> SessionEnvironment(const std::string& port = std::string(), bool keepOnEOF = false)
{
    std::vector<std::string> environment = { std::string("ORREX_SESSION_BUNDLE=") + TestPath(ORREX_SESSION_BUNDLE_DIR),
        "ORREX_SESSION_LIFETIME=40" };
    if (!port.empty())
        environment.push_back("ORREX_SESSION_PORT=" + port);
    if (keepOnEOF)
        environment.push_back("ORREX_SESSION_KEEP_ON_EOF=1");
    return environment;
}

bool ParseVector(const std::string& line, const std::string& prefix, float out[3])
{
    if (line.compare(0, prefix.size(), prefix) != 0)
        return false;
    std::istringstream in(line.substr(prefix.size()));
    return bool(in >> out[0] >> out[1] >> out[2]);
}

bool Near(const float a[3], const float b[3], float tolerance)
{
    for (int i = 0; i < 3; ++i)
    {
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return false;
    }
    return true;
}

std::string PortOf(ChildPlayer& server)
{
    int line = server.WaitForLine("PORT ", 20000);
    return line < 0 ? std::string() : server.Lines()[size_t(line)].substr(5);
}

// Whether the client's latest pose comes within tolerance of target in time.
bool ReachesPose(ChildPlayer& client, const float target[3], int timeoutMS)
{
    for (int waited = 0; waited <= timeoutMS; waited += 20)
    {
        client.Read(20);
        float pose[3];
        if (ParseVector(client.LastLine("POSE "), "POSE ", pose) && Near(pose, target, 1e-5f))
            return true;
    }
    return false;
}
}

TEST(NetworkSessionTest, AClientFollowsTheServersViewForgeriesChangeNothingAndADisconnectIs19)
{
    ChildPlayer server("NetworkSessionRole.DISABLED_Server", SessionEnvironment());
    ASSERT_TRUE(server.Started());
    std::string port = PortOf(server);
    ASSERT_FALSE(port.empty()) << "the server role did not start";
    ChildPlayer client("NetworkSessionRole.DISABLED_Client", SessionEnvironment(port));
    ASSERT_TRUE(client.Started());
    ASSERT_GE(client.WaitForLine("CONNECTED 1", 20000), 0);

    int movedLine = server.WaitForLine("MOVED ", 20000);
    ASSERT_GE(movedLine, 0);
    float target[3];
    ASSERT_TRUE(ParseVector(server.Lines()[size_t(movedLine)], "MOVED ", target));
    EXPECT_TRUE(ReachesPose(client, target, 5000)) << client.LastLine("POSE ");

    // A raw player: state for the server's view, a 129 to the server and a
    // second 131 are each refused with one line and change nothing.
    RawPeer raw;
    ASSERT_TRUE(raw.ConnectTo(uint16_t(std::stoi(port))));
    ASSERT_TRUE(raw.Send(MessageWords(kInitializationRequest, { 1 })));
    NetKitBitStream state;
    state.WriteUInt8(kNetKitTimestamp);
    state.WriteTime(1);
    state.WriteUInt8(kStateInitial);
    NetworkViewID::Scene(1).Write(state);
    for (int i = 0; i < 10; ++i)
    {
        state.WriteBit(true);
        state.WriteFloat(9.0f);
    }
    ASSERT_TRUE(raw.Send(state));
    ASSERT_TRUE(raw.Send(MessageWords(kClientInitialization, { 1, 0, 1, 50, 1, 1 })));
    ASSERT_TRUE(raw.Send(MessageWords(kInitializationRequest, { 1 })));
    const char* const refusals[] = { "Refused message 128 from", "Refused message 129 from", "Refused message 131 from" };
    for (const char* refusal : refusals)
        EXPECT_GE(server.WaitForLine(refusal, 5000), 0) << refusal;
    server.Read(300);
    for (const char* refusal : refusals)
        EXPECT_EQ(server.CountContaining(refusal), 1u) << refusal;
    // The server's view stays where the server left it: no pose after the
    // last move differs from it; nor does the client's copy.
    float pose[3];
    ASSERT_TRUE(ParseVector(server.LastLine("POSE "), "POSE ", pose));
    EXPECT_TRUE(Near(pose, target, 0.0f)) << server.LastLine("POSE ");
    EXPECT_TRUE(ReachesPose(client, target, 500));

    // Its stdin closed, the server disconnects: the client hears 19.
    // The role ends itself after the notice; a slow exit is killed.
    server.Close();
    EXPECT_GE(server.WaitForLine("DISCONNECTED", 0), 0);
    EXPECT_GE(client.WaitForLine("LOST 19", 5000), 0);
    EXPECT_EQ(client.CountContaining("LOST 20"), 0u);
}

TEST(NetworkSessionTest, KillingTheServerGivesTheClient20)
{
    ChildPlayer server("NetworkSessionRole.DISABLED_Server", SessionEnvironment(std::string(), true));
    std::string port = PortOf(server);
    ASSERT_FALSE(port.empty()) << "the server role did not start";
    ChildPlayer client("NetworkSessionRole.DISABLED_Client", SessionEnvironment(port));
    ASSERT_GE(client.WaitForLine("CONNECTED 1", 20000), 0);
    // Its stdin closed, the server keeps running and is killed after 1 s.
    EXPECT_FALSE(server.Close(1000));
    EXPECT_GE(client.WaitForLine("LOST 20", int(kLinkTimeoutMS) * 5), 0);
    EXPECT_EQ(client.CountContaining("LOST 19"), 0u);
}
