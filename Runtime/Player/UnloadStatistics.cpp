/*
 * Counts the objects in memory and prints the totals by class and by category to the console. An
 * object falls into one category, tested in the order built-in, not saved, asset, scene object.
 * Assets are split further by their managed twin and by a mark the unload pass leaves on them, so
 * that split depends on the latest pass.
 */
#include "Runtime/Player/UnloadUnusedAssets.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Player/UnusedAssetMarking.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

namespace
{
// With the built-in resources file, the files whose objects count as built-in
// resources. Compared ignoring case, as the path table matches names: it keeps
// the spelling a file was first named with ("Library/..." from the built-in
// store).
const char* const kEditorResourcesPath = "library/orrex editor resources";

bool IsBuiltinResourcesFile(const std::string& path)
{
    return StrICmp(path.c_str(), kEditorResourcesPath) == 0 || StrICmp(path.c_str(), kBuiltinResourcesPath) == 0;
}

struct UnloadCounts
{
    int managedAssets = 0;
    int nativeAssets = 0;
    int bothAssets = 0;
    int sceneObjects = 0;
    int builtinResources = 0;
    int notSaved = 0;
};
} // namespace

void DumpUnloadStatistics()
{
    vector_labeled<Object*> objects;
    Object::FindAllDerivedObjectPointers(ClassID::Object, &objects, false);
    PersistentManager* persistent = GetPersistentManager();

    map_labeled<int, int, kMemGarbageCollector> classCounts;
    UnloadCounts counts;
    for (Object* object : objects)
    {
        // Without a persistent manager no path can be looked up, and built-in objects fall into
        // the other categories.
        if (persistent != nullptr)
        {
            const std::string path = persistent->GetPathNameForInstanceID(object->GetInstanceID());
            if (IsBuiltinResourcesFile(path))
            {
                ++counts.builtinResources;
                // Skips the class count too, so the class lines leave built-in resources out.
                continue;
            }
        }
        ++classCounts[object->GetClassID()];
        // Tested before persistence, so an asset that is not saved counts here and not among the
        // assets.
        if (IsNotSaved(*object))
            ++counts.notSaved;
        else if (object->IsPersistent())
        {
            // No twin means C++ only. With a twin, the mark decides: the pass sets it in debug
            // mode 1 or higher on objects that only scripts held, and the rest count as both.
            if (object->GetCachedManagedTwin() == nullptr)
                ++counts.nativeAssets;
            else if (HasUnusedAssetMark(*object, kMarkHeldByManaged))
                ++counts.managedAssets;
            else
                ++counts.bothAssets;
        }
        else
            ++counts.sceneObjects;
    }

    ConsolePrintf("\n\nDumping class types:\n");
    for (const auto& entry : classCounts)
        if (entry.second > 0)
            ConsolePrintf("\tClass: %s Count: %d\n", Object::GetClassNameByID(entry.first), entry.second);

    ConsolePrintf("\n\n --- Resources.UnloadUnusedAssets overview\n");
    // With 3 managed, 5 native and 2 both, this prints 10.
    ConsolePrintf("Assets: %d (In memory because a script or component references it)\n",
                  counts.managedAssets + counts.nativeAssets + counts.bothAssets);
    ConsolePrintf("\tReferenced by Managed: %d C++: %d Both: %d\n", counts.managedAssets, counts.nativeAssets,
                  counts.bothAssets);
    ConsolePrintf("Scene Objects: %d (Does it increase? User probably called DontDestroyOnLoad) \n", counts.sceneObjects);
    ConsolePrintf("Builtin resources: %d (Referenced by scene objects, they are never unloaded by design. Maximum 2-3 "
                  "mb)\n",
                  counts.builtinResources);
    ConsolePrintf("Objects with HideFlags.DontSave: %d\n", counts.notSaved);
}
