/*
 * Starts the engine once before the first test and supplies the world, the recorders and the
 * cleanup that the game object tests share. Message callbacks append to one list and
 * RecordingComponent appends to another; each then runs an optional hook, which lets a test act in
 * the middle of a delivery. These records, the hook and the probe answer last for the whole
 * process, so ResetWorld has to put them back between tests.
 */
#include "GameObjectTestContext.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Transform/Transform.h"
#include "Support/EngineStartup.h"

#include <gtest/gtest.h>

using Orrex::Component;
using Orrex::GameObject;

namespace GameObjectTestContext
{
std::vector<Received>& Deliveries()
{
    static std::vector<Received> deliveries;
    return deliveries;
}

std::function<void(const Received&)>& OnReceive()
{
    static std::function<void(const Received&)> hook;
    return hook;
}

bool& ScriptProbeAnswer()
{
    static bool answer = true;
    return answer;
}

std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

GameObject& NewGameObject(const char* name)
{
    // The null entry ends the list of class names.
    static const char* const kTransformOnly[] = {"Transform", nullptr};
    return CreateGameObject(name, kTransformOnly);
}

Transform& TransformOf(GameObject& gameObject)
{
    // The game object must have a Transform, as the result is dereferenced unchecked.
    return *gameObject.GetTransformComponent();
}

GameObject& NewChild(const char* name, GameObject& parent)
{
    GameObject& child = NewGameObject(name);
    TransformOf(child).SetParent(&TransformOf(parent));
    return child;
}

Component& Add(GameObject& gameObject, int classID)
{
    Component* component = AddComponent(gameObject, classID, nullptr, nullptr);
    EXPECT_NE(nullptr, component);
    return *component;
}

std::vector<int> ComponentClassIDs(const GameObject& gameObject)
{
    std::vector<int> classIDs;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        classIDs.push_back(gameObject.GetComponentClassIDAtIndex(i));
    return classIDs;
}

void ResetWorld()
{
    // Roots first: each takes its hierarchy with it.
    for (bool destroyedAny = true; destroyedAny;)
    {
        destroyedAny = false;
        vector_labeled<Object*> gameObjects;
        // The list is fetched again after each destruction, because destroying a hierarchy also
        // frees children whose pointers are in the same vector.
        Object::FindAllDerivedObjectPointers(ClassID::GameObject, &gameObjects, true);
        for (Object* object : gameObjects)
        {
            GameObject* gameObject = static_cast<GameObject*>(object);
            Transform* transform = gameObject->GetTransformComponent();
            // An object with a parent goes when its root does. One without a Transform, such as an
            // object a test created directly, is treated as a root.
            if (transform != nullptr && transform->GetParent() != nullptr)
                continue;
            DestroyGameObjectHierarchy(*gameObject);
            destroyedAny = true;
            break;
        }
        // If every remaining object has a parent, none qualifies as a root. Destroying one
        // directly makes sure each pass shrinks the world, so the loop ends.
        if (!destroyedAny && !gameObjects.empty())
        {
            Object::Destroy(gameObjects.front());
            destroyedAny = true;
        }
    }
    // What remains are components without a game object, such as detached or loose ones. This
    // sweep has to follow the game objects, which take their own components with them.
    vector_labeled<Object*> components;
    Object::FindAllDerivedObjectPointers(ClassID::Component, &components, true);
    for (Object* component : components)
        Object::Destroy(component);
    // The records are cleared last because the destruction above writes events itself.
    Deliveries().clear();
    Events().clear();
    OnReceive() = nullptr;
    ScriptProbeAnswer() = true;
}
} // namespace GameObjectTestContext

using namespace GameObjectTestContext;

RecordingComponent& RecordingComponent::AddTo(GameObject& gameObject, int classID, const std::string& label)
{
    // Built directly and not through CreateByClassID, so that any class ID can be reported while
    // the recording overrides stay in place.
    RecordingComponent* component = ORREX_NEW(RecordingComponent, kMemBaseObject)(classID, label);
    // The ID is needed before the add, since the component array refers to its entries by instance
    // ID.
    Object::AssignRuntimeInstanceID(component);
    // PostLoad runs inside this call, so its event is already recorded when AddTo returns, and a
    // hook set afterwards sees only later calls.
    gameObject.AddComponentInternal(component);
    return *component;
}

