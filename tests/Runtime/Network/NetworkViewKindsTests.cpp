// The observed kinds a view carries besides its Transform: a rigid body's
// pose and velocities, and an animation's states. A server round writes
// them; a view on another object applies what arrived, or nothing at all.
#include "NetworkViewFixture.h"

#include "../Dynamics/PhysicsTestContext.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"

#include <limits>

namespace
{
// Runs over the physics world because the observed components include a Rigidbody and a
// BoxCollider. The sending tests pair a view "Sent", whose state goes out in a real round, with a
// view "Mirror", which is handed the captured state directly through ReceiveState.
class NetworkViewKindsTest : public NetworkViewFixture<PhysicsTest>
{
protected:
    // A view on a new game object observing its new T, with a scene ID.
    template<class T>
    NetworkView& ViewObserving(const char* name, T*& component)
    {
        NetworkView& view = NewView(name);
        component = &AddTo<T>(*view.GetGameObjectPtr());
        // Without this call the view would carry the object's Transform, which a new view observes
        // by itself.
        view.SetObserved(component);
        return view;
    }

    // A server with one raw client joined.
    void StartWithClient(RawPeer& client) { Join(client, StartServer()); }
};

// Stands for a bad value in a forged message; as NaN compares unequal even to itself, the tests
// check that the old values are still there.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The 128 a client received, read up to its state.
struct InitialState
{
    // Declared before the stream built from it, so the bytes are destroyed after the stream.
    std::vector<uint8_t> bytes;
    NetKitBitStream stream;
    NetworkViewID id;
};

// Takes the first initial state and leaves the stream at the first bit after its view ID. It
// returns false when the packets hold none or the ID cannot be read, so the caller must check the
// result before using the stream.
bool FindInitialState(const std::vector<NetKitPacket>& packets, InitialState& state)
{
    for (const NetKitPacket& packet : packets)
    {
        if (NetworkManager::GetPacketIdentifier(packet.data) != kStateInitial)
            continue;
        state.bytes = packet.data;
        state.stream = NetKitBitStream(state.bytes.data(), state.bytes.size());
        // One byte of marker, eight of time and one of identifier make the 10 bytes in front of
        // the ID.
        state.stream.IgnoreBits(10 * 8); // marker, time, identifier
        return state.id.Read(state.stream);
    }
    return false;
}

// The floats of an initial state, as a receiver in mode 1 reads them.
std::vector<float> ReadFloats(NetKitBitStream stream, size_t count)
{
    // The stream comes by value, so the caller can still apply the same state afterwards. There is
    // no earlier state to compare against, hence nullptr and 0. A short message gives an empty
    // vector, which the caller's size check catches.
    std::vector<uint8_t> newState;
    NetworkBitStream reader(stream, newState, nullptr, 0, true);
    std::vector<float> values(count);
    for (float& value : values)
        reader.SerializeFloat(value, 0.0f);
    return reader.IsOk() ? values : std::vector<float>();
}

NetworkMessageInfo InfoFor(const NetworkViewID& id)
{
    NetworkMessageInfo info;
    info.viewID = id;
    return info;
}

// A forged message's stream after its view ID.
NetKitBitStream StateAfterID(const NetKitBitStream& message)
{
    // The ID is read rather than skipped by a fixed count, because it takes 16 or 32 bits
    // depending on its value.
    NetKitBitStream stream(message.GetData(), message.GetNumberOfBytesUsed());
    stream.IgnoreBits(10 * 8);
    NetworkViewID id;
    id.Read(stream);
    return stream;
}
}

