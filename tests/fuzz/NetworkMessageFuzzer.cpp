// Arriving packets under libFuzzer. The first input byte picks the receiver:
//   0  the network manager as a server with three registered players and
//      views (a scene view it owns, one of player 1's, an unreliable one);
//   1  the manager as a client that has asked a server for its
//      initialisation;
//   2  the kit's hello frames, each decoded as the peer decodes it, then
//      written again and decoded to the same values;
//   3  the kit's call-frame decoder with one registered call.
// For 0 and 1 the rest is a run of packets, each a sender byte (one of four
// addresses) and a length byte before its bytes; after them one send round
// runs, and the manager disconnects. The engine starts once per process; the
// manager is started again for each input, so every input begins from the
// same state. Built with clang,
// AddressSanitizer and UndefinedBehaviorSanitizer (tests/fuzz/README.md).

#include "Platform/netkit/NetKitHello.h"
#include "Platform/netkit/NetKitPeer.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessageIDs.h"
#include "Runtime/Network/NetworkView.h"
#include "Support/EngineStartup.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
double g_Now = 0.0;
double FuzzClock()
{
    return g_Now;
}

NetKitAddress Address(int index)
{
    NetKitAddress address;
    address.ip = htonl(0x0A000001u + uint32_t(index)); // 10.0.0.1 and on
    address.port = 5000;
    return address;
}

NetKitPacket Packet(int sender, const uint8_t* data, size_t length)
{
    NetKitPacket packet;
    packet.sender = Address(sender);
    packet.senderGUID = uint64_t(sender) + 1;
    packet.data.assign(data, data + length);
    return packet;
}

NetKitPacket Message(int sender, std::initializer_list<uint32_t> words, uint8_t id)
{
    NetKitBitStream stream;
    stream.WriteUInt8(id);
    for (uint32_t word : words)
        stream.WriteUInt32(word);
    return Packet(sender, stream.GetData(), stream.GetNumberOfBytesUsed());
}

struct World
{
    NetworkManager* manager = nullptr;
    NetworkView* views[3] = {};
    // A bound socket that reads nothing: the server the client dials.
    int silent = -1;
    uint16_t silentPort = 0;