RecordingComponent::RecordingComponent(int classID, const std::string& label)
    : Component(kMemBaseObject, kCreateObjectDefault)
    , m_ClassID(classID)
    , m_Label(label)
{
}

RecordingComponent::~RecordingComponent()
{
    Events().push_back(m_Label + ".Destroyed");
}

// The event is written before the hook runs, so anything the hook causes is recorded after it. The
// base version is not called, and Deactivate below follows the same pattern.
void RecordingComponent::PostLoad(int mode)
{
    Events().push_back(m_Label + ".PostLoad(" + std::to_string(mode) + ")");
    if (onPostLoad)
        onPostLoad(*this, mode);
}

void RecordingComponent::Deactivate(int mode)
{
    Events().push_back(m_Label + ".Deactivate(" + std::to_string(mode) + ")");
    if (onDeactivate)
        onDeactivate(*this, mode);
}

void RecordingComponent::WillDestroyComponent()
{
    Events().push_back(m_Label + ".WillDestroy");
}

void RecordingComponent::SupportedMessagesDidChange(uint32_t mask)
{
    // The mask is written in decimal, which is the form the tests compare.
    Events().push_back(m_Label + ".MaskChanged(" + std::to_string(mask) + ")");
}

namespace
{
// The specific callbacks ignore the message ID they are given, so each Tag value yields a separate
// function with its own fixed name to record.
template<int Tag>
struct Receiver
{
    static const char* message;
    static void Callback(Object* receiver, int, const MessagePayload& payload)
    {
        // The hook receives a reference into this vector. A hook that triggers another delivery
        // must not use the reference afterwards, since the vector may have moved its elements.
        Deliveries().push_back(Received{message, receiver, payload});
        if (OnReceive())
            OnReceive()(Deliveries().back());
    }
};
template<>
const char* Receiver<0>::message = "OnTransformChanged";
template<>
const char* Receiver<1>::message = "OnDidAddComponent";
template<>
const char* Receiver<2>::message = "OnLayersChanged";

void ScriptCallback(Object* receiver, int messageID, const MessagePayload& payload)
{
    // One callback serves every script message, so the name is looked up from the ID.
    Deliveries().push_back(Received{GetMessageHandler().GetMessageIdentifier(messageID).messageName, receiver, payload});
    if (OnReceive())
        OnReceive()(Deliveries().back());
}

bool ScriptProbe(Object*, int, const MessagePayload&)
{
    return ScriptProbeAnswer();
}

void RegisterTestMessageCallbacks()
{
    RegisterMessageCallback(ClassID::MeshRenderer, kOnTransformChanged, &Receiver<0>::Callback, kMessageParameterInt);
    RegisterMessageCallback(ClassID::MeshFilter, kOnDidAddComponent, &Receiver<1>::Callback);
    // Registering the base class is enough: box and sphere colliders receive this message too.
    RegisterMessageCallback(ClassID::Collider, kOnLayersChanged, &Receiver<2>::Callback);
    RegisterAllMessagesHandler(ClassID::MonoBehaviour, &ScriptCallback, &ScriptProbe);
}

class GameObjectEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        EngineStartupOptions options;
        // The callbacks are passed in with the options because the message handler is built from
        // them during startup.
        options.registerMessageCallbacks = &RegisterTestMessageCallbacks;
        StartEngineForTests(options);
        // The manager can only be created by class ID once startup has registered the classes.
        SetManagerInTable(kNotificationManagerIndex,
                          Object::CreateByClassID(ClassID::NotificationManager, 0, kMemBaseObject, kCreateObjectDefault));
    }
};

// The initializer registers the environment before main runs any tests. GoogleTest takes ownership
// of it, so it is not deleted here.
testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new GameObjectEnvironment);
} // namespace
