/*
 * Decides whether engine objects match a managed type by comparing managed classes. The component
 * search walks the game object in index order and stops at the first match; ManagedTypeQuery uses
 * it and maps the wrapper back to its native object.
 */
#include "Runtime/Mono/ManagedTypeMatching.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

using Orrex::GameObject;

namespace
{
bool IsSameOrSubclassWithInterfaces(MonoClass* klass, MonoClass* type)
{
    // The last argument makes implemented interfaces count. A null on either side matches nothing.
    return klass != nullptr && type != nullptr && mono_class_is_subclass_of(klass, type, true);
}
} // namespace

MonoObject* GetComponentForScripts(GameObject& gameObject, MonoClass* type)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Orrex::Component* component = gameObject.GetComponentAtIndex(i);
        if (component == nullptr)
            continue;
        const int classID = gameObject.GetComponentClassIDAtIndex(i);
        MonoClass* klass = nullptr;
        if (Object::IsDerivedFromClassID(classID, ClassID::MonoBehaviour))
        {
            // The class ID tells only that this is a script, so the class has to come from the
            // instance.
            MonoObject* instance = GetOrCreateManagedWrapper(component);
            klass = instance != nullptr ? mono_object_get_class(instance) : nullptr;
        }
        else
        {
            // Classes alone are compared: wrappers are made only for a match.
            klass = ManagedClassForClassID(classID);
        }
        if (IsSameOrSubclassWithInterfaces(klass, type))
            return GetOrCreateManagedWrapper(component);
    }
    return nullptr;
}

bool ManagedTypeQuery::IsOfType(Object& asset)
{
    MonoObject* wrapper = GetOrCreateManagedWrapper(&asset);
    return wrapper != nullptr && IsSameOrSubclassWithInterfaces(mono_object_get_class(wrapper), m_Type);
}

Object* ManagedTypeQuery::FindComponent(GameObject& gameObject)
{
    // A search without a match gives a null wrapper, which becomes a null object here.
    return NativeObjectOfWrapper(GetComponentForScripts(gameObject, m_Type));
}