TEST_F(NetworkViewKindsTest, ARigidbodyCarriesItsPoseAndVelocitiesAndTakesOnlyWholeFiniteStates)
{
    Rigidbody *sourceBody = nullptr, *targetBody = nullptr;
    NetworkView& sent = ViewObserving("Sent", sourceBody);
    NetworkView& mirror = ViewObserving("Mirror", targetBody);
    Rigidbody& source = *sourceBody;
    Rigidbody& target = *targetBody;
    RawPeer client;
    StartWithClient(client);
    sent.SetViewID(NetworkViewID::Scene(1));
    mirror.SetViewID(NetworkViewID::Scene(2));

    source.SetPosition(Vector3f(1, 2, 3));
    // A unit quaternion, as 0.36 + 0.64 = 1, so a body that normalises its rotation does not
    // change it noticeably.
    Quaternionf turn(0, 0.6f, 0, 0.8f);
    source.SetRotation(turn);
    source.SetVelocity(Vector3f(4, 5, 6));
    source.SetAngularVelocity(Vector3f(0.5f, 0, -0.25f));
    std::vector<std::vector<NetKitPacket>> packets;
    Round({ &client }, &packets, { 1 });
    InitialState state;
    ASSERT_TRUE(FindInitialState(packets[0], state));
    // Both views take part in the round, so this makes sure the state found is the one from
    // "Sent".
    EXPECT_EQ(state.id, NetworkViewID::Scene(1));
    // Thirteen floats: position at 0 to 2, rotation at 3 to 6, velocity at 7 to 9 and angular
    // velocity at 10 to 12. Index 4 is thus the rotation's y and index 6 its w.
    std::vector<float> values = ReadFloats(state.stream, 13);
    ASSERT_EQ(values.size(), 13u);
    EXPECT_EQ(std::vector<float>(values.begin(), values.begin() + 3), (std::vector<float> { 1, 2, 3 }));
    // The rotation gets a tolerance because 0.6 and 0.8 have no exact float form; the other values
    // have one and are compared exactly.
    EXPECT_NEAR(values[4], 0.6f, 1e-6f);
    EXPECT_NEAR(values[6], 0.8f, 1e-6f);
    EXPECT_EQ(std::vector<float>(values.begin() + 7, values.end()), (std::vector<float> { 4, 5, 6, 0.5f, 0, -0.25f }));

    // What arrived, applied to another body.
    mirror.ReceiveState(state.stream, InfoFor(mirror.GetViewID()), kStateInitial);
    // The state was written under Scene(1) but lands on this body, since ReceiveState works on the
    // view it is called on.
    EXPECT_EQ(target.GetPosition(), Vector3f(1, 2, 3));
    EXPECT_NEAR(target.GetRotation().y, 0.6f, 1e-5f);
    EXPECT_EQ(target.GetVelocity(), Vector3f(4, 5, 6));
    EXPECT_EQ(target.GetAngularVelocity(), Vector3f(0.5f, 0, -0.25f));

    // A NaN anywhere, or a message cut short, changes nothing.
    std::vector<float> poisoned = { 9, 9, 9, 0, 0, 0, 1, 9, 9, 9, 9, 9, kNaN };
    // Only the last of the 13 floats is NaN, so a receiver that applied values while reading would
    // already have moved the body to 9, 9, 9.
    NetKitBitStream whole = StateMessage(kStateInitial, mirror.GetViewID(), poisoned);
    std::vector<float> fine = { 9, 9, 9, 0, 0, 0, 1, 9, 9, 9, 9, 9, 9 };
    NetKitBitStream cut = StateMessage(kStateInitial, mirror.GetViewID(), fine);
    // Three bytes are less than one float, so only the last value is incomplete and everything
    // before it still reads well.
    NetKitBitStream shortened(cut.GetData(), cut.GetNumberOfBytesUsed() - 3);
    for (const NetKitBitStream* message : { &whole, &shortened })
    {
        NetKitBitStream in = StateAfterID(*message);
        mirror.ReceiveState(in, InfoFor(mirror.GetViewID()), kStateInitial);
        // The first and the last field are checked, which shows that neither end of the state was
        // applied.
        EXPECT_EQ(target.GetPosition(), Vector3f(1, 2, 3));
        EXPECT_EQ(target.GetAngularVelocity(), Vector3f(0.5f, 0, -0.25f));
    }
    // The body, not its Transform, is what a view on both carries.
    NetKitBitStream in = StateAfterID(cut);
    // This is the full message that was shortened above. That it is accepted shows the refusals
    // came from the NaN and the missing bytes, not from the way the message was forged.
    mirror.ReceiveState(in, InfoFor(mirror.GetViewID()), kStateInitial);
    EXPECT_EQ(target.GetPosition(), Vector3f(9, 9, 9));
    EXPECT_EQ(target.GetAngularVelocity(), Vector3f(9, 9, 9));
}

