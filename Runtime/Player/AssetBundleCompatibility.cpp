/*
 * Compares the serialization hashes stored in a bundle with those of the running player, classes
 * in one function and scripts in the other. Both only clear a flag on a mismatch and carry on, so
 * a single failed load names each outdated type in the log. FinishBundle runs both and unloads the
 * bundle when either returns false.
 */
#include "Runtime/Player/AssetBundleCompatibility.h"

#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Player/LoadedScriptLookup.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

bool CheckClassCompatibility(const vector_labeled<AssetBundle::ClassHash, kMemFile>& classes)
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    bool compatible = true;
    for (const AssetBundle::ClassHash& record : classes)
    {
        const uint32_t supported = settings != nullptr ? settings->GetRuntimeClassHash(record.first) : 0;
        // Zero also results when there are no build settings, and then every class passes. With a
        // supported hash of 0x10, a record of 0x10 passes and one of 0x20 fails.
        if (supported == 0 || supported == record.second)
            continue;
        WarningString(FormatString("AssetBundle loading failed because the %s class serialization hash does not "
                                   "match. Supported: %08x, loading: %08x\n",
                                   Object::GetClassNameByID(record.first), supported, record.second));
        compatible = false;
    }
    return compatible;
}

bool CheckScriptCompatibility(const vector_labeled<AssetBundleScriptInfo, kMemFile>& scripts)
{
    bool compatible = true;
    for (const AssetBundleScriptInfo& record : scripts)
    {
        LoadedScriptFacts script;
        // The lookup comes first because script is read only after it succeeds. Unlike for
        // classes, a player hash of 0 is compared like any other.
        if (!FindLoadedScript(record.className, record.nameSpace, record.assemblyName, &script) ||
            script.propertiesHash == record.hash)
            continue;
        WarningString(FormatString("AssetBundle loading failed because the %s script serialization hash does not "
                                   "match. Supported: %08x, loading: %08x\n",
                                   script.fullClassName.c_str(), script.propertiesHash, record.hash));
        compatible = false;
    }
    return compatible;
}
