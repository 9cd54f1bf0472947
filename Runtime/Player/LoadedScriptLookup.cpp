/*
 * Answers script lookups through one replaceable function: the scripting manager's list by
 * default, or whatever a test has installed. FindLoadedScript picks between them afresh on each
 * call, so a change takes effect at the next lookup.
 */
#include "Runtime/Player/LoadedScriptLookup.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"

namespace
{
LoadedScriptLookup g_TestLookup = nullptr;

// The scripting manager's list of script assets, searched for the three names.
bool FindInScriptingHost(const std::string& className, const std::string& nameSpace, const std::string& assemblyName,
                         LoadedScriptFacts* facts)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return false;
    const MonoScript* script = manager->FindScript(className.c_str(), nameSpace.c_str(), assemblyName.c_str());
    if (script == nullptr)
        return false;
    // Written only once a script is found: on either false return above, the caller's facts keep
    // what they held before.
    facts->fullClassName = script->GetScriptFullClassName();
    facts->propertiesHash = script->GetPropertiesHash();
    return true;
}
} // namespace

bool FindLoadedScript(const std::string& className, const std::string& nameSpace, const std::string& assemblyName,
                      LoadedScriptFacts* facts)
{
    LoadedScriptLookup lookup = g_TestLookup != nullptr ? g_TestLookup : &FindInScriptingHost;
    return lookup(className, nameSpace, assemblyName, facts);
}

void SetLoadedScriptLookupForTests(LoadedScriptLookup lookup)
{
    g_TestLookup = lookup;
}
