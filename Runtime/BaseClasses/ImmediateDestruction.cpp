/*
 * Destroys components, game objects and other objects at once, on a path that checks first, then
 * warns, then frees. DestroyObjectImmediateChecked picks the path by object type: components go
 * through the dependency check and the component path, game objects through the hierarchy path.
 * Warnings can run scripts that destroy or change the same objects, so both paths keep instance
 * IDs and look objects up again before freeing. The destroying flag of a game object, set during
 * the warning pass, makes later requests for it or its components fail with an error.
 * DeleteGameObjectAndComponents stands apart and does no checks or warnings.
 */
#include "Runtime/BaseClasses/ImmediateDestruction.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ComponentRequirements.h"
#include "Runtime/BaseClasses/ComponentScripting.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>

using Orrex::Component;
using Orrex::GameObject;

namespace
{
const char kDestroyedMultipleTimes[] =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";

// Appends a snapshot of the direct children, so callers can loop over it while the hierarchy
// changes. Without a Transform nothing is appended, and a child without a game object is skipped.
void ChildGameObjects(GameObject& gameObject, vector_labeled<GameObject*>& out)
{
    Component* transform = gameObject.FindComponentOfExactClass(ClassID::Transform);
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetHierarchyChildCount(); ++i)
        if (GameObject* childObject = transform->GetHierarchyChildGameObject(i))
            out.push_back(childObject);
}

// Parent first, the reverse of the freeing order. The children are read only after the parent's
// own warning, so they reflect what that warning did to the hierarchy.
void WillDestroyGameObjectHierarchy(GameObject& gameObject)
{
    gameObject.WillDestroyGameObject();
    vector_labeled<GameObject*> children;
    ChildGameObjects(gameObject, children);
    for (GameObject* child : children)
        WillDestroyGameObjectHierarchy(*child);
}

// By instance ID, looked up again before each destruction: links that
// disagree (a component or child reached twice) must not destroy an object
// twice.
void DestroyGameObjectRecursive(GameObject& gameObject)
{
    // The children must be gathered and destroyed before the components below, because the child
    // list lives in the Transform, which is one of those components.
    vector_labeled<GameObject*> childObjects;
    ChildGameObjects(gameObject, childObjects);
    vector_labeled<int> children;
    for (GameObject* child : childObjects)
        children.push_back(child->GetInstanceID());
    // The comparison with gameObject stops endless recursion should a transform list itself as a
    // child.
    for (int child : children)
        if (GameObject* childObject = DynamicObjectCast<GameObject>(Object::FindByInstanceIDNoLock(child)))
            if (childObject != &gameObject)
                DestroyGameObjectRecursive(*childObject);

    // Only IDs are kept, so the second loop never touches the component array while objects are
    // being destroyed.
    vector_labeled<int> components;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Component* component = gameObject.GetComponentAtIndex(i))
            components.push_back(component->GetInstanceID());
    for (int component : components)
        if (Object* object = Object::FindByInstanceIDNoLock(component))
            Object::Destroy(object);
    Object::Destroy(&gameObject);
}

// The class name of a script dependent is its script class's.
std::string ScriptClassName(MonoClass* scriptClass)
{
    std::string nameSpace, name;
    if (ComponentScripting* scripting = GetComponentScripting())
        scripting->GetClassNamespaceAndName(scriptClass, nameSpace, name);
    return name;
}

// Null when the behaviour's script cannot be described; ScriptRequires then reports no
// requirement.
MonoClass* ScriptClassOf(Component& behaviour)
{
    ScriptDescription description;
    return DescribeScript(GetScriptOfBehaviour(behaviour), description) ? description.scriptClass : nullptr;
}

// Whether the script class of a behaviour requires a type that component is.
bool ScriptRequires(MonoClass* scriptClass, Component& component)
{
    ComponentScripting* scripting = GetComponentScripting();
    if (scripting == nullptr || scriptClass == nullptr)
        return false;
    vector_labeled<MonoClass*> requiredTypes;
    scripting->GetRequiredComponentTypes(scriptClass, requiredTypes);
    for (MonoClass* type : requiredTypes)
        if (ComponentIsOfManagedClass(component, type))
            return true;
    return false;
}

// True while the component is still the object its ID names.
bool StillAlive(const Component* component, int instanceID)
{
    // Compares the pointer without dereferencing it, so it may be called after the component was
    // freed. An ID that now finds nothing or another object gives false.
    return FindLiveObjectByInstanceID(instanceID) == component;
}
} // namespace

