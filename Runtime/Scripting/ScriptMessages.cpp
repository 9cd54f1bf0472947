// Messages to scripts by method name (SendMessage, SendMessageUpwards,
// BroadcastMessage).
#include "Runtime/Scripting/ScriptingUtilities.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

using Orrex::GameObject;

namespace
{
typedef vector_labeled<int, kMemDefaultTemp> InstanceIDList;

struct Receiver
{
    int instanceID;
    Orrex::Component* component;
};

// The receivers are taken by instance ID first and each is looked up again
// before its call: a receiver may destroy or add components, and the walk
// neither skips one nor reaches a freed one. Until the first call has run
// nothing can have changed, so the components taken are used as they are.
bool DeliverToScripts(GameObject& gameObject, const char* methodName, MonoObject* argument)
{
    if (!gameObject.IsActive())
        return false;
    // A message per object and frame is common: a few receivers fit on the stack.
    Receiver onStack[8];
    dynamic_array<Receiver> receivers(onStack, 8, kMemDefaultTemp);
    receivers.clear();
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (gameObject.GetComponentClassIDAtIndex(i) == ClassID::MonoBehaviour)
            if (Orrex::Component* component = gameObject.GetComponentAtIndex(i))
                receivers.push_back(Receiver{component->GetInstanceID(), component});

    bool received = false;
    for (const Receiver& receiver : receivers)
    {
        MonoBehaviour* behaviour =
            DynamicObjectCast<MonoBehaviour>(received ? FindLiveObjectByInstanceID(receiver.instanceID) : receiver.component);
        if (behaviour == nullptr || behaviour->GetGameObjectPtr() != &gameObject || behaviour->GetInstance() == nullptr)
            continue;
        const ScriptCallTarget target = behaviour->FindCallTarget(methodName);
        if (target.method == nullptr)
            continue;
        behaviour->InvokeMethodOrCoroutine(target, argument);
        received = true;
    }
    return received;
}

void ChildGameObjectIDs(GameObject& gameObject, InstanceIDList& out)
{
    Transform* transform = gameObject.GetTransformComponent();
    for (int i = 0; transform != nullptr && i < transform->GetChildrenCount(); ++i)
        if (Transform* child = transform->GetChild(i))
            if (GameObject* childObject = child->GetGameObjectPtr())
                out.push_back(childObject->GetInstanceID());
}

bool Broadcast(int gameObjectID, const char* methodName, MonoObject* argument)
{
    GameObject* gameObject = DynamicObjectCast<GameObject>(FindLiveObjectByInstanceID(gameObjectID));
    if (gameObject == nullptr)
        return false;
    bool received = DeliverToScripts(*gameObject, methodName, argument);
    gameObject = DynamicObjectCast<GameObject>(FindLiveObjectByInstanceID(gameObjectID));
    if (gameObject == nullptr)
        return received;
    InstanceIDList children;
    ChildGameObjectIDs(*gameObject, children);
    for (int childID : children)
        received = Broadcast(childID, methodName, argument) || received;
    return received;
}
} // namespace

bool SendMessageToScripts(GameObject& gameObject, const char* methodName, MonoObject* argument)
{
    return DeliverToScripts(gameObject, methodName, argument);
}

bool SendMessageUpwardsToScripts(GameObject& gameObject, const char* methodName, MonoObject* argument)
{
    bool received = false;
    for (int gameObjectID = gameObject.GetInstanceID(); gameObjectID != 0;)
    {
        GameObject* current = DynamicObjectCast<GameObject>(FindLiveObjectByInstanceID(gameObjectID));
        if (current == nullptr)
            break;
        received = DeliverToScripts(*current, methodName, argument) || received;
        current = DynamicObjectCast<GameObject>(FindLiveObjectByInstanceID(gameObjectID));
        Transform* transform = current != nullptr ? current->GetTransformComponent() : nullptr;
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
        gameObjectID = parentObject != nullptr ? parentObject->GetInstanceID() : 0;
    }
    return received;
}

bool BroadcastMessageToScripts(GameObject& gameObject, const char* methodName, MonoObject* argument)
{
    return Broadcast(gameObject.GetInstanceID(), methodName, argument);
}
