// One state round of N moving transforms over 127.0.0.1, and a client
// applying it, against raw kit sends of payloads of the same sizes to the
// same draining peer (the baseline), both in this run. Scenarios
// StateSync100 and StateSync1000:
//   baseline      N raw reliable-ordered sends of the round's payload sizes
//   engine_send   the server's round: every view writes its delta state and
//                 sends it to the one player
//   engine_apply  a client view applying each of the round's N messages
// The payload bytes per view are printed once per scenario.
#include "Platform/netkit/NetKitPeer.h"
#include "Platform/netkit/NetKitTime.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessageIDs.h"
#include "Runtime/Network/NetworkView.h"
#include "tests/Support/EngineStartup.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
double g_Now = 0.0;
double BenchClock()
{
    return g_Now;
}

NetKitPeerSettings Loopback()
{
    NetKitPeerSettings settings;
    settings.bindLoopbackOnly = true;
    return settings;
}

void Drain(NetKitPeer& peer, std::vector<NetKitPacket>* keep = nullptr)
{
    NetKitPacket packet;
    while (peer.Receive(packet))
    {
        if (keep)
            keep->push_back(packet);
    }
}

struct World
{
    NetworkManager* manager = nullptr;
    NetKitPeer client { Loopback() };
    NetKitAddress server;
    std::vector<NetworkView*> views;
    size_t prepared = 0;

    World()
    {
        StartEngineForTests();
        manager = static_cast<NetworkManager*>(
            Object::CreateByClassID(ClassID::NetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
        manager->Reset();
        manager->SetKitSettings(Loopback());
        manager->SetRealtimeSource(BenchClock);
        SetManagerInTable(kNetworkManagerIndex, manager);
        manager->InitializeServer(4, 0, false);
        client.Startup(2, 0);
        client.Connect("127.0.0.1", manager->GetKitPeer().GetInternalAddress().port, "", 4, 250);
        NetKitBitStream request;
        request.WriteUInt8(kInitializationRequest);
        request.WriteUInt32(1);
        uint64_t end = NetKitGetTimeMS() + 3000;
        bool sent = false;
        while (manager->GetConnections().empty() && NetKitGetTimeMS() < end)
        {
            NetKitPacket packet;
            while (client.Receive(packet))
            {
                if (packet.data[0] == kNetKitConnectionRequestAccepted && !sent)
                {
                    server = packet.sender;
                    sent = client.Send(request, kNetKitHighPriority, kNetKitReliableOrdered, 0, server, false);
                }
            }
            manager->NetworkUpdate();
            usleep(1000);
        }
    }

    void Prepare(size_t count)
    {
        static const char* const components[] = { "Transform", "NetworkView", nullptr };
        while (views.size() < count)
        {
            Orrex::GameObject& gameObject = CreateGameObject("Moving", components);
            NetworkView* view = static_cast<NetworkView*>(gameObject.QueryComponent(ClassID::NetworkView));
            view->SetViewID(NetworkViewID::Scene(uint32_t(views.size() + 1)));
            views.push_back(view);
        }
        // Only the first count views synchronise.
        for (size_t i = 0; i < views.size(); ++i)
            views[i]->SetEnabled(i < count);
        prepared = count;
    }

    void Move(int round)
    {
        for (size_t i = 0; i < prepared; ++i)
            views[i]->GetGameObjectPtr()->GetTransformComponent()->SetLocalPosition(
                Vector3f(float(round) * 0.01f, float(i), 0.0f));
    }

    // One server round; returns what the client received.
    std::vector<NetKitPacket> Round(int round, bool keep)
    {
        Move(round);
        g_Now += 1.0;
        manager->NetworkUpdate();
        std::vector<NetKitPacket> received;
        Drain(client, keep ? &received : nullptr);
        return received;
    }
};

World& GetWorld()
{
    static World world;
    return world;
}

// The round's packets as the client receives them, after the initial states.
std::vector<NetKitPacket> RoundPackets(World& world, size_t count)
{
    world.Prepare(count);
    world.Round(0, false);
    usleep(50000);
    Drain(world.client);
    world.Round(1, false);
    std::vector<NetKitPacket> packets;
    uint64_t end = NetKitGetTimeMS() + 2000;
    world.Move(2);
    g_Now += 1.0;
    world.manager->NetworkUpdate();
    while (packets.size() < count && NetKitGetTimeMS() < end)
    {
        Drain(world.client, &packets);
        usleep(1000);
    }
    return packets;
}

void Baseline(benchmark::State& state, size_t count)
{
    World& world = GetWorld();
    std::vector<NetKitPacket> packets = RoundPackets(world, count);
    std::vector<NetKitBitStream> payloads;
    size_t bytes = 0;
    for (const NetKitPacket& packet : packets)
    {
        payloads.emplace_back(packet.data.data(), packet.data.size());
        bytes += packet.data.size();
    }
    NetKitAddress player = world.manager->GetPlayerAddress(1);
    for (auto _ : state)
    {
        for (const NetKitBitStream& payload : payloads)
            world.manager->GetKitPeer().Send(payload, kNetKitHighPriority, kNetKitReliableOrdered, 0, player, false);
        Drain(world.client);
    }
    state.counters["bytes_per_view"] = packets.empty() ? 0.0 : double(bytes) / double(packets.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}

void EngineSend(benchmark::State& state, size_t count)
{
    World& world = GetWorld();
    world.Prepare(count);
    int round = 10;
    for (auto _ : state)
        world.Round(round++, false);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}

void EngineApply(benchmark::State& state, size_t count)
{
    World& world = GetWorld();
    std::vector<NetKitPacket> packets = RoundPackets(world, count);
    // The first view stands for a client's copy: it takes each message as
    // an initial state (so every one applies whole).
    NetworkView* mirror = world.views[0];
    for (auto _ : state)
    {
        for (const NetKitPacket& packet : packets)
        {
            NetKitBitStream in(packet.data.data(), packet.data.size());
            in.IgnoreBits(8 + 64 + 8);
            NetworkViewID id;
            id.Read(in);
            NetworkMessageInfo info;
            mirror->ReceiveState(in, info, kStateInitial);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}

const bool g_Registered = [] {
    for (size_t count : { size_t(100), size_t(1000) })
    {
        std::string scenario = "StateSync" + std::to_string(count);
        benchmark::RegisterBenchmark((scenario + "/baseline").c_str(),
            [count](benchmark::State& state) { Baseline(state, count); })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((scenario + "/engine_send").c_str(),
            [count](benchmark::State& state) { EngineSend(state, count); })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((scenario + "/engine_apply").c_str(),
            [count](benchmark::State& state) { EngineApply(state, count); })->Unit(benchmark::kMicrosecond);
    }
    return true;
}();
} // namespace
