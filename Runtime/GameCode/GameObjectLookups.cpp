/*
 * Answers each lookup by walking the live tagged list or a game object's components, and keeps no
 * results between calls. The camera search builds on the tag search and then filters by component
 * and enabled state. Script lookups and the printable form both go through DescribeScript to get
 * from a script to its class.
 */
#include "Runtime/GameCode/GameObjectLookups.h"

#include "Runtime/BaseClasses/ComponentScripting.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Core/Utilities/StringOperations.h"

using Orrex::Component;
using Orrex::GameObject;

GameObject* FindGameObjectWithTag(int tag)
{
    Orrex::GameObjectList& tagged = Orrex::GetActiveGameObjectLists().tagged;
    for (Orrex::GameObjectList::iterator i = tagged.begin(); i != tagged.end(); ++i)
        if (int(i->GetData()->GetTag()) == tag)
            return i->GetData();
    return nullptr;
}

void FindGameObjectsWithTag(int tag, vector_labeled<GameObject*>& out)
{
    Orrex::GameObjectList& tagged = Orrex::GetActiveGameObjectLists().tagged;
    for (Orrex::GameObjectList::iterator i = tagged.begin(); i != tagged.end(); ++i)
        if (int(i->GetData()->GetTag()) == tag)
            out.push_back(i->GetData());
}

Behaviour* FindMainCamera()
{
    vector_labeled<GameObject*> candidates;
    FindGameObjectsWithTag(kMainCameraTag, candidates);
    for (GameObject* gameObject : candidates)
    {
        // A candidate without a camera, or with a disabled one, does not end the search; the next
        // tagged object is tried.
        Behaviour* camera = DynamicObjectCast<Behaviour>(gameObject->QueryComponent(ClassID::Camera));
        if (camera != nullptr && camera->GetEnabled())
            return camera;
    }
    return nullptr;
}

Component* QueryComponentImplementation(GameObject& gameObject, int classID, MonoScript* script)
{
    // Script behaviours share one class ID, so that ID alone cannot tell one script from another;
    // they need the comparison of managed classes below.
    if (classID != ClassID::MonoBehaviour)
        return gameObject.QueryComponent(classID);
    ComponentScripting* scripting = GetComponentScripting();
    ScriptDescription description;
    // Without a class to compare with, the answer is null and not just some script behaviour.
    if (scripting == nullptr || !DescribeScript(script, description) || description.scriptClass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), ClassID::MonoBehaviour))
            continue;
        Component* behaviour = gameObject.GetComponentAtIndex(i);
        // A behaviour that has no instance class is passed over, and the search goes on with the
        // next component.
        MonoClass* instanceClass = behaviour != nullptr ? scripting->GetBehaviourInstanceClass(*behaviour) : nullptr;
        // The first match in component order wins, even when it is a subclass and an exact match
        // follows.
        if (instanceClass != nullptr && scripting->IsSameOrSubclass(instanceClass, description.scriptClass))
            return behaviour;
    }
    return nullptr;
}

Component* QueryComponentInGameObject(GameObject& gameObject, int classID)
{
    return gameObject.QueryComponent(classID);
}

std::string ObjectToString(Object* object)
{
    if (object == nullptr)
        return "null";
    // Stays empty when a behaviour's script cannot be described, so an object named Door then
    // prints as "Door ()".
    std::string type;
    Component* component = DynamicObjectCast<Component>(object);
    if (component != nullptr && IsScriptBehaviour(*component))
    {
        ScriptDescription description;
        if (DescribeScript(GetScriptOfBehaviour(*component), description))
            type = description.fullClassName;
    }
    else
    {
        type = std::string("OrrexEngine.") + object->GetClassName();
    }
    return FormatString("%s (%s)", object->GetName(), type.c_str());
}
