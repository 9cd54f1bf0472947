/*
 * Turns script requests for game objects and components into native calls and writes what went
 * wrong to the log. Both ways of adding a component hand the native adder an error string and log
 * it against the game object when nothing was added. The way by type first sorts the managed class
 * into engine class or script, since the two need different native class IDs and only a script
 * carries a script record.
 */
#include "Runtime/Export/core/GameObjectExport.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <string>

using Orrex::Component;
using Orrex::GameObject;

namespace
{
// Scripts see these lines at these places, whichever file holds the code.
const char* const kExportSource = "Runtime/Export/core/GameObjectExport";
const int kAddComponentByNameLine = 29;
const int kAddComponentByTypeLine = 69;
const int kPlayAnimationLine = 390;
const int kStopAnimationLine = 397;
} // namespace

GameObject& CreateGameObjectForScript(MonoString* name)
{
    // The default survives only because the conversion below is skipped for null.
    std::string utf8 = "New Game Object";
    if (name != nullptr)
        ManagedStringToStdString(name, utf8);
    // The null entry ends the list, so further component names go before it.
    const char* const components[] = {"Transform", nullptr};
    return CreateGameObject(utf8.c_str(), components);
}

Component* AddComponentForScript(GameObject& gameObject, MonoReflectionType* type)
{
    MonoClass* klass = ManagedClassOfType(type);
    if (klass == nullptr)
        return nullptr;
    std::string error;
    Component* added = nullptr;
    if (IsEngineNonScriptClass(klass))
    {
        // The native class is looked up by the managed class's bare name, so the two names must
        // agree.
        added = AddComponent(gameObject, Object::GetClassIDByName(mono_class_get_name(klass)), nullptr, &error);
    }
    else
    {
        MonoScript* script = GetMonoManager().FindScriptForClass(klass);
        if (script == nullptr)
            script = CreateScriptForClass(klass);
        if (script != nullptr)
            added = AddComponent(gameObject, ClassID::MonoBehaviour, script, &error);
    }
    // Both branches meet here, so a failed engine class and a failed script are logged alike.
    if (added == nullptr)
        LogMessageString(error, 0, kExportSource, kAddComponentByTypeLine, kLogMode, gameObject.GetInstanceID());
    return added;
}

Component* AddComponentByNameForScript(GameObject& gameObject, const char* className)
{
    std::string error;
    Component* added = AddComponentByName(gameObject, className, &error);
    if (added == nullptr)
        LogMessageString(error, 0, kExportSource, kAddComponentByNameLine, kLogMode, gameObject.GetInstanceID());
    return added;
}

void LogPlayAnimationUnsupported()
{
    LogMessage("gameObject.PlayAnimation(); is not supported anymore. Use animation.Stop();", 0, kExportSource,
               kPlayAnimationLine, kErrorMode, 0, 0);
}

void LogStopAnimationUnsupported()
{
    LogMessage("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();", 0, kExportSource,
               kStopAnimationLine, kErrorMode, 0, 0);
}
