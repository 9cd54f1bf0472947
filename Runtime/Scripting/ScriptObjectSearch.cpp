// Finding objects and components by managed type, tags and built-in resources.
#include "Runtime/Scripting/ScriptingUtilities.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Settings/BuiltinResources.h"
#include "Runtime/Mono/BindingRaise.h"
#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptMethodCache.h"
#include "Runtime/Core/Utilities/LogAssert.h"

using Orrex::Component;
using Orrex::GameObject;

namespace
{
// Hide flag of objects that are not saved with the scene.
const int kDontSaveHideFlag = 4;

// Raw pointers that keep nothing alive; each list is filled and turned into wrappers within a
// single call.
typedef vector_labeled<Object*, kMemDefaultTemp> ObjectList;

// What a component search looks for: a native class, or a managed class that
// a script instance's class derives from.
struct ComponentQuery
{
    // Stays null when the type gives no class; the callers test this before they search.
    MonoClass* managedClass = nullptr;
    // -1: match script instances; -2: matches nothing.
    int nativeClassID = -2;
};

// Sorts the type into one of two ways of matching: engine classes that are not scripts go by
// native class ID, everything else by the class of the script instance.
ComponentQuery MakeComponentQuery(MonoReflectionType* type)
{
    ComponentQuery query;
    query.managedClass = ManagedClassOfType(type);
    if (query.managedClass == nullptr)
        return query;
    if (IsEngineNonScriptClass(query.managedClass))
    {
        // The lookup uses the class name without its namespace. An unknown name must become -2:
        // left at -1, the query would match script instances instead of nothing.
        const int classID = Object::GetClassIDByName(mono_class_get_name(query.managedClass));
        query.nativeClassID = classID >= 0 ? classID : -2;
    }
    else
    {
        query.nativeClassID = -1;
    }
    return query;
}

bool Matches(const ComponentQuery& query, Component& component)
{
    // Derived native classes count, so a query for a base class also finds its subclasses.
    if (query.nativeClassID >= 0)
        return component.IsDerivedFrom(query.nativeClassID);
    // A query of -2 ends here. The class test must also come before the static_cast below, which
    // has no check of its own.
    if (query.nativeClassID != -1 || !component.IsDerivedFrom(ClassID::MonoBehaviour))
        return false;
    // A script component without a managed instance matches nothing, not even a query for its own
    // class. The last argument below lets interfaces count.
    MonoObject* instance = static_cast<MonoBehaviour&>(component).GetInstance();
    return instance != nullptr && mono_class_is_subclass_of(mono_object_get_class(instance), query.managedClass, true);
}

// Appends the matches of the game object, then of its children when asked;
// stops at the first match when only one is wanted.
bool CollectComponents(GameObject& gameObject, const ComponentQuery& query, bool includeChildren, bool includeInactive,
                       bool firstOnly, ObjectList& out)
{
    // An inactive game object loses only its own components from the search. Its children are
    // still visited below, and each is judged by its own IsActive.
    if (includeInactive || gameObject.IsActive())
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Component* component = gameObject.GetComponentAtIndex(i);
            if (component == nullptr || !Matches(query, *component))
                continue;
            out.push_back(component);
            // True means "stop searching", not "something was found": with firstOnly off the
            // result is false however many matches were added.
            if (firstOnly)
                return true;
        }
    }
    if (!includeChildren)
        return false;
    Transform* transform = gameObject.GetTransformComponent();
    // A game object without a transform ends the loop before its first pass.
    for (int i = 0; transform != nullptr && i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        // The true of a first match is handed up through each level, so no further sibling is
        // visited after it.
        if (childObject != nullptr &&
            CollectComponents(*childObject, query, includeChildren, includeInactive, firstOnly, out))
            return true;
    }
    return false;
}

// The wrappers, each made when missing, in an array of elementClass. Only
// objects whose wrapper is an instance of elementClass go in.
MonoArray* WrapperArray(const ObjectList& objects, MonoClass* elementClass)
{
    if (elementClass == nullptr)
        return nullptr;
    // Two passes are needed because a managed array gets its length when it is created, and that
    // is known only after the filter. Of five objects with two of another class, three are kept
    // and the array has length 3.
    ObjectList wrapped;
    for (Object* object : objects)
    {
        // This pass also makes the missing wrappers, so the fill loop below can read the cached
        // ones without creating anything.
        MonoObject* wrapper = GetOrCreateManagedWrapper(object);
        if (wrapper != nullptr && mono_class_is_subclass_of(mono_object_get_class(wrapper), elementClass, true))
            wrapped.push_back(object);
    }
    MonoArray* array = mono_array_new(mono_domain_get(), elementClass, wrapped.size());
    // Wrappers are held by pinned handles: their addresses stay put meanwhile.
    for (size_t i = 0; i < wrapped.size(); ++i)
        mono_array_setref(array, i, wrapped[i]->GetCachedManagedTwin());
    return array;
}

