/*
 * Finds assets by path through the resource manager, filters them with a type query and loads what
 * the chosen ones depend on. An entry is first loaded and matched, and its dependencies follow
 * only when it gives a result. Unloading works by instance ID and does not use the manager.
 */
#include "Runtime/Settings/Resources.h"

#include "Runtime/Settings/ResourceManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

namespace
{
// What one entry gives: its asset loaded and matched.
Object* MatchEntry(const PPtr<Object>& entry, ResourceTypeQuery& query)
{
    // The conversion from PPtr resolves the reference, loading the asset if needed; null means it
    // could not be had.
    Object* asset = entry;
    return asset != nullptr ? query.Match(*asset) : nullptr;
}
} // namespace

Object* LoadResource(const std::string& path, ResourceTypeQuery& query)
{
    ResourceManager* manager = GetResourceManagerPtr();
    if (manager == nullptr)
        return nullptr;
    ResourceManager::Range range = manager->GetPathRange(path);
    // Several assets can share one path, so a type mismatch moves on to the next entry instead of
    // ending the search.
    for (ResourceManager::Container::const_iterator it = range.first; it != range.second; ++it)
    {
        if (Object* result = MatchEntry(it->second, query))
        {
            // Uses the entry's ID, not the result's: the result may be a component, while
            // dependencies are listed under the asset.
            manager->PreloadDependencies(it->second.GetInstanceID());
            return result;
        }
    }
    return nullptr;
}

bool IsResourcePathUnder(const std::string& key, const std::string& path)
{
    // Also keeps the indexing below within the key.
    if (key.size() < path.size())
        return false;
    for (size_t i = 0; i < path.size(); ++i)
        if (ToLower(key[i]) != ToLower(path[i]))
            return false;
    // The slash test stops partial names from matching: "ui/icon" is under "ui", but "uifont" is
    // not, because its third character is 'f'.
    return key.size() == path.size() || path.empty() || key[path.size()] == '/';
}

void LoadAllResources(const std::string& path, ResourceTypeQuery& query, vector_labeled<Object*>* results)
{
    ResourceManager* manager = GetResourceManagerPtr();
    if (manager == nullptr)
        return;
    const std::string lowered = ToLower(path);
    // Matching loads objects; walk a copy so that no load can disturb it.
    vector_labeled<std::pair<std::string, PPtr<Object>>> entries;
    for (const ResourceManager::Container::value_type& entry : manager->GetContainer())
        if (IsResourcePathUnder(entry.first, lowered))
            entries.push_back(entry);
    for (const auto& entry : entries)
    {
        if (Object* result = MatchEntry(entry.second, query))
        {
            results->push_back(result);
            manager->PreloadDependencies(entry.second.GetInstanceID());
        }
    }
}

bool UnloadResourceAsset(int instanceID)
{
    // Searches memory alone, so asking to unload an absent asset does not load it.
    Object* object = Object::FindByInstanceIDNoLock(instanceID);
    if (object == nullptr)
        return false;
    if (object->IsDerivedFrom(ClassID::GameObject) || object->IsDerivedFrom(ClassID::Component) ||
        object->IsDerivedFrom(ClassID::GameManager))
    {
        ErrorStringWithInstanceID(FormatString("Resources.UnloadAsset can only unload assets; '%s' (%s) is not one",
                                               object->GetName(), object->GetClassName()),
                                  instanceID);
        return false;
    }
    Object::DestroyLocked(object);
    return true;
}
