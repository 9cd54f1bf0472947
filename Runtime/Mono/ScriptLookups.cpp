// The scripting manager's lookups over its list of script assets.
#include "Runtime/Mono/MonoManager.h"

#include <cstring>

namespace
{
// The first live script the predicate accepts, in list order; references
// whose script no longer exists leave the list on the way.
template<class Matches>
MonoScript* FindInScripts(ScriptingManager::Scripts& scripts, Matches matches)
{
    for (ScriptingManager::Scripts::iterator entry = scripts.begin(); entry != scripts.end();)
    {
        MonoScript* script = entry->Dereference();
        if (script == nullptr)
        {
            entry = scripts.erase(entry);
            continue;
        }
        if (matches(*script))
            return script;
        ++entry;
    }
    return nullptr;
}
} // namespace

MonoScript* MonoManager::FindScriptForClass(MonoClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    return FindInScripts(m_Scripts, [klass](MonoScript& script) { return script.GetClass() == klass; });
}

MonoScript* MonoManager::FindScriptByClassName(const char* className)
{
    return FindInScripts(m_Scripts, [className](MonoScript& script) { return script.GetScriptClassName() == className; });
}

MonoScript* MonoManager::FindScript(const char* className, const char* nameSpace, const char* assemblyName)
{
    return FindInScripts(m_Scripts, [&](MonoScript& script) {
        return script.GetScriptClassName() == className && script.GetNameSpace() == nameSpace &&
               script.GetAssemblyName() == assemblyName;
    });
}