// Decides inactivity by the game object: its own state for a game object, the owner's state for a
// component. An object that is neither is not inactive.
bool IsInactiveForSearch(Object& object)
{
    if (GameObject* gameObject = DynamicObjectCast<GameObject>(&object))
        return !gameObject->IsActive();
    Component* component = DynamicObjectCast<Component>(&object);
    if (component == nullptr)
        return false;
    // Scriptable objects are MonoBehaviours without a game object, so they are let through before
    // the owner is asked for its state.
    if (MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(&object))
        if (behaviour->GetScriptType() == kScriptTypeScriptableObjectDerived)
            return false;
    return !component->IsGameObjectActive();
}
} // namespace

MonoArray* FindAllObjectsOfType(MonoReflectionType* type, FindObjectsMode mode)
{
    MonoClass* klass = ManagedClassOfType(type);
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    // The native class ID only makes the first, coarse selection. WrapperArray later drops the
    // objects whose managed class is not the one asked for.
    const int classID = GetClassIDOfManagedClass(klass);
    if (classID == -1)
    {
        ErrorString(std::string("FindAllObjectsOfType: The type has to be derived from OrrexEngine.Object. Type is ") +
                    mono_class_get_name(klass) + ".");
        return nullptr;
    }
    vector_labeled<int> instanceIDs;
    Object::FindAllDerivedObjects(classID, &instanceIDs, true);
    ObjectList objects;
    for (int instanceID : instanceIDs)
    {
        // IDs that no longer resolve to an object are skipped.
        Object* object = ResolveInstanceID(instanceID);
        if (object == nullptr)
            continue;
        // Tests a single bit: hide flags of 5 (4 + 1) leave the object out, while 3 (2 + 1) keeps
        // it. kFindAllObjects ignores the flag.
        if (mode != kFindAllObjects && (object->GetHideFlags() & kDontSaveHideFlag) != 0)
            continue;
        // Only the scene mode drops persistent objects and inactive ones; the hide flag test above
        // has already been applied to it.
        if (mode == kFindSceneObjects && (object->IsPersistent() || IsInactiveForSearch(*object)))
            continue;
        objects.push_back(object);
    }
    return WrapperArray(objects, klass);
}

MonoObject* GetComponentForScripts(GameObject& gameObject, MonoReflectionType* type)
{
    const ComponentQuery query = MakeComponentQuery(type);
    if (query.managedClass == nullptr)
        return nullptr;
    ObjectList found;
    // Searches this game object alone, inactive or not, and stops at the first match, so the list
    // holds one entry at most.
    CollectComponents(gameObject, query, false, true, true, found);
    return found.empty() ? nullptr : GetOrCreateManagedWrapper(found.front());
}

MonoArray* GetComponentsForScripts(GameObject& gameObject, MonoReflectionType* type, bool typedResult,
                                   bool includeChildren, bool includeInactive)
{
    const ComponentQuery query = MakeComponentQuery(type);
    if (query.managedClass == nullptr)
        return nullptr;
    ObjectList found;
    CollectComponents(gameObject, query, includeChildren, includeInactive, false, found);
    // The element class also filters in WrapperArray, but the type of the query has already been
    // applied, so the untyped form differs in the array's type and not in what is searched for.
    MonoClass* elementClass = typedResult ? query.managedClass : GetScriptingManager().GetManagedClassForClassID(ClassID::Component);
    return WrapperArray(found, elementClass);
}

MonoObject* GetComponentByName(GameObject& gameObject, const char* typeName)
{
    const int classID = Object::GetClassIDByName(typeName);
    // Native components win over scripts of the same name. An unknown name, or a native class that
    // is not a component, goes on to the script lookup.
    if (classID >= 0 && Object::IsDerivedFromClassID(classID, ClassID::Component))
        return GetOrCreateManagedWrapper(gameObject.QueryComponent(classID));
    MonoManager* manager = GetMonoManagerPtr();
    MonoScript* script = manager != nullptr ? manager->FindScriptByClassName(typeName) : nullptr;
    MonoClass* scriptClass = script != nullptr ? script->GetClass() : nullptr;
    if (scriptClass == nullptr)
        return nullptr;
    // Compares the instance's managed class with the script's, so a component whose script derives
    // from the named one matches too. The first in component order is returned.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(gameObject.GetComponentAtIndex(i));
        MonoObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        if (instance != nullptr && mono_class_is_subclass_of(mono_object_get_class(instance), scriptClass, false))
            return instance;
    }
    return nullptr;
}

int LookUpTagOrThrow(const char* tag)
{
    // StringToTag reports an undefined tag as -1, which must not reach the caller as if it were a
    // tag ID.
    const int tagID = StringToTag(tag);
    if (tagID == -1)
        RaiseOrrexException("Tag: %s is not defined!", tag);
    return tagID;
}

MonoObject* GetBuiltinResourceForScripts(MonoReflectionType* type, const char* name)
{
    MonoClass* klass = ManagedClassOfType(type);
    if (klass == nullptr)
        return nullptr;
    Object* resource = GetDefaultResourceStore().GetResource(GetClassIDOfManagedClass(klass), name);
    MonoObject* wrapper = GetOrCreateManagedWrapper(resource);
    // The store was asked by native class ID, which can be broader than the managed type, so the
    // wrapper's own class is checked before it is returned.
    if (wrapper == nullptr || !mono_class_is_subclass_of(mono_object_get_class(wrapper), klass, false))
        return nullptr;
    return wrapper;
}
