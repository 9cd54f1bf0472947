// Bindings of OrrexEngine.GameObject.
#include "Runtime/Export/core/GameObjectBindingSteps.h"
#include "Runtime/Export/core/GameObjectExport.h"
#include "Runtime/GameCode/GameObjectLookups.h"
#include "Runtime/GameCode/PrimitiveCreation.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Scripting/ScriptingUtilities.h"

using Orrex::GameObject;

// The managed object under construction becomes the new game object's wrapper.
void OrrexEngine_GameObject_Internal_CreateGameObject(MonoObject* self, MonoString* name)
{
    AttachManagedWrapper(self, &CreateGameObjectForScript(name));
}

MonoObject* OrrexEngine_GameObject_CreatePrimitive(int type)
{
    return ManagedWrapperOf(CreatePrimitive(type));
}

MonoObject* OrrexEngine_GameObject_Find(MonoString* name)
{
    Transform* found = FindGameObjectByPath(ManagedStringToUtf8(name).c_str());
    return ManagedWrapperOf(found != nullptr ? found->GetGameObjectPtr() : nullptr);
}

MonoObject* OrrexEngine_GameObject_FindGameObjectWithTag(MonoString* tag)
{
    return ManagedWrapperOf(FindGameObjectWithTag(LookUpTagOrThrow(ManagedStringToUtf8(tag).c_str())));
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

MonoString* OrrexEngine_GameObject_get_tag(MonoObject* self)
{
    return GameObjectTagForScript(ResolveInstance<GameObject>(self));
}

void OrrexEngine_GameObject_set_tag(MonoObject* self, MonoString* tag)
{
    GameObject& gameObject = ResolveInstance<GameObject>(self);
    gameObject.SetTag(LookUpTagOrThrow(ManagedStringToUtf8(tag).c_str()));
}

// The tag is looked up first: an undefined one raises even on a missing object.
MonoBoolean OrrexEngine_GameObject_CompareTag(MonoObject* self, MonoString* tag)
{
    const int tagID = LookUpTagOrThrow(ManagedStringToUtf8(tag).c_str());
    return int(ResolveInstance<GameObject>(self).GetTag()) == tagID;
}

int OrrexEngine_GameObject_get_layer(MonoObject* self)
{
    return int(ResolveInstance<GameObject>(self).GetLayer());
}

void OrrexEngine_GameObject_set_layer(MonoObject* self, int layer)
{
    ResolveInstance<GameObject>(self).SetLayer(uint32_t(layer));
}

MonoBoolean OrrexEngine_GameObject_get_active(MonoObject* self)
{
    return ResolveInstance<GameObject>(self).IsActive();
}

void OrrexEngine_GameObject_set_active(MonoObject* self, MonoBoolean value)
{
    SetGameObjectActive(ResolveInstance<GameObject>(self), value != 0);
}

void OrrexEngine_GameObject_SetActiveRecursively(MonoObject* self, MonoBoolean state)
{
    ResolveInstance<GameObject>(self).SetActiveRecursively(state != 0);
}

// No static batching here.
MonoBoolean OrrexEngine_GameObject_get_isStatic(MonoObject* self)
{
    ResolveInstance<GameObject>(self);
    return false;
}

void OrrexEngine_GameObject_set_isStatic(MonoObject* self, MonoBoolean)
{
    ResolveInstance<GameObject>(self);
}

MonoBoolean OrrexEngine_GameObject_get_isStaticBatchable(MonoObject* self)
{
    ResolveInstance<GameObject>(self);
    return false;
}

MonoObject* OrrexEngine_GameObject_GetComponent(MonoObject* self, MonoReflectionType* type)
{
    return GetComponentForScripts(ResolveInstance<GameObject>(self), type);
}

MonoArray* OrrexEngine_GameObject_GetComponentsInternal(MonoObject* self, MonoReflectionType* type,
                                                        MonoBoolean useSearchTypeAsArrayType, MonoBoolean recursive,
                                                        MonoBoolean includeInactive)
{
    return GetComponentsForScripts(ResolveInstance<GameObject>(self), type, useSearchTypeAsArrayType != 0,
                                   recursive != 0, includeInactive != 0);
}

MonoObject* OrrexEngine_GameObject_GetComponentByName(MonoObject* self, MonoString* type)
{
    GameObject& gameObject = ResolveInstance<GameObject>(self);
    return GetComponentByName(gameObject, ManagedStringToUtf8(type).c_str());
}

MonoObject* OrrexEngine_GameObject_Internal_AddComponentWithType(MonoObject* self, MonoReflectionType* type)
{
    return ManagedWrapperOf(AddComponentForScript(ResolveInstance<GameObject>(self), type));
}

MonoObject* OrrexEngine_GameObject_AddComponent(MonoObject* self, MonoString* className)
{
    return ManagedWrapperOf(AddComponentByNameForScript(ResolveInstance<GameObject>(self), className));
}

// The options word has no effect: a message without receiver is dropped silently.
void OrrexEngine_GameObject_SendMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int)
{
    GameObject& gameObject = ResolveInstance<GameObject>(self);
    SendMessageToScripts(gameObject, ManagedStringToUtf8(methodName).c_str(), value);
}

void OrrexEngine_GameObject_SendMessageUpwards(MonoObject* self, MonoString* methodName, MonoObject* value, int)
{
    GameObject& gameObject = ResolveInstance<GameObject>(self);
    SendMessageUpwardsToScripts(gameObject, ManagedStringToUtf8(methodName).c_str(), value);
}

void OrrexEngine_GameObject_BroadcastMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int)
{
    GameObject& gameObject = ResolveInstance<GameObject>(self);
    BroadcastMessageToScripts(gameObject, ManagedStringToUtf8(methodName).c_str(), value);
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

void OrrexEngine_GameObject_PlayAnimation(MonoObject*, MonoObject*)
{
    LogPlayAnimationUnsupported();
}

void OrrexEngine_GameObject_StopAnimation(MonoObject*)
{
    LogStopAnimationUnsupported();
}
