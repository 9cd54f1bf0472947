#include "Runtime/Misc/LoadedScriptLookup.h"

namespace
{
LoadedScriptLookup g_TestLookup = nullptr;

// The scripting manager's list of loaded scripts, searched for the three
// names, is where this answer comes from once script assets exist; there are
// none yet.
bool FindInScriptingHost(const std::string&, const std::string&, const std::string&, LoadedScriptFacts*)
{
    return false;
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
