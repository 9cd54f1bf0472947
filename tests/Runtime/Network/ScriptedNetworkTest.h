#pragma once
// The network tests that run scripts: this process's network manager (the
// engine with scripts, ScriptTestContext.h) against raw kit peers on
// 127.0.0.1 that forge and read call frames. Every wait is bounded.

#include "RawPeer.h"
#include "ScriptTestContext.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessageIDs.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/RemoteCallArguments.h"
#include "Runtime/Network/RemoteCallScripts.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ScriptTestContext;

inline double TestClock()
{
    return -100.0;
}

// A call frame a raw peer received: its name and parameters.
struct ReceivedCall
{
    std::string name;
    NetKitBitStream parameters;
};

inline bool ParseCall(const NetKitPacket& packet, ReceivedCall& call)
{
    NetKitBitStream frame(packet.data.data(), packet.data.size());
    uint8_t id = 0;
    uint64_t time = 0;
    uint32_t bits = 0;
    if (!frame.ReadUInt8(id) || id != kNetKitTimestamp || !frame.ReadTime(time) || !frame.ReadUInt8(id)
        || id != kNetKitRemoteCall || !frame.ReadString(call.name) || !frame.ReadUInt32(bits))
        return false;
    call.parameters = NetKitBitStream();
    for (uint32_t i = 0; i < bits; ++i)
    {
        bool bit = false;
        frame.ReadBit(bit);
        call.parameters.WriteBit(bit);
    }
    return true;
}

inline NetKitBitStream CallHeader(const NetworkViewID& id, int mode, bool relay = false, int target = 0)
{
    RemoteCallHeader header;
    header.viewID = id;
    header.mode = mode;
    header.relay = relay;
    header.target = target;
    NetKitBitStream stream;
    WriteCallHeader(stream, header);
    return stream;
}

inline void WriteValue(NetKitBitStream& stream, RemoteCallArgumentKind kind, int i = 0, const std::string& text = "")
{
    RemoteCallValue value;
    value.kind = kind;
    value.i = i;
    value.f[0] = float(i);
    value.text = text;
    WriteCallValue(stream, value);
}

inline MonoObject* Box(MonoClass* klass, const void* value)
{
    return mono_value_box(mono_domain_get(), klass, const_cast<void*>(value));
}
inline MonoObject* BoxInt(int32_t value)
{
    return Box(mono_get_int32_class(), &value);
}
inline MonoObject* Text(const std::string& text)
{
    return reinterpret_cast<MonoObject*>(ManagedStringFromStdString(text));
}
inline MonoArray* Arguments(std::initializer_list<MonoObject*> values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_object_class(), values.size());
    size_t i = 0;
    for (MonoObject* value : values)
        mono_array_setref(array, i++, value);
    return array;
}

inline const CommonScriptingClasses& Common()
{
    return GetMonoManager().GetCommonClasses();
}

// A client's 130: remove the buffered calls of player, every view and group.
inline NetKitBitStream RemoveCallsMessage(uint32_t player)
{
    NetKitBitStream remove;
    remove.WriteUInt8(kRemoveBufferedCalls);
    remove.WriteUInt32(player);
    NetworkViewID::Unassigned().Write(remove);
    remove.WriteUInt32(~0u);
    return remove;
}

// The NetProbe prefab's asset GUID.
inline PrefabAssetGUID NetProbeGuid()
{
    PrefabAssetGUID guid;
    guid.data[0] = 1;
    guid.data[3] = 0xABCD;
    return guid;
}

// An instantiate message's fields, as a peer forges or reads them.
struct Message
{
    int32_t group = 0;
    PrefabAssetGUID guid;
    uint8_t component = 255;
    float pose[7] = { 1, 2, 3, 0, 0, 0, 1 };
    int32_t count = -1; // -1: the IDs' count
    std::vector<NetworkViewID> ids;
};

inline NetKitBitStream Write(const Message& message)
{
    NetKitBitStream stream;
    stream.WriteUInt32(uint32_t(message.group));
    for (uint32_t word : message.guid.data)
        stream.WriteUInt32(word);
    stream.WriteUInt8(message.component);
    for (float value : message.pose)
        stream.WriteFloat(value);
    stream.WriteUInt32(uint32_t(message.count >= 0 ? message.count : int32_t(message.ids.size())));
    for (const NetworkViewID& id : message.ids)
        id.Write(stream);
    return stream;
}

