// Destroying objects from scripts, and the managed equality of engine objects.
#include "Runtime/Scripting/ScriptingUtilities.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/DestroyDelayed.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Core/Utilities/LogAssert.h"

using Orrex::GameObject;

namespace
{
// Only components that cast to Behaviour are switched off; the others are left as they are.
void DisableBehaviours(GameObject& gameObject)
{
    // The count is read again on each pass, because disabling can run a script's OnDisable, which
    // may change the component list.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Behaviour* behaviour = DynamicObjectCast<Behaviour>(gameObject.GetComponentAtIndex(i)))
            behaviour->SetEnabled(false);
}

// The behaviours of the game object and of its direct children, so that none
// of them runs again before the destruction.
void DisableBeforeDestruction(Object& object)
{
    // A behaviour given by itself is disabled alone; the other behaviours of its game object keep
    // running.
    if (Behaviour* behaviour = DynamicObjectCast<Behaviour>(&object))
    {
        behaviour->SetEnabled(false);
        return;
    }
    GameObject* gameObject = DynamicObjectCast<GameObject>(&object);
    if (gameObject == nullptr)
        return;
    // The ID is taken before the first SetEnabled call, since the pointer may no longer be used to
    // ask for it afterwards.
    const int instanceID = gameObject->GetInstanceID();
    DisableBehaviours(*gameObject);
    // OnDisable may have destroyed it, or changed its children.
    if (FindLiveObjectByInstanceID(instanceID) != gameObject)
        return;
    Transform* transform = gameObject->GetTransformComponent();
    if (transform == nullptr)
        return;
    // The children's IDs are gathered before the first child is disabled. Script code run by one
    // child may destroy or move its siblings, so the second loop looks each ID up again and passes
    // over those that are gone.
    vector_labeled<int> children;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (Transform* child = transform->GetChild(i))
            if (GameObject* childObject = child->GetGameObjectPtr())
                children.push_back(childObject->GetInstanceID());
    for (int childID : children)
        if (GameObject* child = DynamicObjectCast<GameObject>(FindLiveObjectByInstanceID(childID)))
            DisableBehaviours(*child);
}
} // namespace

void ScriptDestroyObject(PPtr<Object> reference, float delay)
{
    if (!IsPlaying())
    {
        ErrorString("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you "
                    "really want to destroy something in edit mode. Since this will destroy objects permanently.");
        return;
    }
    Object* object = reference.Dereference();
    if (object == nullptr)
        return;
    // A delay of 2 skips this block and leaves the behaviours running until the deadline; 0 or -1
    // enters it.
    if (delay <= 0.0f)
    {
        const int instanceID = object->GetInstanceID();
        DisableBeforeDestruction(*object);
        // Disabling may already have destroyed the object. The lookup then gives null and nothing
        // is queued, instead of passing on a stale pointer.
        object = FindLiveObjectByInstanceID(instanceID);
        if (object == nullptr)
            return;
    }
    DestroyObjectDelayed(object, delay);
}

void ScriptDestroyObjectImmediate(Object* object)
{
    DestroyObjectImmediateChecked(object, false);
}

void UnloadAssetObject(Object* object)
{
    if (object != nullptr)
        Object::DestroyLocked(object);
}

bool CompareBaseObjects(MonoObject* lhs, MonoObject* rhs)
{
    const bool lhsNull = NativeObjectOfWrapper(lhs) == nullptr;
    const bool rhsNull = NativeObjectOfWrapper(rhs) == nullptr;
    // One dead side gives false and two give true, so the instance IDs below are read only when
    // both wrappers have a native object.
    if (lhsNull || rhsNull)
        return lhsNull && rhsNull;
    return GetInstanceIDOfWrapper(lhs) == GetInstanceIDOfWrapper(rhs);
}
