// Bindings of OrrexEngine.GameObject.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/core/GameObjectExport.h"
#include "Runtime/GameCode/GameObjectLookups.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Scripting/ScriptingUtilities.h"

using Orrex::GameObject;

// The managed object under construction becomes the new game object's wrapper.
void OrrexEngine_GameObject_Internal_CreateGameObject(MonoObject* self, MonoString* name)
{
    AttachManagedWrapper(self, &CreateGameObjectForScript(name));
}

MonoObject* OrrexEngine_GameObject_Find(MonoString* name)
{
    Transform* found = FindGameObjectByPath(ManagedStringToUtf8(name).c_str());
    return ManagedWrapperOf(found != nullptr ? found->GetGameObjectPtr() : nullptr);
}

MonoArray* OrrexEngine_GameObject_FindGameObjectsWithTag(MonoString* tag)
{
    const int tagID = LookUpTagOrThrow(ManagedStringToUtf8(tag).c_str());
    // One scratch list, emptied at each call.
    static vector_labeled<GameObject*> found;
    found.clear();
    FindGameObjectsWithTag(tagID, found);
    return NewWrapperArray(ClassID::GameObject, reinterpret_cast<Object* const*>(found.data()), found.size());
}

// The tag is looked up first: an undefined one raises even on a missing object.
MonoBoolean OrrexEngine_GameObject_CompareTag(MonoObject* self, MonoString* tag)
{
    const int tagID = LookUpTagOrThrow(ManagedStringToUtf8(tag).c_str());
    return int(ResolveInstance<GameObject>(self).GetTag()) == tagID;
}

// No static batching here.
MonoBoolean OrrexEngine_GameObject_get_isStatic(MonoObject* self)
{
    ResolveInstance<GameObject>(self);
    return false;
}

MonoBoolean OrrexEngine_GameObject_get_isStaticBatchable(MonoObject* self)
{
    ResolveInstance<GameObject>(self);
    return false;
}

// The clip is required; the animation subsystem samples it with its own wrap mode.
void OrrexEngine_GameObject_SampleAnimation(MonoObject* self, MonoObject* animation, float time)
{
    GameObject& gameObject = ResolveInstance<GameObject>(self);
    Object* clip = ConvertWrapperOfClass(animation, ClassID::AnimationClip);
    if (clip == nullptr)
        ThrowNullReferenceForMissingObject();
    if (GetEngineServices().sampleAnimationClip != nullptr)
        GetEngineServices().sampleAnimationClip(gameObject, *clip, time);
}
