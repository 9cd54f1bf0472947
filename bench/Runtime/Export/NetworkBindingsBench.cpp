// A server round of 1,000 network views to one kit client on 127.0.0.1,
// the views observing scripts whose OnSerializeNetworkView writes a Vector3,
// a Quaternion and an int through the BitStream bindings, against views
// observing their Transforms through the native path (the baseline), in
// one run:
//   StateRound1000/moving/...  every view's state changes each round, so
//                              each writes, compares and sends its update
//                              (the native side moves the Transforms, each
//                              script moves its own place)
//   StateRound1000/steady/...  nothing changes: each view writes and
//                              compares, nothing is sent
// The client takes each moving round before the next, outside the timing;
// "packets" counts what it received a round.
#include "ManagedBenchHost.h"

#include "Platform/netkit/NetKitPeer.h"
#include "Platform/netkit/NetKitTime.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessageIDs.h"
#include "Runtime/Network/NetworkView.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace
{
const size_t kViews = 1000;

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

void NoCalls()
{
}

struct World
{
    NetworkManager* manager = nullptr;
    NetKitPeer client { Loopback() };
    std::vector<NetworkView*> transformViews;
    std::vector<NetworkView*> scriptViews;
    MonoClass* scriptClass = nullptr;

    World()
    {
        StartBenchHost(&NoCalls);
        SetIsPlaying(true);
        manager = static_cast<NetworkManager*>(
            Object::CreateByClassID(ClassID::NetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
        manager->Reset();
        manager->SetKitSettings(Loopback());
        manager->SetRealtimeSource(BenchClock);
        SetManagerInTable(kNetworkManagerIndex, manager);
        if (manager->InitializeServer(4, 0, false) != kConnectionSucceeded)
            abort();
        Join();

        scriptClass = GetMonoManager().FindClassInImages("OrrexBench", "NetworkStateScript");
        MonoScript* script = scriptClass != nullptr ? CreateScriptForClass(scriptClass) : nullptr;
        if (script == nullptr)
            abort();
        static const char* const components[] = { "Transform", "NetworkView", nullptr };
        for (size_t i = 0; i < kViews; ++i)
        {
            Orrex::GameObject& moving = CreateGameObject("Moving", components);
            NetworkView* view = static_cast<NetworkView*>(moving.QueryComponent(ClassID::NetworkView));
            view->SetViewID(NetworkViewID::Scene(uint32_t(i + 1)));
            transformViews.push_back(view);

            Orrex::GameObject& scripted = CreateGameObject("Scripted", components);
            std::string error;
            Orrex::Component* behaviour = AddComponent(scripted, ClassID::MonoBehaviour, script, &error);
            if (behaviour == nullptr)
                abort();
            view = static_cast<NetworkView*>(scripted.QueryComponent(ClassID::NetworkView));
            view->SetObserved(behaviour);
            view->SetViewID(NetworkViewID::Scene(uint32_t(kViews + i + 1)));
            scriptViews.push_back(view);
        }
    }

    // The kit client joins as player 1.
    void Join()
    {
        client.Startup(2, 0);
        client.Connect("127.0.0.1", manager->GetKitPeer().GetInternalAddress().port, "", 4, 250);
        uint64_t end = NetKitGetTimeMS() + 30000;
        NetKitPacket packet;
        while (manager->GetPlayers().empty() && NetKitGetTimeMS() < end)
        {
            manager->NetworkUpdate();
            while (client.Receive(packet))
            {
                if (!packet.data.empty() && packet.data[0] == kNetKitConnectionRequestAccepted)
                {
                    NetKitBitStream request;
                    request.WriteUInt8(kInitializationRequest);
                    request.WriteUInt32(kNetworkProtocolVersion);
                    client.Send(request, kNetKitHighPriority, kNetKitReliableOrdered, 0, packet.sender, false);
                }
            }
            usleep(1000);
        }
        if (manager->GetPlayers().empty())
            abort();
    }

    void SetMoving(bool moving)
    {
        MonoClassField* field = mono_class_get_field_from_name(scriptClass, "moving");
        MonoBoolean value = moving;
        mono_field_static_set_value(mono_class_vtable(mono_domain_get(), scriptClass), field, &value);
    }

    // Only the chosen views synchronise.
    void Choose(bool scripts)
    {
        for (size_t i = 0; i < kViews; ++i)
        {
            transformViews[i]->SetEnabled(!scripts);
            scriptViews[i]->SetEnabled(scripts);
        }
    }

    // What arrived until count packets or a second without one.
    size_t Drain(size_t count)
    {
        size_t received = 0;
        NetKitPacket packet;
        uint64_t quiet = NetKitGetTimeMS() + 1000;
        while (received < count && NetKitGetTimeMS() < quiet)
        {
            if (client.Receive(packet))
            {
                ++received;
                quiet = NetKitGetTimeMS() + 1000;
            }
            else
                usleep(100);
        }
        return received;
    }

    void Round()
    {
        g_Now += 1.0;
        manager->NetworkUpdate();
    }
};

World& GetWorld()
{
    static World world;
    return world;
}

void StateRound(benchmark::State& state, bool scripts, bool moving)
{
    World& world = GetWorld();
    world.Choose(scripts);
    world.SetMoving(moving);
    // The initial states go first, and a steady round starts from sent state.
    world.Round();
    world.Drain(kViews);
    world.Round();
    world.Drain(kViews);

    size_t packets = 0;
    int round = 0;
    for (auto _ : state)
    {
        if (moving && !scripts)
        {
            ++round;
            for (size_t i = 0; i < kViews; ++i)
                world.transformViews[i]->GetGameObjectPtr()->GetTransformComponent()->SetLocalPosition(
                    Vector3f(float(round) * 0.01f, 2.0f, 3.0f));
        }
        world.Round();
        // The client takes the round before the next one; untimed, so a
        // round is the server's work: write, compare and hand to the kit.
        if (moving)
        {
            state.PauseTiming();
            packets += world.Drain(kViews);
            state.ResumeTiming();
        }
    }
    if (!moving)
        packets += world.Drain(1);
    state.counters["packets"] = double(packets) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kViews));
}

const bool g_Registered = [] {
    for (bool moving : { true, false })
    {
        std::string scenario = std::string("StateRound1000/") + (moving ? "moving" : "steady");
        benchmark::RegisterBenchmark((scenario + "/baseline").c_str(),
            [moving](benchmark::State& state) { StateRound(state, false, moving); })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((scenario + "/scripts").c_str(),
            [moving](benchmark::State& state) { StateRound(state, true, moving); })->Unit(benchmark::kMicrosecond);
    }
    return true;
}();
} // namespace
