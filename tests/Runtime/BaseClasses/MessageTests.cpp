/*
 * Checks how messages are numbered, which classes are found to handle them, and which callback a
 * sent message ends up in. The handler tables are built once, before the tests run, from the
 * callbacks that the test context registers; the tests then query the handler or send messages to
 * objects they create. Recorded callbacks append to one process-wide delivery list, so a test
 * clears that list after creating its objects and before sending. The script probe's answer is
 * shared in the same way and has to be left at true.
 */
#include "ObjectModelTestContext.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using ObjectModelTestContext::Create;
using ObjectModelTestContext::Deliveries;

// One row of the numbering table: an identifier object, the name it must carry and the number it
// must have been given.
struct ExpectedID
{
    // Held by address because this table is set up before start-up assigns the numbers; a copy
    // would keep the value from before the numbering.
    const MessageIdentifier* message;
    const char* name;
    int id;
};

// Sorted by byte value, with each ID equal to the row's position. Upper-case F sorts before O and
// O before S, and a name sorts before its own extensions: OnDidModifyMesh is 12,
// OnDidModifyMeshBounds 13. A new message takes its place in this order and moves every later ID
// up by one, so the rows after it have to be renumbered.
const ExpectedID kExpectedIDs[] = {
    {&kForceRecreateCollider, "ForceRecreateCollider", 0},
    {&kOnApplicationFocus, "OnApplicationFocus", 1},
    {&kOnApplicationPause, "OnApplicationPause", 2},
    {&kOnApplicationQuit, "OnApplicationQuit", 3},
    {&kOnBecameInvisible, "OnBecameInvisible", 4},
    {&kOnBecameVisible, "OnBecameVisible", 5},
    {&kOnCollisionEnter, "OnCollisionEnter", 6},
    {&kOnCollisionExit, "OnCollisionExit", 7},
    {&kOnCollisionStay, "OnCollisionStay", 8},
    {&kOnConnectedToServer, "OnConnectedToServer", 9},
    {&kOnControllerColliderHit, "OnControllerColliderHit", 10},
    {&kOnDidAddComponent, "OnDidAddComponent", 11},
    {&kOnDidModifyMesh, "OnDidModifyMesh", 12},
    {&kOnDidModifyMeshBounds, "OnDidModifyMeshBounds", 13},
    {&kOnDidModifyMeshDelete, "OnDidModifyMeshDelete", 14},
    {&kOnDidModifyMeshValidity, "OnDidModifyMeshValidity", 15},
    {&kOnDisconnectedFromMasterServer, "OnDisconnectedFromMasterServer", 16},
    {&kOnDisconnectedFromServer, "OnDisconnectedFromServer", 17},
    {&kOnFailedToConnect, "OnFailedToConnect", 18},
    {&kOnFailedToConnectToMasterServer, "OnFailedToConnectToMasterServer", 19},
    {&kOnJointBreak, "OnJointBreak", 20},
    {&kOnLayersChanged, "OnLayersChanged", 21},
    {&kOnLevelWasLoaded, "OnLevelWasLoaded", 22},
    {&kOnMasterServerEvent, "OnMasterServerEvent", 23},
    {&kOnParticleCollision, "OnParticleCollision", 24},
    {&kOnPlayerConnected, "OnPlayerConnected", 25},
    {&kOnPlayerDisconnected, "OnPlayerDisconnected", 26},
    {&kOnPostRender, "OnPostRender", 27},
    {&kOnPreCull, "OnPreCull", 28},
    {&kOnPreRender, "OnPreRender", 29},
    {&kOnServerInitialized, "OnServerInitialized", 30},
    {&kOnTerrainChanged, "OnTerrainChanged", 31},
    {&kOnTransformChanged, "OnTransformChanged", 32},
    {&kOnTriggerEnter, "OnTriggerEnter", 33},
    {&kOnTriggerExit, "OnTriggerExit", 34},
    {&kOnTriggerStay, "OnTriggerStay", 35},
    {&kOnWillRenderObject, "OnWillRenderObject", 36},
    {&kSetLightmapIndex, "SetLightmapIndex", 37},
    {&kShiftLightmapIndex, "ShiftLightmapIndex", 38},
};

