/*
 * Maps lower-cased paths to assets and keeps, beside that map, a list of what each asset needs
 * loaded. Lookups by path use the multimap, while PreloadDependencies finds an asset's entry by
 * binary search and recurses through its dependencies. That search relies on the list being sorted
 * by instance ID, so SortDependencies has to follow any change to it.
 */
#include "Runtime/Settings/ResourceManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>

IMPLEMENT_CLASS(ResourceManager)
IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)

namespace
{
// Sorting and searching must share this order, or the binary search would miss entries.
bool LessObject(const ResourceManager_Dependency& a, const ResourceManager_Dependency& b)
{
    return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
}
} // namespace

ResourceManager::ResourceManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

ResourceManager::~ResourceManager()
{
}

ResourceManager::Range ResourceManager::GetPathRange(const std::string& path) const
{
    return m_Container.equal_range(ToLower(path));
}

// A path that is already present gets a second entry; nothing is replaced.
void ResourceManager::AddResource(const std::string& path, int instanceID)
{
    m_Container.insert(std::make_pair(ToLower(path), PPtr<Object>(instanceID)));
}

void ResourceManager::AddDependencies(int instanceID, const vector_labeled<int>& dependencies)
{
    ResourceManager_Dependency entry;
    entry.m_Object.SetInstanceID(instanceID);
    for (int dependency : dependencies)
        entry.m_Dependencies.push_back(PPtr<Object>(dependency));
    m_DependentAssets.push_back(entry);
    SortDependencies();
}

void ResourceManager::SortDependencies()
{
    // Stable, so among entries with the same ID the one added first stays first, and that is the
    // one the search finds.
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(), &LessObject);
}

void ResourceManager::PreloadDependencies(int instanceID)
{
    set_labeled<int> visited;
    PreloadDependencies(instanceID, visited);
}

void ResourceManager::PreloadDependencies(int instanceID, set_labeled<int>& visited)
{
    if (visited.count(instanceID) != 0)
        return;
    ResourceManager_Dependency key;
    key.m_Object.SetInstanceID(instanceID);
    auto found = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), key, &LessObject);
    // lower_bound gives the first ID not below the wanted one, so a different ID here means the
    // asset has no list.
    if (found == m_DependentAssets.end() || found->m_Object.GetInstanceID() != instanceID)
        return;
    // Marked before recursing: if A needs B and B needs A, the second visit to A returns at once.
    visited.insert(instanceID);
    // Copied: a load may read this manager's own file again.
    const vector_labeled<PPtr<Object>, kMemResource> dependencies = found->m_Dependencies;
    for (const PPtr<Object>& dependency : dependencies)
    {
        const int id = dependency.GetInstanceID();
        if (Object::FindByInstanceIDNoLock(id) == nullptr)
            Object::LoadByInstanceID(id);
        // Done even for a dependency that was already in memory, since its own dependencies may
        // not be.
        PreloadDependencies(id, visited);
    }
}

ResourceManager* GetResourceManagerPtr()
{
    return static_cast<ResourceManager*>(GetManagerFromTable(kResourceManagerIndex));
}

ResourceManager& GetResourceManager()
{
    return *GetResourceManagerPtr();
}
