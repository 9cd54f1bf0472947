// Bindings of OrrexEngine.Caching that do more than forward: the named
// clean and the index.
#include "Runtime/Export/web/ScriptingCacheIndex.h"
#include "Runtime/Settings/CachingManager.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

#include <string>

// Only a cache of the index, named by its folder alone: never a path.
MonoBoolean OrrexEngine_Caching_CleanNamedCache(MonoString* name)
{
    const std::string folder = ManagedStringToUtf8(name);
    // These names are turned down before the index is consulted, so "..", or "a/b" with its
    // separator, returns false without reaching DeleteCacheFolder.
    if (folder.empty() || folder == "." || folder == ".." || folder.find('/') != std::string::npos)
        return false;
    CachingManager& manager = GetCachingManager();
    for (const auto& cache : manager.GetCacheIndex())
    {
        // The match returns at once with the result of the deletion, so the loop does not go on
        // over an index that the deletion may have changed. A name that matches no entry falls
        // through to false.
        if (cache->GetName() == folder)
            return manager.DeleteCacheFolder(folder);
    }
    return false;
}

MonoArray* OrrexEngine_Caching_get_index()
{
    const auto& caches = GetCachingManager().GetCacheIndex();
    MonoArray* index = NewValueArray(GetMonoManager().GetCommonClasses().cacheIndex, nullptr, caches.size(),
                                     sizeof(ScriptingCacheIndex));
    if (index == nullptr)
        return nullptr;
    for (size_t i = 0; i < caches.size(); ++i)
    {
        // mono_array_get yields the element itself, so binding it to a reference makes the writes
        // below land in the managed array, not in a copy.
        ScriptingCacheIndex& entry = mono_array_get(index, ScriptingCacheIndex, i);
        entry.bytesUsed = int(uint32_t(caches[i]->GetSpaceUsed()));
        entry.expires = caches[i]->GetExpirationTime();
        // The name is a managed reference stored inside a heap array, so it goes through the write
        // barrier to keep the collector informed; the two plain integers need none.
        mono_gc_wbarrier_generic_store(&entry.name, reinterpret_cast<MonoObject*>(NewManagedString(caches[i]->GetName().c_str())));
    }
    return index;
}