TEST_F(NetworkViewKindsTest, AnAnimationCarriesEachStatesFlagWeightAndTime)
{
    // Both objects get the same clips in the same order, because a state travels as flag, weight
    // and time without a clip name and is matched by its index.
    auto withClips = [](Orrex::GameObject& gameObject) -> Animation& {
        Animation& animation = AddTo<Animation>(gameObject);
        for (const char* name : { "walk", "wave" })
        {
            AnimationClip* clip = static_cast<AnimationClip*>(
                Object::CreateByClassID(ClassID::AnimationClip, 0, kMemAnimation, kCreateObjectDefault));
            clip->SetName(name);
            animation.AddClip(clip, name);
        }
        return animation;
    };
    NetworkView& sent = NewView("Sent");
    Animation& source = withClips(*sent.GetGameObjectPtr());
    sent.SetObserved(&source);
    NetworkView& mirror = NewView("Mirror");
    Animation& target = withClips(*mirror.GetGameObjectPtr());
    mirror.SetObserved(&target);
    RawPeer client;
    StartWithClient(client);
    sent.SetViewID(NetworkViewID::Scene(1));
    mirror.SetViewID(NetworkViewID::Scene(2));

    // The states are made for the clips when the state is first written.
    source.CreateStatesForClips();
    ASSERT_EQ(source.GetStateCount(), 2);
    // Only the second state is changed, so swapped or skipped states would show up in the checks.
    // 0.75 and 1.5 are exact in a float and can be compared with EXPECT_EQ.
    source.GetStateAtIndex(1)->SetEnabled(true);
    source.GetStateAtIndex(1)->SetWeight(0.75f);
    source.GetStateAtIndex(1)->SetTime(1.5f);
    std::vector<std::vector<NetKitPacket>> packets;
    Round({ &client }, &packets, { 1 });
    InitialState state;
    ASSERT_TRUE(FindInitialState(packets[0], state));
    {
        std::vector<uint8_t> newState;
        // Read from a copy, because the mirror needs state.stream still at the start of the state
        // further down.
        NetKitBitStream copy = state.stream;
        NetworkBitStream reader(copy, newState, nullptr, 0, true);
        bool enabled[2];
        float weights[2], times[2];
        for (int i = 0; i < 2; ++i)
        {
            reader.SerializeBool(enabled[i]);
            reader.SerializeFloat(weights[i], 0.0f);
            reader.SerializeFloat(times[i], 0.0f);
        }
        // The arrays start uninitialised, so their values mean something only once all six reads
        // have succeeded.
        ASSERT_TRUE(reader.IsOk());
        EXPECT_FALSE(enabled[0]);
        EXPECT_TRUE(enabled[1]);
        EXPECT_EQ(weights[1], 0.75f);
        EXPECT_EQ(times[1], 1.5f);
    }

    mirror.ReceiveState(state.stream, InfoFor(mirror.GetViewID()), kStateInitial);
    // The test never creates the target's states itself, unlike the source's; they must exist by
    // the time a state has been received.
    ASSERT_EQ(target.GetStateCount(), 2);
    EXPECT_FALSE(target.GetStateAtIndex(0)->GetEnabled());
    EXPECT_TRUE(target.GetStateAtIndex(1)->GetEnabled());
    EXPECT_EQ(target.GetStateAtIndex(1)->GetWeight(), 0.75f);
    EXPECT_EQ(target.GetStateAtIndex(1)->GetTime(), 1.5);

    // A NaN time changes no state.
    NetKitBitStream poisoned;
    // The header is written by hand because StateMessage can add only floats, and each animation
    // state begins with a bool.
    poisoned.WriteUInt8(kNetKitTimestamp);
    poisoned.WriteTime(1);
    poisoned.WriteUInt8(kStateInitial);
    mirror.GetViewID().Write(poisoned);
    {
        std::vector<uint8_t> newState;
        NetworkBitStream writer(poisoned, newState, nullptr, 0, false);
        for (int i = 0; i < 2; ++i)
        {
            bool on = false;
            // The NaN is the very last value. The flag and the weight of 0.1 in front of it are
            // valid, so applying them before the time was checked would disable the state and
            // change its weight of 0.75.
            float weight = 0.1f, time = i == 1 ? kNaN : 0.0f;
            writer.SerializeBool(on);
            writer.SerializeFloat(weight, 0.0f);
            writer.SerializeFloat(time, 0.0f);
        }
    }
    NetKitBitStream in = StateAfterID(poisoned);
    mirror.ReceiveState(in, InfoFor(mirror.GetViewID()), kStateInitial);
    EXPECT_TRUE(target.GetStateAtIndex(1)->GetEnabled());
    EXPECT_EQ(target.GetStateAtIndex(1)->GetWeight(), 0.75f);
}

TEST_F(NetworkViewKindsTest, AnUnsupportedKindIsNamedAndSendsNothing)
{
    BoxCollider* box = nullptr;
    NetworkView& view = ViewObserving("Collider", box);
    RawPeer client;
    StartWithClient(client);
    view.SetViewID(NetworkViewID::Scene(1));
    LogCapture log;
    // With no expected count the round just collects for 150 ms, as there is no packet to wait
    // for.
    std::vector<std::vector<uint8_t>> received = Round({ &client });
    // The two spaces before the class name belong to the logged text, and the search needs them.
    EXPECT_EQ(log.CountContaining("Network View synchronization of  BoxCollider is not supported. Pack the state manually from a script."), 1u);
    EXPECT_EQ(std::count(received[0].begin(), received[0].end(), uint8_t(kStateInitial)), 0);

    // The message is whole and well formed, so it is the observed kind that gets it refused.
    // Receiving logs a text of its own, different from the one for sending.
    NetKitBitStream message = StateMessage(kStateInitial, view.GetViewID(), Pose(1, 2, 3));
    NetKitBitStream in = StateAfterID(message);
    view.ReceiveState(in, InfoFor(view.GetViewID()), kStateInitial);
    EXPECT_EQ(log.CountContaining("Received packet but the observed class is not supported as a synchronization type"), 1u);
}
