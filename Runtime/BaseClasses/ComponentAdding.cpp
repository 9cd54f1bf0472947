/*
 * Adds engine components and script behaviours to game objects, and creates game objects with a
 * starting set of components. Names are first resolved to a class ID or a script and then go
 * through AddComponent, which runs the checks, adds missing requirements by calling itself, and
 * leaves creation and attachment to ProduceComponent. A refusal comes back as a null result, and
 * loops that carry on after a failure log the reason and take the next entry. Facts about scripts
 * come from the installed scripting host; without one, AddComponent refuses script behaviours.
 */
#include "Runtime/BaseClasses/ComponentAdding.h"

#include "Runtime/BaseClasses/ComponentRequirements.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <cstring>
#include <strings.h>

using Orrex::Component;
using Orrex::GameObject;

namespace
{
const char kEngineNamespace[] = "OrrexEngine";
// The dot belongs to the prefix, so a name that merely begins with the same letters, such as
// "OrrexEngineTools", is left whole.
const char kEnginePrefix[] = "OrrexEngine.";

// Overwrites the text and does not append to it, so a string used for several attempts holds only
// the last refusal. Null means the caller wants no text.
void SetError(std::string* error, const std::string& message)
{
    if (error != nullptr)
        *error = message;
}

bool IsComponentClass(int classID)
{
    return Object::IsDerivedFromClassID(classID, ClassID::Component);
}

// The script checks of AddComponent; false after writing the refusal.
bool CheckScriptCanBeAdded(MonoScript* script, const ScriptDescription& description, bool described, std::string* error)
{
    // Must come first: without a successful description the fields may still hold their defaults,
    // and the default status is kScriptClassUsable, which would pass the status tests below.
    if (script == nullptr || !described)
    {
        SetError(error, "Can't add script behaviour because the script couldn't be found.");
        return false;
    }
    const char* name = description.name.c_str();
    // Tested ahead of the general status branch, where the value 4 matches none of the named cases
    // and would end in the last else, with a message about the wrong base class.
    if (description.status == kScriptFileNameMismatch)
    {
        SetError(error, FormatString("Can't add script behaviour %s. The scripts file name does not match the name of "
                                     "the class defined in the script!",
                                     name));
        return false;
    }
    // Inside this branch the editor flag outranks the status: a script with status -1 and
    // isEditorScript set is reported as an editor script, not as uncompiled. The flag is only read
    // to pick the message.
    if (description.status != kScriptClassUsable)
    {
        if (description.isEditorScript)
            SetError(error, FormatString("Can't add script behaviour %s because it is an editor script. To attach a "
                                         "script it needs to be outside the 'Editor' folder.",
                                         name));
        else if (description.status == kScriptNotCompiled)
            SetError(error, FormatString("Script %s has not finished compilation yet. Please wait until compilation of "
                                         "the script has finished and try again.",
                                         name));
        else if (description.status == kScriptClassAbstractOrInterface && description.isInterface)
            SetError(error, FormatString("Can't add script behaviour %s. The script can't be an interface!", name));
        else if (description.status == kScriptClassAbstractOrInterface)
            SetError(error, FormatString("Can't add script behaviour %s. The script class can't be abstract!", name));
        else
            SetError(error, FormatString("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!",
                                         name));
        return false;
    }
    // A usable status does not prove that there is a class. AddComponent passes scriptClass on to
    // AddScriptRequirements after this check, so null has to stop here.
    if (description.scriptClass == nullptr)
    {
        SetError(error, FormatString("Can't add script behaviour '%s'. The script needs to derive from MonoBehaviour!",
                                     name));
        return false;
    }
    if (description.isGeneric)
    {
        SetError(error, FormatString("Can't add script behaviour '%s'. Generic MonoBehaviours are not supported.", name));
        return false;
    }
    return true;
}

// A component of a subclass counts as a match too, because ComponentIsOfManagedClass accepts
// derived classes. Slots whose component does not resolve are passed over.
bool AnyComponentIsOfManagedClass(GameObject& gameObject, MonoClass* managedClass)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentAtIndex(i);
        if (component != nullptr && ComponentIsOfManagedClass(*component, managedClass))
            return true;
    }
    return false;
}

