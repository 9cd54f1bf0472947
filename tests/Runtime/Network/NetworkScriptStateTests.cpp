// A network view observing a script: its "OnSerializeNetworkView" writes the
// state a server round sends and reads the state that arrives, through the
// engine's managed BitStream, which names the native stream only during the
// call.
#include "ScriptedNetworkTest.h"

#include "Runtime/Network/NetworkBitStream.h"
#include "Runtime/Network/ScriptBitStream.h"

namespace
{
double g_Now = -100.0;
double StateClock()
{
    return g_Now;
}

// The values a NetStateProbe writes, as a delta stream against nothing.
struct ProbeState
{
    bool on = true;
    int32_t count = 7;
    float amount = 0.5f;
    std::string label = "h\xc3\xa9llo";
    float where[3] = { 1, 2, 3 };
};

void Serialize(NetworkBitStream& stream, ProbeState& state)
{
    stream.SerializeBool(state.on);
    stream.SerializeInt(state.count);
    stream.SerializeFloat(state.amount, 0.001f);
    stream.SerializeString(state.label);
    for (float& value : state.where)
        stream.SerializeFloat(value, 0.001f);
}

class NetworkScriptStateTest : public ScriptedNetworkTest
{
protected:
    void SetUp() override
    {
        ScriptedNetworkTest::SetUp();
        ScriptFor("NetStateProbe");
        g_Now = -100.0;
        m_Manager->SetRealtimeSource(StateClock);
    }

    // A game object with the probe, and a mode-1 view observing it.
    NetworkView& ProbeView(const char* name, MonoBehaviour** script)
    {
        Orrex::GameObject& gameObject = NewGameObject(name);
        *script = &AddScript(gameObject, "NetStateProbe");
        NetworkView& view = AddView(gameObject);
        view.SetObserved(*script);
        view.SetStateSynchronization(kStateSyncReliableDelta);
        view.SetEnabled(false);
        view.SetEnabled(true);
        return view;
    }

    void Call(MonoBehaviour& script, const char* method)
    {
        MonoObject* exception = nullptr;
        mono_runtime_invoke(MethodOf(script, method), script.GetInstance(), nullptr, &exception);
        if (exception != nullptr)
            Entries().push_back("exception");
    }

    // One round a second later: the state packets the client received. It
    // waits for the `expected` ones (up to ten seconds: a loaded machine can
    // hold this thread off for longer than a fixed window), then 150 ms more
    // for any further packet, which the caller's count then shows.
    std::vector<NetKitPacket> Round(RawPeer& client, size_t expected)
    {
        g_Now = (g_Now < 0 ? 0 : g_Now) + 1.0;
        Update();
        std::vector<NetKitPacket> states;
        uint64_t deadline = NetKitGetTimeMS() + 10000;
        uint64_t end = NetKitGetTimeMS() + 150;
        for (;;)
        {
            NetKitPacket packet;
            while (client.Kit().Receive(packet))
            {
                int id = NetworkManager::GetPacketIdentifier(packet.data);
                if (id == kStateUpdate || id == kStateInitial)
                {
                    states.push_back(packet);
                    if (states.size() == expected)
                        end = NetKitGetTimeMS() + 150;
                }
            }
            uint64_t now = NetKitGetTimeMS();
            if (now >= deadline || (states.size() >= expected && now >= end))
                break;
            usleep(1000);
        }
        return states;
    }
};

NetKitBitStream AfterViewID(const std::vector<uint8_t>& data)
{
    NetKitBitStream stream(data.data(), data.size());
    stream.IgnoreBits(10 * 8);
    NetworkViewID id;
    id.Read(stream);
    return stream;
}
}

TEST_F(NetworkScriptStateTest, AScriptWritesTheStateARoundSendsAndOnlyChangesFollow)
{
    MonoBehaviour* script = nullptr;
    NetworkView& view = ProbeView("Probe", &script);
    uint16_t port = StartServer();
    RawPeer client;
    Join(client, port);
    view.SetViewID(NetworkViewID::Scene(1));
    Entries().clear();

    std::vector<NetKitPacket> first = Round(client, 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(NetworkManager::GetPacketIdentifier(first[0].data), kStateInitial);
    EXPECT_EQ(TraceCount("NetStateProbe wrote 1 7 0.5 h\xc3\xa9llo (1, 2, 3) from -1 view SceneID: 1 Level Prefix: 0"), 1u);
    NetKitBitStream in = AfterViewID(first[0].data);
    std::vector<uint8_t> state;
    NetworkBitStream reader(in, state, nullptr, 0, true);
    ProbeState read;
    read.on = false;
    read.count = 0;
    read.amount = 0;
    read.label.clear();
    Serialize(reader, read);
    ASSERT_TRUE(reader.IsOk());
    EXPECT_TRUE(read.on);
    EXPECT_EQ(read.count, 7);
    EXPECT_EQ(read.amount, 0.5f);
    EXPECT_EQ(read.label, "h\xc3\xa9llo");
    EXPECT_EQ(read.where[2], 3.0f);

    // Nothing changed: the script runs but no update is sent.
    EXPECT_TRUE(Round(client, 0).empty());
    Call(*script, "Bump");
    std::vector<NetKitPacket> changed = Round(client, 1);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(NetworkManager::GetPacketIdentifier(changed[0].data), kStateUpdate);

    // After its call the stream names nothing: using it raises.
    Entries().clear();
    Call(*script, "UseKeptStream");
    EXPECT_EQ(TraceCount("exception"), 1u);
}

TEST_F(NetworkScriptStateTest, AScriptReadsArrivingStateAndAnExceptionIsLoggedAndTheFrameGoesOn)
{
    MonoBehaviour* script = nullptr;
    NetworkView& view = ProbeView("Mirror", &script);
    view.SetViewID(NetworkViewID::Scene(2));
    Entries().clear();

    // The probe's flag goes in as 5 and comes back as the 1 read.
    ProbeState sent;
    sent.on = true;
    sent.count = 9;
    sent.amount = 1.5f;
    sent.label = "abc";
    sent.where[0] = 4;
    NetKitBitStream message;
    std::vector<uint8_t> state;
    NetworkBitStream writer(message, state, nullptr, 0, false);
    Serialize(writer, sent);
    NetworkMessageInfo info;
    info.timestamp = 2.0;
    info.sender = 3;
    info.viewID = view.GetViewID();
    NetKitBitStream in(message.GetData(), message.GetNumberOfBytesUsed());
    view.ReceiveState(in, info, kStateInitial);
    EXPECT_EQ(TraceCount("NetStateProbe read 1 9 1.5 abc (4, 2, 3) from 3 view SceneID: 2 Level Prefix: 0"), 1u);

    LogCapture log;
    Call(*script, "Fail");
    NetKitBitStream again(message.GetData(), message.GetNumberOfBytesUsed());
    view.ReceiveState(again, info, kStateInitial);
    EXPECT_EQ(log.CountContaining("state probe failure"), 1u);
    // The next exchange still runs.
    NetKitBitStream third(message.GetData(), message.GetNumberOfBytesUsed());
    view.ReceiveState(third, info, kStateInitial);
    EXPECT_EQ(log.CountContaining("state probe failure"), 2u);
    EXPECT_EQ(TraceCount("NetStateProbe read 1 9 1.5 abc (4, 2, 3) from 3 view SceneID: 2 Level Prefix: 0"), 3u);
}
