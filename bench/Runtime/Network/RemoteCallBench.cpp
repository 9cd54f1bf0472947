// Remote calls through the engine against the kit's bare sends, 1,000 calls
// of six arguments from a server to one kit client on 127.0.0.1, each run
// ending when the client has every frame:
//   RemoteCall1000/baseline  the same 1,000 call frames, packed once, sent
//                            with the kit's named-call send, plus a bare
//                            runtime invoke of the method each
//   RemoteCall1000/engine    1,000 calls of mode 2 (everyone): the
//                            arguments checked and packed, the call sent,
//                            then decoded and invoked here
#include "Platform/netkit/NetKitPeer.h"
#include "Platform/netkit/NetKitTime.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ScriptingHostStartup.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessageIDs.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/RemoteCallArguments.h"
#include "Runtime/Network/RemoteCallScripts.h"
#include "Support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
// Times named remote calls over a loopback connection, once with a hand-packed frame and once
// through ViewCall. Host builds the server, the probe object, the joined kit client and the boxed
// arguments on first use, and both benchmarks share that one set. Each timed iteration sends
// kCalls frames, then DrainClient takes the same number off the client's queue. The two counts
// must change together, or the drain aborts at its deadline or leaves frames for the next
// iteration.
const int kCalls = 1000;

struct BenchHost
{
    NetworkManager* manager = nullptr;
    NetKitPeer* client = nullptr;
    NetKitAddress clientAddress;
    NetworkView* view = nullptr;
    MonoBehaviour* probe = nullptr;
    MonoMethod* six = nullptr;
    // A garbage collector handle, since a plain pointer stored here would not by itself keep the
    // argument array alive.
    uint32_t arguments = 0;
};

NetKitPeerSettings Loopback()
{
    NetKitPeerSettings settings;
    settings.bindLoopbackOnly = true;
    return settings;
}

