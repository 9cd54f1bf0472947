#pragma once
// ResourceManager (class 147, manager slot 14): every asset of the project's
// resource folders under its lower-case path, with the assets each of them
// needs loaded alongside. Resources.Load and LoadAll search it. Listing an
// asset here never keeps it alive: its references are not followed when
// unused assets are marked. Main thread.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <map>
#include <string>

struct ResourceManager_Dependency
{
    PPtr<Object> m_Object;
    vector_labeled<PPtr<Object>, kMemResource> m_Dependencies;

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Object, "m_Object");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
    }
};

class ResourceManager : public GlobalGameManager
{
public:
    DECLARE_OBJECT_CLASS(ResourceManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()

    typedef std::multimap<std::string, PPtr<Object>, std::less<std::string>,
                          STLAllocator<std::pair<const std::string, PPtr<Object>>, kMemResource>>
        Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;

    ResourceManager(MemLabelId label, ObjectCreationMode mode);

    bool SkipsReferenceMarking() const override { return true; }

    // Entries whose key equals the path lower-cased (ASCII).
    Range GetPathRange(const std::string& path) const;
    const Container& GetContainer() const { return m_Container; }
    // Loads, depth first, what the asset needs; each asset once, so
    // dependency cycles end.
    void PreloadDependencies(int instanceID);

    // The key is lower-cased first. For run-time set-up and tests; files
    // bring their own lists.
    void AddResource(const std::string& path, int instanceID);
    void AddDependencies(int instanceID, const vector_labeled<int>& dependencies);

protected:
    ~ResourceManager() override;

private:
    void SortDependencies();
    void PreloadDependencies(int instanceID, set_labeled<int>& visited);

    Container m_Container;
    // Sorted by m_Object's instance ID.
    vector_labeled<ResourceManager_Dependency, kMemResource> m_DependentAssets;
};

template<class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    if (transfer.IsReading())
        SortDependencies();
}

// The manager in slot 14; null before it is loaded.
ResourceManager* GetResourceManagerPtr();
ResourceManager& GetResourceManager();