inline bool Read(NetKitBitStream stream, Message& message)
{
    uint32_t word = 0;
    stream.SetReadOffset(0);
    if (!stream.ReadUInt32(word))
        return false;
    message.group = int32_t(word);
    for (uint32_t& each : message.guid.data)
        stream.ReadUInt32(each);
    stream.ReadUInt8(message.component);
    for (float& value : message.pose)
        stream.ReadFloat(value);
    if (!stream.ReadUInt32(word))
        return false;
    message.count = int32_t(word);
    message.ids.resize(word);
    for (NetworkViewID& id : message.ids)
        if (!id.Read(stream))
            return false;
    return true;
}

class ScriptedNetworkTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // Before the manager, as at load: the script's names wait for it.
        ScriptFor("NetProbe");
        ScriptFor("NetProbeTwin");
        m_Manager = static_cast<NetworkManager*>(
            Object::CreateByClassID(ClassID::NetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
        m_Manager->Reset();
        m_Manager->SetKitSettings(LoopbackKitSettings(500));
        m_Manager->SetRealtimeSource(TestClock);
        m_Manager->SetDebugLevel(1);
        SetManagerInTable(kNetworkManagerIndex, m_Manager);

        Entries().clear();
    }

    // A network view on the game object, enabled again so that it joins the
    // manager's lists.
    static NetworkView& AddView(Orrex::GameObject& gameObject)
    {
        NetworkView* view = static_cast<NetworkView*>(ProduceComponent(gameObject, ClassID::NetworkView, nullptr, nullptr));
        view->SetStateSynchronization(kStateSyncOff);
        view->SetEnabled(false);
        view->SetEnabled(true);
        return *view;
    }

    void TearDown() override
    {
        m_Manager->Disconnect(0, true);
        // The scene's network views leave the manager as they are destroyed,
        // so it stays in its slot until they are gone, as in the engine's
        // clean-up; before, the manager's destructor reached freed views.
        ScriptTest::TearDown();
        SetManagerInTable(kNetworkManagerIndex, nullptr);
        Object::DestroyLocked(m_Manager);
    }

    uint16_t StartServer()
    {
        EXPECT_EQ(m_Manager->InitializeServer(8, 0, false), kConnectionSucceeded);
        return m_Manager->GetKitPeer().GetInternalAddress().port;
    }

    void Update() { m_Manager->NetworkUpdate(); }

    // Joins and returns the calls that came with the initialisation.
    std::vector<ReceivedCall> Join(RawPeer& client, uint16_t port)
    {
        EXPECT_TRUE(client.ConnectTo(port));
        EXPECT_TRUE(client.Send(MessageWords(kInitializationRequest, { 1 })));
        EXPECT_TRUE(client.WaitFor(kClientInitialization, nullptr, 3000, [this] { Update(); }));
        return Drain({ &client })[0];
    }

    // What each peer received within 150 ms of frames, and at least as many
    // passes of a frame and a read as milliseconds: on a loaded machine this
    // thread can be held off past the window, and a relayed packet needs
    // passes on both sides, not time.
    std::vector<std::vector<ReceivedCall>> Drain(std::vector<RawPeer*> peers, uint32_t ms = 150)
    {
        std::vector<std::vector<ReceivedCall>> calls(peers.size());
        uint64_t end = NetKitGetTimeMS() + ms;
        for (uint32_t pass = 0; pass < ms || NetKitGetTimeMS() < end; ++pass)
        {
            Update();
            for (size_t i = 0; i < peers.size(); ++i)
            {
                NetKitPacket packet;
                while (peers[i]->Kit().Receive(packet))
                {
                    ReceivedCall call;
                    if (ParseCall(packet, call))
                        calls[i].push_back(call);
                }
            }
            usleep(1000);
        }
        return calls;
    }

    size_t TraceCount(const std::string& entry) const
    {
        return size_t(std::count(Entries().begin(), Entries().end(), entry));
    }

    // The NetProbe prefab: an inactive asset (its views never join the
    // manager) with a view on its root, the NetProbe script, and a child
    // "Lamp" with a second view; registered under GUID (1, 0, 0, 0xABCD).
    Orrex::GameObject& MakeNetProbePrefab(int rootSynchronization = kStateSyncOff)
    {
        Orrex::GameObject& prefab = NewGameObject("NetProbe", false);
        AddView(prefab).SetStateSynchronization(rootSynchronization);
        AddScript(prefab, "NetProbe");
        Orrex::GameObject& child = NewGameObject("Lamp", false);
        child.GetTransformComponent()->SetParent(prefab.GetTransformComponent());
        AddView(child);
        NetworkManager::AssetToPrefab map = m_Manager->GetAssetToPrefab();
        map[NetProbeGuid()] = PPtr<Orrex::GameObject>(&prefab);
        m_Manager->SetAssetToPrefab(map);
        return prefab;
    }

    NetworkManager* m_Manager = nullptr;
};