// The types a script class's requirement attributes name, added in attribute
// order; a failure is logged and the next attribute served.
void AddScriptRequirements(GameObject& gameObject, MonoClass* scriptClass)
{
    ComponentScripting* scripting = GetComponentScripting();
    if (scripting == nullptr)
        return;
    vector_labeled<MonoClass*> requiredTypes;
    scripting->GetRequiredComponentTypes(scriptClass, requiredTypes);
    for (MonoClass* requiredType : requiredTypes)
    {
        // Asked anew for each attribute, since a component added for an earlier one may already
        // satisfy this one. Two attributes naming the same type therefore add it once.
        if (AnyComponentIsOfManagedClass(gameObject, requiredType))
            continue;
        std::string nameSpace, name;
        scripting->GetClassNamespaceAndName(requiredType, nameSpace, name);
        int classID = Object::GetClassIDByName(name.c_str());
        MonoScript* requiredScript = nullptr;
        // The engine class is used only when the namespace matches (ignoring case), the name is
        // registered and the class is a component. A script class called Camera outside that
        // namespace thus goes to the script lookup and is not mistaken for the engine's Camera.
        if (strcasecmp(nameSpace.c_str(), kEngineNamespace) != 0 || classID < 0 || !IsComponentClass(classID))
        {
            requiredScript = scripting->FindScriptForClass(requiredType);
            // A type without a script asset is skipped with no log line, unlike the failures
            // below.
            if (requiredScript == nullptr)
                continue;
            classID = ClassID::MonoBehaviour;
        }
        std::string localError;
        // The concreteness check runs first so that an abstract type is answered with the
        // subclasses to choose from, not with AddComponent's general message. AddComponent then
        // serves the requirements of the required type before attaching it.
        if (!CheckRequiredComponentIsConcrete(gameObject, classID, &localError) ||
            AddComponent(gameObject, classID, requiredScript, &localError) == nullptr)
            ErrorString(localError);
    }
}
} // namespace

// The class, duplicate and editability checks come before anything is created. Requirements are
// attached before the component itself, so it finds them present when ProduceComponent resets and
// loads it.
Component* AddComponent(GameObject& gameObject, int classID, MonoScript* script, std::string* error)
{
    const char* className = Object::GetClassNameByID(classID);
    if (!IsComponentClass(classID))
    {
        SetError(error, FormatString("Can't add component because '%s' is not derived from Component.", className));
        return nullptr;
    }
    // The count includes components derived from classID, while the exemption is looked up for the
    // exact class. MonoBehaviour is exempt, so one game object can carry many scripts.
    if (gameObject.CountDerivedComponents(classID) > 0 && !DoesComponentAllowMultiple(classID))
    {
        SetError(error, FormatString("Can't add component '%s' to %s because such a component is already added to the "
                                     "game object!",
                                     className, gameObject.GetName()));
        return nullptr;
    }
    // Both conditions are needed: a persistent game object that is not marked kNotEditable still
    // accepts components.
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & kNotEditable) != 0)
    {
        SetError(error, FormatString("Can't add component '%s' to %s because the game object is a generated prefab and "
                                     "can only be modified through an AssetPostprocessor.",
                                     className, gameObject.GetName()));
        return nullptr;
    }

    // Copied: adding a requirement may not change the table, but the reference
    // must not depend on that.
    const RequiredComponentList required = GetRequiredComponents(classID);
    // Each call serves its own requirements first. With those classes registered, ConstantForce on
    // an object without components asks for Rigidbody, whose call asks for Transform, so the order
    // of attachment is Transform, Rigidbody, ConstantForce.
    for (int requiredClassID : required)
    {
        // A component derived from the required class satisfies the requirement as well.
        if (gameObject.CountDerivedComponents(requiredClassID) > 0)
            continue;
        std::string localError;
        if (!CheckRequiredComponentIsConcrete(gameObject, requiredClassID, &localError) ||
            AddComponent(gameObject, requiredClassID, nullptr, &localError) == nullptr)
        {
            ErrorString(localError);
            return nullptr;
        }
    }

    if (classID == ClassID::MonoBehaviour)
    {
        ScriptDescription description;
        const bool described = DescribeScript(script, description);
        if (!CheckScriptCanBeAdded(script, description, described, error))
            return nullptr;
        // Safe to pass on only after the script checks, which guarantee a non-null class. Failures
        // in here are logged and do not stop the behaviour from being added, in contrast to the
        // class requirements above.
        AddScriptRequirements(gameObject, description.scriptClass);
    }

    const ClassTypeRecord* record = Object::GetClassTypeRecord(classID);
    // A class without a record passes this test; ProduceComponent still refuses it when creation
    // yields no component.
    if (record != nullptr && record->isAbstract)
    {
        SetError(error, FormatString("Cannot add component of type '%s' because it is abstract. Add component of type "
                                     "that is derived from '%s' instead.",
                                     className, className));
        return nullptr;
    }
    return ProduceComponent(gameObject, classID, script, error);
}

// On success the error text stays untouched. On failure the names are joined for the message:
// derived classes A and B give "'A' or 'B'".
bool CheckRequiredComponentIsConcrete(GameObject& gameObject, int classID, std::string* error)
{
    const ClassTypeRecord* record = Object::GetClassTypeRecord(classID);
    if (record == nullptr || !record->isAbstract)
        return true;
    vector_labeled<int> concrete;
    Object::FindAllDerivedClasses(classID, concrete, true);
    std::string names;
    for (int derived : concrete)
    {
        if (!names.empty())
            names += " or ";
        names += std::string("'") + Object::GetClassNameByID(derived) + "'";
    }
    SetError(error, FormatString("Adding component failed. Add required component of type %s to the game object '%s' "
                                 "first.",
                                 names.c_str(), gameObject.GetName()));
    return false;
}