// Each stage feeds the next: the scripts must load before BenchProbe can be found, and the server
// must be up before the client connects. A failed check aborts the process rather than let a
// benchmark time a half-built host.
BenchHost StartHost()
{
    ScriptingHostSettings settings;
    settings.dataFolder = TestPath(ORREX_BENCH_DATA_DIR);
    settings.assemblyNames.push_back("OrrexRemoteCallBench.dll");
    MonoManager* mono = StartScriptingHost(settings);
    if (mono == nullptr || mono->ReloadAssembly(mono->GetAvailableAssemblyMask()) != MonoManager::kEverythingLoaded)
        abort();
    SetIsPlaying(true);
    BenchHost host;
    host.manager = static_cast<NetworkManager*>(
        Object::CreateByClassID(ClassID::NetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
    host.manager->Reset();
    host.manager->SetKitSettings(Loopback());
    SetManagerInTable(kNetworkManagerIndex, host.manager);
    if (host.manager->InitializeServer(4, 0, false) != kConnectionSucceeded)
        abort();

    MonoClass* probeClass = mono->FindClassInImages("", "BenchProbe");
    MonoScript* script = CreateScriptForClass(probeClass);
    const char* const components[] = { "Transform", nullptr };
    Orrex::GameObject* gameObject = &CreateGameObject("Probe", components);
    host.view = static_cast<NetworkView*>(AddComponent(*gameObject, ClassID::NetworkView, nullptr, nullptr));
    // Baseline writes this same ID into its header, so both benchmarks address one view.
    host.view->SetViewID(NetworkViewID::Scene(1));
    host.probe = static_cast<MonoBehaviour*>(AddComponent(*gameObject, ClassID::MonoBehaviour, script, nullptr));
    // Mono matches on name and parameter count and returns null when nothing fits, which the check
    // below catches.
    host.six = mono_class_get_method_from_name(probeClass, "Six", 6);
    if (host.probe == nullptr || host.six == nullptr)
        abort();

    // The kit client joins as player 1.
    host.client = new NetKitPeer(Loopback());
    host.client->Startup(2, 0);
    host.client->Connect("127.0.0.1", host.manager->GetKitPeer().GetInternalAddress().port, "", 4, 250);
    uint64_t end = NetKitGetTimeMS() + 5000;
    NetKitPacket packet;
    // One thread drives both ends, so each pass updates the server and then polls the client. The
    // loop ends when the server lists a player, or after 5,000 ms if the join never completes.
    while (host.manager->GetPlayers().empty() && NetKitGetTimeMS() < end)
    {
        host.manager->NetworkUpdate();
        while (host.client->Receive(packet))
        {
            if (!packet.data.empty() && packet.data[0] == kNetKitConnectionRequestAccepted)
            {
                NetKitBitStream request;
                // The request answers the accept packet, whose sender is the server's address. The
                // message ID byte goes first, then the 32-bit protocol version.
                request.WriteUInt8(kInitializationRequest);
                request.WriteUInt32(kNetworkProtocolVersion);
                host.client->Send(request, kNetKitHighPriority, kNetKitReliableOrdered, 0, packet.sender, false);
            }
        }
        usleep(1000);
    }
    if (host.manager->GetPlayers().empty())
        abort();
    host.clientAddress = host.manager->GetPlayers()[0].address;

    float amount = 2.5f, where[3] = { 1, 2, 3 }, turn[4] = { 0, 0, 0, 1 };
    int32_t number = 7;
    MonoBoolean flag = 1;
    const CommonScriptingClasses& common = mono->GetCommonClasses();
    MonoDomain* domain = mono_domain_get();
    MonoArray* arguments = mono_array_new(domain, mono_get_object_class(), 6);
    // Boxing copies each value into a managed object, so the array does not depend on these locals
    // after the return.
    mono_array_setref(arguments, 0, mono_value_box(domain, mono_get_int32_class(), &number));
    mono_array_setref(arguments, 1, mono_value_box(domain, mono_get_single_class(), &amount));
    mono_array_setref(arguments, 2, ManagedStringFromStdString("h\xC3\xA9llo"));
    mono_array_setref(arguments, 3, mono_value_box(domain, common.vector3, where));
    mono_array_setref(arguments, 4, mono_value_box(domain, common.quaternion, turn));
    mono_array_setref(arguments, 5, mono_value_box(domain, mono_get_boolean_class(), &flag));
    // False means unpinned: the handle keeps the array alive but does not promise a fixed address,
    // so Engine asks for the target instead of storing the pointer.
    host.arguments = mono_gchandle_new(reinterpret_cast<MonoObject*>(arguments), false);
    return host;
}

BenchHost& Host()
{
    // Built by whichever benchmark asks first, before its timed loop begins.
    static BenchHost host = StartHost();
    return host;
}

// Until the client holds count frames.
void DrainClient(BenchHost& host, int count)
{
    NetKitPacket packet;
    uint64_t end = NetKitGetTimeMS() + 10000;
    while (count > 0 && NetKitGetTimeMS() < end)
    {
        // The count is tested before Receive, so a frame beyond the requested number stays queued.
        // The wait spins without sleeping, as a sleep would add its own length to the measured
        // time.
        while (count > 0 && host.client->Receive(packet))
            --count;
    }
    if (count > 0)
        abort();
}

void Baseline(benchmark::State& state)
{
    BenchHost& host = Host();
    RemoteCallHeader header;
    header.viewID = NetworkViewID::Scene(1);
    header.mode = kCallAll;
    NetKitBitStream frame;
    // The header goes first, then the values in the order of the method's six parameters. Packing
    // stays outside the timed loop, which leaves send, invoke and drain in the result.
    WriteCallHeader(frame, header);
    RemoteCallValue values[6];
    values[0].kind = kCallArgumentInt, values[0].i = 7;
    values[1].kind = kCallArgumentFloat, values[1].f[0] = 2.5f;
    values[2].kind = kCallArgumentString, values[2].text = "h\xC3\xA9llo";
    values[3].kind = kCallArgumentVector3, values[3].f[0] = 1, values[3].f[1] = 2, values[3].f[2] = 3;
    values[4].kind = kCallArgumentQuaternion, values[4].f[3] = 1;
    values[5].kind = kCallArgumentBool, values[5].b = true;
    for (const RemoteCallValue& value : values)
        WriteCallValue(frame, value);
    int32_t number = 7;
    float amount = 2.5f, where[3] = { 1, 2, 3 }, turn[4] = { 0, 0, 0, 1 };
    MonoBoolean flag = 1;
    MonoString* text = ManagedStringFromStdString("h\xC3\xA9llo");
    // mono_runtime_invoke takes value types by address and reference types as the object pointer,
    // hence text without an ampersand.
    void* arguments[6] = { &number, &amount, text, where, turn, &flag };
    for (auto _ : state)
    {
        for (int i = 0; i < kCalls; ++i)
        {
            host.manager->GetKitPeer().SendRemoteCall("Six", frame, kNetKitHighPriority, kNetKitReliableOrdered, 0,
                host.clientAddress, false);
            // Given this slot, mono hands back a managed exception here instead of letting it
            // propagate into the loop.
            MonoObject* exception = nullptr;
            mono_runtime_invoke(host.six, host.probe->GetInstance(), arguments, &exception);
        }
        DrainClient(host, kCalls);
    }
}

void Engine(benchmark::State& state)
{
    BenchHost& host = Host();
    MonoArray* arguments = reinterpret_cast<MonoArray*>(mono_gchandle_get_target(host.arguments));
    for (auto _ : state)
    {
        for (int i = 0; i < kCalls; ++i)
            ViewCall(*host.view, "Six", kCallAll, arguments);
        DrainClient(host, kCalls);
    }
}
} // namespace

// One iteration is 1,000 calls, so the milliseconds shown read directly as microseconds per call:
// 4 ms per iteration is 4 microseconds a call.
BENCHMARK(Baseline)->Name("RemoteCall1000/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(Engine)->Name("RemoteCall1000/engine")->Unit(benchmark::kMillisecond);
