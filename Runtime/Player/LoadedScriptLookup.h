#pragma once
// What the asset-bundle checks need of the scripts the scripting host has
// loaded: the one script of a class name, namespace and assembly name, with
// its full class name and the serialization hash of its properties
// (MonoScript's m_PropertiesHash). This is the one place that asks the
// scripting host: the scripting manager's list of script assets; without a
// scripting manager no script is found. Tests may install a stand-in. Main
// thread.

#include <cstdint>
#include <string>

struct LoadedScriptFacts
{
    // Namespace, ".", class name; the class name alone without a namespace.
    std::string fullClassName;
    uint32_t propertiesHash = 0;
};

// False when no loaded script has the three names.
bool FindLoadedScript(const std::string& className, const std::string& nameSpace, const std::string& assemblyName,
                      LoadedScriptFacts* facts);

// Null restores the host's lookup.
typedef bool (*LoadedScriptLookup)(const std::string& className, const std::string& nameSpace,
                                   const std::string& assemblyName, LoadedScriptFacts* facts);
void SetLoadedScriptLookupForTests(LoadedScriptLookup lookup);
