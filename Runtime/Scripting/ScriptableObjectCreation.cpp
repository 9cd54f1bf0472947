// Scriptable objects made by scripts: MonoBehaviours without a game object
// whose script derives from ScriptableObject.
#include "Runtime/Scripting/ScriptingUtilities.h"

#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

namespace
{
// The checks of FindScriptForCreateInstance, for a script found by class or by name.
MonoScript* CheckScriptForCreateInstance(MonoScript* script, const char* className)
{
    // The order of the three checks decides which message is logged: the script must exist before
    // its type can be asked, and a wrong base class is reported ahead of a class that did not
    // load.
    if (script == nullptr)
    {
        ErrorString(FormatString("Instance of %s couldn't be created because there is no script with that name.",
                                 className));
        return nullptr;
    }
    // A script that derives from MonoBehaviour, for example, is refused here even when it
    // compiled.
    if (script->GetScriptType() != kScriptTypeScriptableObjectDerived)
    {
        ErrorString(FormatString("Instance of %s couldn't be created. The the script class needs to derive from "
                                 "ScriptableObject.",
                                 className));
        return nullptr;
    }
    if (script->GetClass() == nullptr)
    {
        ErrorString(FormatString("Instance of %s couldn't be created. All script needs to successfully compile first!",
                                 className));
        return nullptr;
    }
    return script;
}

// With existing null the behaviour gets a new managed instance; otherwise it is bound to the given
// object. The script is expected to have passed CheckScriptForCreateInstance.
MonoBehaviour& CreateScriptableObject(MonoScript& script, MonoObject* existing)
{
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(
        Object::CreateByClassID(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    // Must come before the initialization, which resets and wakes the instance that is bound here.
    behaviour.SetScript(PPtr<MonoScript>(&script), existing);
    InitializeNewScriptableObject(behaviour);
    return behaviour;
}

MonoObject* InstanceOfNewScriptableObject(MonoScript* script)
{
    // A null script has already been logged by the lookup that produced it, so it passes through
    // without a second message.
    if (script == nullptr)
        return nullptr;
    MonoBehaviour& behaviour = CreateScriptableObject(*script, nullptr);
    return behaviour.GetInstance();
}
} // namespace

MonoScript* FindScriptForCreateInstance(MonoClass* klass)
{
    if (klass == nullptr)
    {
        ErrorString("Instance couldn't be created because type was null.");
        return nullptr;
    }
    MonoManager* manager = GetMonoManagerPtr();
    MonoScript* script = manager != nullptr ? manager->FindScriptForClass(klass) : nullptr;
    // A game's data holds no script of the engine assembly's own scriptable
    // objects (a GUI skin made in code); one is made for the class.
    MonoClass* scriptableObject = manager != nullptr ? manager->GetCommonClasses().scriptableObject : nullptr;
    // Both conditions matter: a class from the game's own assembly that has no registered script
    // gets none made here, and is refused below as having no script.
    if (script == nullptr && scriptableObject != nullptr &&
        mono_class_get_image(klass) == mono_class_get_image(scriptableObject) &&
        mono_class_is_subclass_of(klass, scriptableObject, false))
        script = CreateScriptForClass(klass);
    // A script made just above goes through the same checks as a registered one.
    return CheckScriptForCreateInstance(script, mono_class_get_name(klass));
}

MonoObject* CreateScriptableObjectFromType(MonoReflectionType* type)
{
    return InstanceOfNewScriptableObject(FindScriptForCreateInstance(ManagedClassOfType(type)));
}

MonoObject* CreateScriptableObjectByName(const char* className)
{
    // The registered scripts are searched first; the engine assembly is tried only when none has
    // the name.
    MonoManager* manager = GetMonoManagerPtr();
    MonoScript* script = manager != nullptr ? manager->FindScriptByClassName(className) : nullptr;
    // As by type: a scriptable object of the engine assembly (a GUI skin
    // made in code) needs no script in the game's data.
    if (script == nullptr && manager != nullptr)
        if (MonoClass* klass = manager->FindEngineClassByName(className, true))
            return InstanceOfNewScriptableObject(FindScriptForCreateInstance(klass));
    // A script that is still null here was found in neither place, and the error names the class
    // as the caller wrote it.
    return InstanceOfNewScriptableObject(CheckScriptForCreateInstance(script, className));
}

void CheckScriptableObjectConstruction(MonoObject* managed)
{
    // A cached pointer that is already set means the object has its native twin; going on would
    // create a second one for the same managed object.
    if (managed == nullptr || !HasManagedObjectLayout() || GetCachedPtrOfWrapper(managed) != nullptr)
        return;
    MonoClass* klass = mono_object_get_class(managed);
    const char* nameSpace = mono_class_get_namespace(klass);
    const char* name = mono_class_get_name(klass);
    // Class Skin in namespace Game reads "Game.Skin ... instead of new Skin"; with an empty
    // namespace the dot is left out as well.
    WarningString(FormatString("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of "
                               "new %s.",
                               nameSpace, *nameSpace != '\0' ? "." : "", name, name));
    // The warning does not stop the construction. If the script is refused, its error is logged
    // too and the object stays without a native twin.
    if (MonoScript* script = FindScriptForCreateInstance(klass))
        CreateScriptableObject(*script, managed);
}

void InitializeNewScriptableObject(MonoBehaviour& behaviour)
{
    // The resets come first so that the default values are in place when PostLoad runs the
    // script's OnEnable and Awake.
    behaviour.Reset();
    behaviour.ResetHook();
    behaviour.PostLoad(4);
}
