#pragma once
// The network view tests' world: a network manager on 127.0.0.1 with a
// clock the test moves, views made on new game objects, raw clients joined,
// and one send round at a time with what each client received.

#include "RawPeer.h"

#include "GameObjectTestContext.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Network/NetworkBitStream.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessageIDs.h"
#include "Runtime/Network/NetworkView.h"

#include <gtest/gtest.h>

#include <vector>

// The manager's real-time clock in these tests: rounds move it on.
inline double& ViewTestNow()
{
    static double now = 0.0;
    return now;
}
inline double ViewTestClock()
{
    return ViewTestNow();
}

struct TransformState
{
    float values[10];
};

// A state message as an owner writes it: timestamp, identifier, view ID,
// then the floats (delta compressed against nothing in mode 1, as an
// initial state is).
inline NetKitBitStream StateMessage(uint8_t identifier, const NetworkViewID& id, const std::vector<float>& values,
    bool delta = true)
{
    NetKitBitStream message;
    message.WriteUInt8(kNetKitTimestamp);
    message.WriteTime(1234);
    message.WriteUInt8(identifier);
    id.Write(message);
    std::vector<uint8_t> newState;
    NetworkBitStream stream = delta ? NetworkBitStream(message, newState, nullptr, 0, false) : NetworkBitStream(message, false);
    std::vector<float> copy = values;
    for (float& value : copy)
        stream.SerializeFloat(value, 0.00001f);
    return message;
}

inline NetKitBitStream StateMessage(uint8_t identifier, const NetworkViewID& id, const TransformState& state, bool delta = true)
{
    return StateMessage(identifier, id, std::vector<float>(state.values, state.values + 10), delta);
}

inline TransformState Pose(float x, float y, float z)
{
    return TransformState { { x, y, z, 0, 0, 0, 1, 1, 1, 1 } };
}

// A network manager in its slot over the world of Base (a WorldTest).
template<class Base>
class NetworkViewFixture : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        // Before the first round no send is due, so joining sends nothing.
        ViewTestNow() = -100.0;
        m_Manager = static_cast<NetworkManager*>(
            Object::CreateByClassID(ClassID::NetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
        m_Manager->Reset();
        m_Manager->SetKitSettings(LoopbackKitSettings(500));
        m_Manager->SetRealtimeSource(ViewTestClock);
        SetManagerInTable(kNetworkManagerIndex, m_Manager);
    }

    void TearDown() override
    {
        GameObjectTestContext::ResetWorld();
        SetManagerInTable(kNetworkManagerIndex, nullptr);
        Object::DestroyLocked(m_Manager);
        Base::TearDown();
    }

    NetworkView& NewView(const char* name, int mode = kStateSyncReliableDelta)
    {
        Orrex::GameObject& gameObject = GameObjectTestContext::NewGameObject(name);
        NetworkView* view = static_cast<NetworkView*>(ProduceComponent(gameObject, ClassID::NetworkView, nullptr, nullptr));
        view->SetStateSynchronization(mode);
        // The lists follow the mode at the next enabling.
        view->SetEnabled(false);
        view->SetEnabled(true);
        return *view;
    }

    uint16_t StartServer()
    {
        EXPECT_EQ(m_Manager->InitializeServer(8, 0, false), kConnectionSucceeded);
        return m_Manager->GetKitPeer().GetInternalAddress().port;
    }

    void Join(RawPeer& client, uint16_t port)
    {
        ASSERT_TRUE(client.ConnectTo(port));
        ASSERT_TRUE(client.Send(MessageWords(kInitializationRequest, { 1 })));
        ASSERT_TRUE(client.WaitFor(kClientInitialization, nullptr, 3000, [this] { m_Manager->NetworkUpdate(); }));
    }

    // One send round a second later; then what each client received (the
    // identifiers, and with packets the packets). A loaded machine may hold a
    // loopback packet back for a while, so the round waits (up to 10 s) until
    // each client has at least its `expected` count, then 150 ms more for any
    // surplus the check should see.
    std::vector<std::vector<uint8_t>> Round(std::vector<RawPeer*> clients,
        std::vector<std::vector<NetKitPacket>>* packets = nullptr,
        std::vector<size_t> expected = {})
    {
        if (packets)
            packets->assign(clients.size(), std::vector<NetKitPacket>());
        expected.resize(clients.size(), 0);
        ViewTestNow() = (ViewTestNow() < 0 ? 0 : ViewTestNow()) + 1.0;
        m_Manager->NetworkUpdate();
        std::vector<std::vector<uint8_t>> received(clients.size());
        uint64_t start = NetKitGetTimeMS();
        uint64_t end = start + 150;
        bool waiting = true;
        while (NetKitGetTimeMS() < end)
        {
            for (size_t i = 0; i < clients.size(); ++i)
            {
                NetKitPacket packet;
                while (clients[i]->Kit().Receive(packet))
                {
                    received[i].push_back(uint8_t(NetworkManager::GetPacketIdentifier(packet.data)));
                    if (packets)
                        (*packets)[i].push_back(packet);
                }
            }
            if (waiting)
            {
                bool all = true;
                for (size_t i = 0; i < clients.size(); ++i)
                    all = all && received[i].size() >= expected[i];
                uint64_t now = NetKitGetTimeMS();
                if (all)
                {
                    waiting = false;
                    end = now + 150;
                }
                else if (now - start < 10000)
                    end = now + 150;
            }
            usleep(1000);
        }
        return received;
    }

    // A round whose identifiers must equal `expected`: it waits for that many
    // packets per client. Use it through EXPECT_ROUND, which names the caller's line.
    void ExpectRound(const char* file, int line, std::vector<RawPeer*> clients,
        const std::vector<std::vector<uint8_t>>& expected)
    {
        ::testing::ScopedTrace trace(file, line, "round");
        std::vector<size_t> counts;
        for (const std::vector<uint8_t>& ids : expected)
            counts.push_back(ids.size());
        EXPECT_EQ(Round(clients, nullptr, counts), expected);
    }

    NetworkManager* m_Manager = nullptr;
};

#define EXPECT_ROUND(...) ExpectRound(__FILE__, __LINE__, __VA_ARGS__)

