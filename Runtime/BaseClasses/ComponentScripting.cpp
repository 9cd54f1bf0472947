/*
 * Keeps the pointer to the installed scripting host and forwards questions about scripts to it.
 * The helpers check for a missing host first and then answer as if there were no script. The host
 * is not owned here and must outlive its installation.
 */
#include "Runtime/BaseClasses/ComponentScripting.h"

#include "Runtime/BaseClasses/Component.h"

namespace
{
ComponentScripting* g_ComponentScripting = nullptr;
}

void SetComponentScripting(ComponentScripting* scripting)
{
    g_ComponentScripting = scripting;
}

ComponentScripting* GetComponentScripting()
{
    return g_ComponentScripting;
}

bool DescribeScript(MonoScript* script, ScriptDescription& out)
{
    if (script == nullptr || g_ComponentScripting == nullptr)
        return false;
    return g_ComponentScripting->DescribeScript(script, out);
}

bool IsScriptBehaviour(const Orrex::Component& component)
{
    return component.IsDerivedFrom(ClassID::MonoBehaviour);
}

MonoScript* GetScriptOfBehaviour(Orrex::Component& component)
{
    if (!IsScriptBehaviour(component) || g_ComponentScripting == nullptr)
        return nullptr;
    return g_ComponentScripting->GetBehaviourScript(component);
}
