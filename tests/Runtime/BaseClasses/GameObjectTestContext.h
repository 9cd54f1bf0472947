#pragma once
// Game objects as the engine brings them up: every class registered, messages
// numbered and the handler built over the test receivers below, a
// NotificationManager in its slot and the built-in tags and layers.
// Installed once per test executable as a GoogleTest environment.
//
// Test receivers (standing in for the real classes' registrations), each
// recording into Received():
//   MeshRenderer (23):   "OnTransformChanged" with its mask
//   MeshFilter (33):     "OnDidAddComponent"
//   Collider (56):       "OnLayersChanged"
//   MonoBehaviour (114): every script message; the probe answers ScriptProbeAnswer()
// OnReceive(), when set, runs after each recording.
//
// RecordingComponent is a component of any class ID that records its
// component operations into Events().

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class Transform;

namespace GameObjectTestContext
{
struct Received
{
    std::string message;
    Object* receiver;
    MessagePayload payload;
};
std::vector<Received>& Deliveries();
std::function<void(const Received&)>& OnReceive();
bool& ScriptProbeAnswer();

// Event lines such as "a.PostLoad(8)", "a.Deactivate(3)", "a.WillDestroy",
// "a.MaskChanged(8)", "a.Destroyed".
std::vector<std::string>& Events();

// An active game object with a Transform, made by CreateGameObject.
Orrex::GameObject& NewGameObject(const char* name);
Transform& TransformOf(Orrex::GameObject& gameObject);
// A new game object whose transform is parented (world values kept) under parent.
Orrex::GameObject& NewChild(const char* name, Orrex::GameObject& parent);
// AddComponent with no script; a refusal fails the test.
Orrex::Component& Add(Orrex::GameObject& gameObject, int classID);
// The stored class IDs of the component array, in order.
std::vector<int> ComponentClassIDs(const Orrex::GameObject& gameObject);

// Destroys every game object still alive and clears the records, so that
// each test starts from an empty world.
void ResetWorld();
} // namespace GameObjectTestContext

// Each test starts and ends with an empty world.
class WorldTest : public testing::Test
{
protected:
    void SetUp() override { GameObjectTestContext::ResetWorld(); }
    void TearDown() override { GameObjectTestContext::ResetWorld(); }
};

class RecordingComponent : public Orrex::Component
{
public:
    // label names the component in event lines.
    static RecordingComponent& AddTo(Orrex::GameObject& gameObject, int classID, const std::string& label);

    RecordingComponent(int classID, const std::string& label);
    int GetClassID() const override { return m_ClassID; }

    void PostLoad(int mode) override;
    void Deactivate(int mode) override;
    void WillDestroyComponent() override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    uint32_t GetSupportedMessages() override { return supportedMessages; }

    uint32_t supportedMessages = 0;
    // Run inside PostLoad, after the event line.
    std::function<void(RecordingComponent&, int)> onPostLoad;
    std::function<void(RecordingComponent&, int)> onDeactivate;

protected:
    ~RecordingComponent() override;

private:
    int m_ClassID;
    std::string m_Label;
};