TEST(MessageIDs, NumberedInByteWiseNameOrder)
{
    const MessageHandler& handler = GetMessageHandler();
    // Stops the test on a mismatch, since the loop below looks up messages by the IDs in the
    // table.
    ASSERT_EQ(39, handler.GetMessageCount());
    for (const ExpectedID& e : kExpectedIDs)
    {
        SCOPED_TRACE(e.name);
        // The four checks tie the global identifier, the table and both lookup directions
        // together: ID to name and name to ID must agree for the same row.
        EXPECT_STREQ(e.name, e.message->messageName);
        EXPECT_EQ(e.id, e.message->messageID);
        EXPECT_STREQ(e.name, handler.GetMessageIdentifier(e.id).messageName);
        EXPECT_EQ(e.id, handler.MessageNameToID(e.name));
    }
    // An unknown name gives -1, and so does this one although it is declared as a message, because
    // the handler leaves notifications out.
    EXPECT_EQ(-1, handler.MessageNameToID("OnDestroyedComponent"));
    // One more than the 39 numbered messages: OnDestroyedComponent is registered but takes no ID
    // from the handler.
    EXPECT_EQ(40u, MessageIdentifier::GetRegisteredMessages().size());
    // Numbered by the notification manager, not here.
    EXPECT_EQ(0, kOnDestroyedComponent.messageID);
}

TEST(MessageSupport, CallbacksAreInheritedFromTheNearestRegisteringAncestor)
{
    const MessageHandler& handler = GetMessageHandler();
    vector_labeled<int> colliders;
    Object::FindAllDerivedClasses(ClassID::Collider, colliders, false);
    for (int collider : colliders)
    {
        SCOPED_TRACE(collider);
        // Registered on Collider alone in the test callbacks, so the subclasses can answer true
        // only by inheriting it.
        EXPECT_TRUE(handler.HasMessageCallback(collider, kOnLayersChanged.messageID));
        EXPECT_TRUE(handler.HasMessageCallback(collider, kForceRecreateCollider.messageID));
        // A callback registered on one subclass must not leak to its siblings or up to Collider:
        // true for MeshCollider, false for BoxCollider.
        EXPECT_EQ(collider == ClassID::MeshCollider, handler.HasMessageCallback(collider, kOnDidModifyMeshDelete.messageID));
    }
    // Inheritance runs downwards only, so a callback on Collider must not appear on Component
    // above it or on unrelated classes.
    for (int other : {ClassID::Rigidbody, ClassID::Transform, ClassID::Component, ClassID::GameObject})
        EXPECT_FALSE(handler.HasMessageCallback(other, kOnLayersChanged.messageID)) << other;
    EXPECT_TRUE(handler.HasMessageCallback(ClassID::MeshRenderer, kOnTransformChanged.messageID));
    // The renderer base registers it; its other subclasses inherit that.
    EXPECT_TRUE(handler.HasMessageCallback(ClassID::SkinnedMeshRenderer, kOnTransformChanged.messageID));
    // The body hears transform changes itself.
    EXPECT_TRUE(handler.HasMessageCallback(ClassID::Rigidbody, kOnTransformChanged.messageID));
    // Out-of-range arguments must answer false instead of reading past the tables: a class ID of
    // 1000, and message 39 where the last valid one is 38.
    EXPECT_FALSE(handler.HasMessageCallback(1000, kOnLayersChanged.messageID));
    EXPECT_FALSE(handler.HasMessageCallback(ClassID::Collider, 39));
}

TEST(MessageSupport, ScriptBehavioursReceiveExactlyTheScriptMessages)
{
    const MessageHandler& handler = GetMessageHandler();
    for (int id = 0; id < handler.GetMessageCount(); ++id)
    {
        const MessageIdentifier& message = handler.GetMessageIdentifier(id);
        SCOPED_TRACE(message.messageName);
        // The script class registers one generic handler instead of separate callbacks, so the
        // option bit alone decides. Comparing for equality tests both directions: messages with
        // the bit are handled and those without it are not.
        const bool scriptMessage = (message.options & MessageIdentifier::kSendToScripts) != 0;
        EXPECT_EQ(scriptMessage, handler.HasMessageCallback(ClassID::MonoBehaviour, id));
    }
}

TEST(MessageSupport, CallbackDeclaredWithAnotherParameterTypeIsLoggedAndNotDelivered)
{
    // Camera registers this message with a float parameter while the message carries an int, so
    // the callback is dropped from the table.
    EXPECT_FALSE(GetMessageHandler().HasMessageCallback(ClassID::Camera, kOnTransformChanged.messageID));
    const std::vector<std::string>& messages = ObjectModelTestContext::BuildMessages();
    // These lines were captured during start-up, not by this test. Exactly one means that no other
    // registration had a mismatched parameter. In the text, the callback's type comes first and
    // the message's own type second.
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("The message: OnTransformChanged in the class with classID: 20 uses a parameter type that is different "
              "from the message's parameter type: 100002 != 100000.",
              messages[0]);
}

