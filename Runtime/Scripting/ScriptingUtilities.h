#pragma once
// The native operations behind the script-facing engine API: destroying
// objects, creating scriptable objects, finding objects and components by
// managed type, messages to scripts by name, tags, delayed invokes of script
// methods and built-in resources. The bindings call them on behalf of
// managed code, on the main thread. Refusals are logged and give null, false
// or nothing; only LookUpTagOrThrow and InvokeDelayed raise managed
// exceptions, so those two may only be called from a binding.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/MonoTypes.h"

class MonoBehaviour;
class MonoScript;
namespace Orrex
{
class GameObject;
}

// --- Destroying ---

// Outside play mode refused with an error. A delay of 0 or less first
// disables at once a behaviour, or the behaviours of a game object and of its
// direct children's game objects (one level), then the engine's delayed
// destruction takes the object. A reference that does not resolve is ignored.
void ScriptDestroyObject(PPtr<Object> object, float delay);
// Immediate destruction with its safety checks.
void ScriptDestroyObjectImmediate(Object* object);
// Deletes an asset at once under the instance-ID lock; null is ignored.
void UnloadAssetObject(Object* object);
// Two managed engine objects: null and destroyed ones are alike; two live
// ones are equal when their instance IDs are.
bool CompareBaseObjects(MonoObject* lhs, MonoObject* rhs);

// --- Scriptable objects ---

// The script registered for the class when it derives from ScriptableObject
// and compiled; each refusal is logged with the class name and gives null.
MonoScript* FindScriptForCreateInstance(MonoClass* klass);
// A new scriptable object of the type's script (fresh instance ID, reset,
// post-loaded with mode 4: OnEnable then Awake); its managed instance or null.
MonoObject* CreateScriptableObjectFromType(MonoReflectionType* type);
MonoObject* CreateScriptableObjectByName(const char* className);
// The managed constructor of ScriptableObject: an object made with "new"
// logs a warning and gets its native twin, bound to the object itself.
void CheckScriptableObjectConstruction(MonoObject* managed);
void InitializeNewScriptableObject(MonoBehaviour& behaviour);

// --- Finding objects and components ---

enum FindObjectsMode
{
    // Everything but objects hidden from saving (FindObjectsOfTypeIncludingAssets).
    kFindAssetsAndSceneObjects = 0,
    // Also without assets and without objects of inactive game objects.
    kFindSceneObjects = 1,
    // Everything (FindObjectsOfTypeAll).
    kFindAllObjects = 2,
};
// Wrappers of the live objects of the type (an engine class, a script class
// or an interface scripts implement), in ascending instance-ID order, in an
// array of the type. Null, logged, for a null type or one not derived from
// OrrexEngine.Object.
MonoArray* FindAllObjectsOfType(MonoReflectionType* type, FindObjectsMode mode);
// The first component of the game object (active or not) that is of the
// type: an engine class by its native class, anything else by the script
// instance's class (interfaces count).
MonoObject* GetComponentForScripts(Orrex::GameObject& gameObject, MonoReflectionType* type);
// Every such component, of the children too (child order, depth first) when
// asked, skipping inactive game objects unless asked; an array of the type
// when typedResult, else of Component.
MonoArray* GetComponentsForScripts(Orrex::GameObject& gameObject, MonoReflectionType* type, bool typedResult,
                                   bool includeChildren, bool includeInactive);
// A native component class by name, else a script by class name.
MonoObject* GetComponentByName(Orrex::GameObject& gameObject, const char* typeName);
// The tag's ID; an undefined tag raises "Tag: %s is not defined!".
int LookUpTagOrThrow(const char* tag);
// A built-in resource of the type's native class and that name, when its
// wrapper is of the type.
MonoObject* GetBuiltinResourceForScripts(MonoReflectionType* type, const char* name);

// --- Messages by name ---

// To every script behaviour (class 114 exactly) of an active game object,
// disabled ones too, that has an instance method of that name: called with
// the argument (converted, or through SetupCoroutine.InvokeMember); a
// returned enumerator starts a coroutine. True when at least one received it.
// Receivers may destroy or add components and game objects meanwhile.
bool SendMessageToScripts(Orrex::GameObject& gameObject, const char* methodName, MonoObject* argument);
// The game object, then each parent's up to the root.
bool SendMessageUpwardsToScripts(Orrex::GameObject& gameObject, const char* methodName, MonoObject* argument);
// The game object, then every child, depth first in child order.
bool BroadcastMessageToScripts(Orrex::GameObject& gameObject, const char* methodName, MonoObject* argument);

// --- Delayed invokes ---

// Calls the behaviour's parameterless method of that name after delay
// seconds, then every repeatRate seconds unless it is 0, in the fixed-step
// and per-frame passes. A rate neither above 0.00001 nor 0 raises "Invoke
// repeat rate has to be larger than 0.00001F)" and queues nothing.
void InvokeDelayed(MonoBehaviour& behaviour, const char* methodName, float delay, float repeatRate);
// The queued call's callback: nothing without an instance; a name without
// a parameterless method is skipped silently.
void InvokeCallback(Object* behaviour, void* methodName);
// Queued invokes of exactly that name (byte for byte), or of any name.
void CancelInvokeByName(MonoBehaviour& behaviour, const char* methodName);
bool IsInvokingByName(MonoBehaviour& behaviour, const char* methodName);
void CancelAllInvokes(MonoBehaviour& behaviour);
bool IsInvokingAny(MonoBehaviour& behaviour);
