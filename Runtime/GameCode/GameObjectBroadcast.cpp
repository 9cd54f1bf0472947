/*
 * Sends a message in two phases: it first records which game objects are active, then resolves and
 * checks each one again just before sending to it.
 */
#include "Runtime/GameCode/GameObjectBroadcast.h"

#include "Runtime/BaseClasses/GameObject.h"

using Orrex::GameObject;

void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, const MessagePayload& payload)
{
    vector_labeled<Object*> gameObjects;
    Object::FindAllDerivedObjectPointers(ClassID::GameObject, &gameObjects, false);
    // IDs instead of pointers, which would dangle once a receiver destroys an object; the set also
    // gives the ascending order.
    set_labeled<int> activeIDs;
    for (Object* object : gameObjects)
        if (static_cast<GameObject*>(object)->IsActive())
            activeIDs.insert(object->GetInstanceID());

    for (int instanceID : activeIDs)
    {
        // Looked up again: an earlier receiver may have destroyed it.
        GameObject* gameObject = DynamicObjectCast<GameObject>(FindLiveObjectByInstanceID(instanceID));
        if (gameObject != nullptr && gameObject->IsActive())
            gameObject->SendMessage(message, payload);
    }
}