bool CanRemoveComponent(Component& component, std::string* error)
{
    // This refusal leaves error as it was; the later ones fill it in.
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) < 0)
        return false;
    if (component.GetClassID() == ClassID::Transform)
    {
        if (error != nullptr)
            *error = "Can't destroy Transform component. If you want to destroy the game object please call 'Destroy' "
                     "on the game object instead. Destroying the transform component is not allowed.";
        return false;
    }

    const bool removedIsScript = IsScriptBehaviour(component);
    MonoClass* removedScriptClass = removedIsScript ? ScriptClassOf(component) : nullptr;
    std::string dependents;
    int sameKind = 0;
    // The component itself is visited too, so sameKind reaches 1 through it and a spare exists
    // only from 2 upwards.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component* other = gameObject->GetComponentAtIndex(i);
        if (other == nullptr)
            continue;
        const int otherClassID = gameObject->GetComponentClassIDAtIndex(i);
        const bool otherIsScript = IsScriptBehaviour(*other);
        MonoClass* otherScriptClass = otherIsScript ? ScriptClassOf(*other) : nullptr;

        const RequiredComponentList& required = GetRequiredComponents(otherClassID);
        std::string dependentName;
        // The binary search relies on the required list being sorted by class ID. Script
        // requirements are consulted only when the class requirement did not match, so a dependent
        // is named once.
        if (std::binary_search(required.begin(), required.end(), component.GetClassID()))
            dependentName = other->GetClassName();
        else if (otherIsScript && ScriptRequires(otherScriptClass, component))
            dependentName = ScriptClassName(otherScriptClass) + " (Script)";
        if (!dependentName.empty())
        {
            if (!dependents.empty())
                dependents += ", ";
            dependents += dependentName;
        }

        // Scripts are of the same kind when their script class matches, since the class ID alone
        // would not tell two different scripts apart. Other components compare class IDs.
        if (removedIsScript ? (otherIsScript && otherScriptClass == removedScriptClass)
                            : otherClassID == component.GetClassID())
            ++sameKind;
    }

    // A dependent blocks removal only when no second component of the kind remains. With two
    // components of class A and one that requires A, sameKind is 2 and one may go; the next
    // attempt counts 1 and is refused.
    if (dependents.empty() || sameKind > 1)
    {
        if (error != nullptr)
            error->clear();
        return true;
    }
    if (error != nullptr)
        *error = FormatString("Can't remove %s because %s depends on it", GetComponentTypeName(component).c_str(),
                              dependents.c_str());
    return false;
}

namespace
{
void DestroyComponentImmediate(Component& component, bool force)
{
    ComponentScripting* scripting = GetComponentScripting();
    if (IsScriptBehaviour(component) && scripting != nullptr && scripting->IsBehaviourBeingDestroyed(component))
    {
        ErrorString(kDestroyedMultipleTimes);
        return;
    }
    GameObject* gameObject = component.GetGameObjectPtr();
    // Without a game object there is no array to leave and nothing that could depend on the
    // component, so the check is skipped even when force is false.
    if (gameObject == nullptr)
    {
        component.WillDestroyComponent();
        Object::Destroy(&component);
        return;
    }
    // The hierarchy destruction already under way frees this component itself.
    if (gameObject->IsDestroying())
    {
        ErrorString(kDestroyedMultipleTimes);
        return;
    }
    if (!force)
    {
        std::string error;
        if (!CanRemoveComponent(component, &error))
        {
            ErrorStringWithInstanceID(error, component.GetInstanceID());
            return;
        }
    }

    // A script may destroy the component from inside either call.
    const int instanceID = component.GetInstanceID();
    // Components of an inactive game object get only the WillDestroyComponent warning.
    if (gameObject->IsActive())
    {
        component.Deactivate(Orrex::kDeactivateComponentDestroyed);
        if (!StillAlive(&component, instanceID))
            return;
    }
    component.WillDestroyComponent();
    if (!StillAlive(&component, instanceID))
        return;

    // Looked up afresh, because the calls above may have run scripts that changed the component
    // array and shifted the index.
    gameObject = component.GetGameObjectPtr();
    const int index = gameObject != nullptr ? gameObject->GetComponentIndex(&component) : -1;
    // A component no longer listed is logged but still destroyed below.
    if (index < 0)
        ErrorString("Component Removing internal failure");
    else
        gameObject->RemoveComponentAtIndex(index);
    Object::Destroy(&component);
}
} // namespace

void DestroyObjectImmediateChecked(Object* object, bool force)
{
    // Tested before null, so a null object is also reported during a blocked callback, with ID 0.
    if (Object::IsImmediateDestroyBlocked())
    {
        ErrorStringWithInstanceID("Destroying object immediately is not permitted during physics trigger and contact "
                                  "callbacks. You must use Destroy instead.",
                                  object != nullptr ? object->GetInstanceID() : 0);
        return;
    }
    if (object == nullptr)
        return;
    if (Component* component = DynamicObjectCast<Component>(object))
    {
        DestroyComponentImmediate(*component, force);
        return;
    }
    // force has no effect from here on; it matters only for components.
    if (GameObject* gameObject = DynamicObjectCast<GameObject>(object))
    {
        if (gameObject->IsDestroying())
            ErrorString(kDestroyedMultipleTimes);
        else
            DestroyGameObjectHierarchy(*gameObject);
        return;
    }
    if (object->IsDerivedFrom(ClassID::AssetBundle))
    {
        ErrorStringWithInstanceID("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to "
                                  "destroy an asset bundle.",
                                  object->GetInstanceID());
        return;
    }
    Object::Destroy(object);
}

void DestroyGameObjectHierarchy(GameObject& gameObject)
{
    WillDestroyGameObjectHierarchy(gameObject);
    // Done after all warnings and before any freeing, so the surviving parent does not keep a
    // freed child. Lower transforms need no detaching, as their parents go too.
    if (Component* transform = gameObject.FindComponentOfExactClass(ClassID::Transform))
        transform->RemoveFromHierarchyParent();
    DestroyGameObjectRecursive(gameObject);
}

void DeleteGameObjectAndComponents(GameObject& gameObject)
{
    Object::LockInstanceIDMap();
    // Walks the live array, so deleting a component must not add or remove entries here.
    for (const GameObject::ComponentPair& pair : gameObject.GetComponentContainer())
    {
        // Only what is in memory; an unresolved ID is not loaded for this.
        TaggedObjectPtr<Component> link = pair.component;
        Object* component = link.IsResolved() ? link.Resolve() : Object::FindByInstanceIDNoLock(link.GetInstanceID());
        if (component != nullptr)
            DeleteObject(component);
    }
    DeleteObject(&gameObject);
    Object::UnlockInstanceIDMap();
}