    World()
    {
        silent = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (silent < 0 || bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        silentPort = ntohs(address.sin_port);
        StartEngineForTests();
        manager = static_cast<NetworkManager*>(
            Object::CreateByClassID(ClassID::NetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
        manager->Reset();
        NetKitPeerSettings settings;
        settings.bindLoopbackOnly = true;
        manager->SetKitSettings(settings);
        manager->SetRealtimeSource(FuzzClock);
        SetManagerInTable(kNetworkManagerIndex, manager);
        static const char* const kTransformOnly[] = { "Transform", nullptr };
        const int modes[3] = { kStateSyncReliableDelta, kStateSyncReliableDelta, kStateSyncUnreliable };
        for (int i = 0; i < 3; ++i)
        {
            Orrex::GameObject& gameObject = CreateGameObject("View", kTransformOnly);
            views[i] = static_cast<NetworkView*>(ProduceComponent(gameObject, ClassID::NetworkView, nullptr, nullptr));
            views[i]->SetStateSynchronization(modes[i]);
            views[i]->SetEnabled(false);
            views[i]->SetEnabled(true);
        }
    }

    void SetViewIDs()
    {
        views[0]->SetViewID(NetworkViewID::Scene(1));
        views[1]->SetViewID(NetworkViewID::Allocated(50)); // player 1's first batch
        views[2]->SetViewID(NetworkViewID::Scene(2));
    }

    void StartServer()
    {
        manager->InitializeServer(8, 0, false);
        for (int player = 0; player < 3; ++player)
        {
            manager->DispatchPacket(Message(player, {}, kNetKitNewIncomingConnection));
            manager->DispatchPacket(Message(player, { 1 }, kInitializationRequest));
        }
        SetViewIDs();
    }

    // Asked of the server at address 0.
    void StartClient()
    {
        manager->Connect("127.0.0.1", silentPort, 0, "");
        manager->DispatchPacket(Message(0, {}, kNetKitConnectionRequestAccepted));
        SetViewIDs();
    }

    void Run(const uint8_t* data, size_t size)
    {
        while (size >= 2)
        {
            int sender = data[0] % 4;
            size_t length = data[1];
            data += 2;
            size -= 2;
            if (length > size)
                length = size;
            manager->DispatchPacket(Packet(sender, data, length));
            data += length;
            size -= length;
        }
        g_Now += 1.0;
        manager->NetworkUpdate();
        // The peer's service thread ends with the input: a thread left
        // running, or still starting when the leak check looks, would show
        // its own blocks (its scratch allocator, the sanitizer's record of
        // it) as leaked.
        manager->Disconnect(0, false);
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

template<class Frame, class Write, class Read>
void RoundTrip(NetKitBitStream& stream, Write write, Read read, bool (*same)(const Frame&, const Frame&))
{
    Frame frame;
    if (!read(stream, frame))
        return;
    NetKitBitStream again;
    write(again, frame);
    again.IgnoreBits(8);
    Frame back;
    if (!read(again, back) || !same(frame, back))
        std::abort();
}

bool SameHello(const NetKitHelloFrame& a, const NetKitHelloFrame& b)
{
    return a.guid == b.guid && a.dialled == b.dialled && std::memcmp(a.publicKey, b.publicKey, sizeof a.publicKey) == 0;
}
bool SameWelcome(const NetKitWelcomeFrame& a, const NetKitWelcomeFrame& b)
{
    return a.sealed == b.sealed && (!a.sealed || std::memcmp(a.publicKey, b.publicKey, sizeof a.publicKey) == 0);
}
bool SameCredentials(const NetKitCredentialsFrame& a, const NetKitCredentialsFrame& b)
{
    return a.password == b.password && a.time == b.time;
}
bool SameAccept(const NetKitAcceptFrame& a, const NetKitAcceptFrame& b)
{
    return a.guid == b.guid && a.seenAt == b.seenAt && a.time == b.time;
}

void HelloFrames(const uint8_t* data, size_t size)
{
    NetKitBitStream stream(data, size);
    uint8_t type = 0;
    if (!stream.ReadUInt8(type))
        return;
    switch (type % 5)
    {
    case 0: RoundTrip<NetKitHelloFrame>(stream, WriteHelloFrame, ReadHelloFrame, SameHello); break;
    case 1: RoundTrip<NetKitWelcomeFrame>(stream, WriteWelcomeFrame, ReadWelcomeFrame, SameWelcome); break;
    case 2: RoundTrip<NetKitCredentialsFrame>(stream, WriteCredentialsFrame, ReadCredentialsFrame, SameCredentials); break;
    case 3: RoundTrip<NetKitAcceptFrame>(stream, WriteAcceptFrame, ReadAcceptFrame, SameAccept); break;
    default:
    {
        uint8_t code = 0;
        if (ReadRefuseFrame(stream, code))
        {
            NetKitBitStream again;
            WriteRefuseFrame(again, code);
            again.IgnoreBits(8);
            uint8_t back = 0;
            if (!ReadRefuseFrame(again, back) || back != code)
                std::abort();
        }
        break;
    }
    }
}

void CountCall(NetKitBitStream& parameters, const NetKitAddress&, uint64_t, void* userData)
{
    uint32_t word = 0;
    parameters.ReadUInt32(word);
    ++*static_cast<int*>(userData);
}

void CallFrame(const uint8_t* data, size_t size)
{
    static NetKitPeer peer;
    static int calls = 0;
    static bool registered = false;
    if (!registered)
    {
        peer.RegisterRemoteCall("Answer", CountCall, &calls);
        registered = true;
    }
    NetKitPacket packet = Packet(0, data, size);
    int before = calls;
    bool failed = !peer.DispatchRemoteCall(packet).empty();
    // A call runs exactly when the frame is sound.
    if (failed != (calls == before))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    switch (data[0] % 4)
    {
    case 0:
        TheWorld().StartServer();
        TheWorld().Run(data + 1, size - 1);
        break;
    case 1:
        TheWorld().StartClient();
        TheWorld().Run(data + 1, size - 1);
        break;
    case 2: HelloFrames(data + 1, size - 1); break;
    default: CallFrame(data + 1, size - 1); break;
    }
    return 0;
}