TEST(SendMessageToObject, ReachesOnlyClassesThatHandleTheMessage)
{
    Object* transform = Create(ClassID::Transform);
    Object* renderer = Create(ClassID::MeshRenderer);
    Object* script = Create(ClassID::MonoBehaviour);
    Object* camera = Create(ClassID::Camera);

    // Cleared after the creations, so that only the sends below are counted.
    Deliveries().clear();
    // Three of the four must stay silent: the transform has no callback, the message is not sent
    // to scripts, and the camera's callback was rejected for its parameter type.
    for (Object* receiver : {transform, renderer, script, camera})
        SendMessageToObject(receiver, kOnTransformChanged, MessagePayload::Int(7));
    ASSERT_EQ(1u, Deliveries().size());
    EXPECT_EQ("MeshRenderer", Deliveries()[0].handler);
    EXPECT_EQ(renderer, Deliveries()[0].receiver);
    EXPECT_EQ(kOnTransformChanged.messageID, Deliveries()[0].messageID);
    EXPECT_EQ(7, Deliveries()[0].payload.GetInt());

    Deliveries().clear();
    // The transform only serves as a recognisable address here: the pointer has to arrive
    // unchanged, whatever it points at.
    SendMessageToObject(script, kOnCollisionEnter, MessagePayload::Pointer(kMessageParameterCollision, transform));
    SendMessageToObject(script, kOnApplicationPause, MessagePayload::Bool(true));
    ASSERT_EQ(2u, Deliveries().size());
    EXPECT_EQ("MonoBehaviour", Deliveries()[0].handler);
    EXPECT_EQ(kOnCollisionEnter.messageID, Deliveries()[0].messageID);
    EXPECT_EQ(transform, Deliveries()[0].payload.GetPointer<Object>());
    EXPECT_TRUE(Deliveries()[1].payload.GetBool());

    for (Object* o : {transform, renderer, script, camera})
        Object::Destroy(o);
}

TEST(SendMessageToObject, NearestAncestorsCallbackWins)
{
    Object* box = Create(ClassID::BoxCollider);
    Object* sphere = Create(ClassID::SphereCollider);
    Deliveries().clear();
    // The nearest registration is searched per message, not per class. BoxCollider has its own
    // callback for this message, while SphereCollider has none and falls back to Collider's.
    SendMessageToObject(box, kForceRecreateCollider, MessagePayload::None());
    SendMessageToObject(sphere, kForceRecreateCollider, MessagePayload::None());
    // Having one callback of its own does not cut BoxCollider off from the others that Collider
    // registers.
    SendMessageToObject(box, kOnLayersChanged, MessagePayload::None());
    ASSERT_EQ(3u, Deliveries().size());
    EXPECT_EQ("BoxCollider", Deliveries()[0].handler);
    EXPECT_EQ("Collider", Deliveries()[1].handler);
    EXPECT_EQ("Collider", Deliveries()[2].handler);
    Object::Destroy(box);
    Object::Destroy(sphere);
}

TEST(MessageHandler, WillHandleAsksScriptBehavioursProbe)
{
    Object* script = Create(ClassID::MonoBehaviour);
    Object* renderer = Create(ClassID::MeshRenderer);
    const MessageHandler& handler = GetMessageHandler();

    // The handler exists for every script message, so the answer for a particular script object
    // comes from the probe: the same question gives false and then true as the probe's answer
    // changes.
    ObjectModelTestContext::ScriptProbeAnswer() = false;
    EXPECT_FALSE(handler.WillHandleMessage(ClassID::MonoBehaviour, script, kOnCollisionStay.messageID));
    // Also restores the initial answer, which later tests in this process share.
    ObjectModelTestContext::ScriptProbeAnswer() = true;
    EXPECT_TRUE(handler.WillHandleMessage(ClassID::MonoBehaviour, script, kOnCollisionStay.messageID));
    // Not a script message: the generic handler does not apply.
    EXPECT_FALSE(handler.WillHandleMessage(ClassID::MonoBehaviour, script, kOnDidAddComponent.messageID));
    EXPECT_TRUE(handler.WillHandleMessage(ClassID::MeshRenderer, renderer, kOnTransformChanged.messageID));
    // The class ID passed in selects the callback, not the object's real class: the same renderer
    // that was accepted above is refused when asked about as a Transform.
    EXPECT_FALSE(handler.WillHandleMessage(ClassID::Transform, renderer, kOnTransformChanged.messageID));
    Object::Destroy(script);
    Object::Destroy(renderer);
}

} // namespace