Component* ProduceComponent(GameObject& gameObject, int classID, MonoScript* script, std::string* error)
{
    Object* produced = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    Component* component = DynamicObjectCast<Component>(produced);
    if (component == nullptr)
    {
        // Only a class that is no component produces something else here.
        Object::Destroy(produced);
        SetError(error, FormatString("Can't add component because the component '%s' can't be produced.",
                                     Object::GetClassNameByID(classID)));
        return nullptr;
    }
    // This first Reset gives the component its default values before AddComponentInternal runs
    // PostLoad and announces it to the other components.
    component->Reset();
    // Attached before the script is bound, so the scripting host receives a behaviour that already
    // has its game object.
    gameObject.AddComponentInternal(component);
    if (IsScriptBehaviour(*component))
        if (ComponentScripting* scripting = GetComponentScripting())
            scripting->SetBehaviourScript(*component, script);
    // Reset and PostLoad again, now that a script behaviour knows its script.
    component->Reset();
    component->ResetHook();
    // PostLoad has already run once inside AddComponentInternal, so a component's PostLoad has to
    // bear being called again on an attached component.
    component->PostLoad(4);
    return component;
}

// Engine classes win over scripts: a script is looked up only when the name is no registered
// component class.
Component* AddComponentByName(GameObject& gameObject, const char* name, std::string* error)
{
    // Compares 12 characters, the array size of 13 less the terminating zero. "OrrexEngine.Camera"
    // becomes "Camera"; the match is case-sensitive and the prefix is dropped once.
    if (std::strncmp(name, kEnginePrefix, sizeof(kEnginePrefix) - 1) == 0)
        name += sizeof(kEnginePrefix) - 1;
    const int classID = Object::GetClassIDByName(name);
    if (classID >= 0 && IsComponentClass(classID))
        return AddComponent(gameObject, classID, nullptr, error);
    if (ComponentScripting* scripting = GetComponentScripting())
        if (MonoScript* script = scripting->FindScriptByClassName(name))
            return AddComponent(gameObject, ClassID::MonoBehaviour, script, error);
    // Reached when no script was found either. A negative ID means the name is not registered;
    // otherwise it names a class that is no component, such as GameObject.
    if (classID < 0)
        SetError(error, FormatString("Can't add component because class '%s' doesn't exist!", name));
    else
        SetError(error, FormatString("Can't add component because '%s' is not derived from Component.", name));
    return nullptr;
}

void AddComponentsByName(GameObject& gameObject, const char* const* names)
{
    for (; names != nullptr && *names != nullptr; ++names)
    {
        // A fresh string for each name, so a log line cannot carry the text of an earlier failure.
        std::string error;
        if (AddComponentByName(gameObject, *names, &error) == nullptr)
            ErrorString(error);
    }
}

GameObject& CreateGameObjectWithHideFlags(const char* name, bool activate, int hideFlags,
                                          const char* const* componentNames)
{
    GameObject& gameObject =
        *static_cast<GameObject*>(Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject.SetHideFlags(hideFlags);
    gameObject.Reset();
    gameObject.SetName(name);
    gameObject.PostLoad(4);
    // Activated while the list is still empty: each component added below then gets PostLoad with
    // kPostLoadActivated straight away. On an object left inactive it gets
    // kPostLoadAddedToInactive.
    if (activate)
        gameObject.Activate();
    AddComponentsByName(gameObject, componentNames);
    return gameObject;
}

GameObject& CreateGameObject(const char* name, const char* const* componentNames)
{
    return CreateGameObjectWithHideFlags(name, true, 0, componentNames);
}

void ResetAndPostLoadObject(Object& object)
{
    object.Reset();
    object.ResetHook();
    object.PostLoad(0);
}

// A script behaviour is judged by the class its script asset describes, not by its managed
// instance, so the answer does not depend on an instance existing. If either class is unknown the
// result is false.
bool ComponentIsOfManagedClass(Component& component, MonoClass* managedClass)
{
    ComponentScripting* scripting = GetComponentScripting();
    if (scripting == nullptr || managedClass == nullptr)
        return false;
    MonoClass* componentClass = nullptr;
    if (IsScriptBehaviour(component))
    {
        ScriptDescription description;
        if (DescribeScript(scripting->GetBehaviourScript(component), description))
            componentClass = description.scriptClass;
    }
    else
    {
        componentClass = scripting->GetCommonClass(component.GetClassID());
    }
    return componentClass != nullptr && scripting->IsSameOrSubclass(componentClass, managedClass);
}

std::string GetComponentTypeName(Component& component)
{
    ScriptDescription description;
    // When the script cannot be described, a script behaviour falls through to its engine class
    // name.
    if (IsScriptBehaviour(component) && DescribeScript(GetScriptOfBehaviour(component), description))
        return description.name + " (Script)";
    return component.GetClassName();
}
