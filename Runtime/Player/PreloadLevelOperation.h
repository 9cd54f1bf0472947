#pragma once
// The operations the preload manager runs for levels and assets: loading a
// level (replacing the scene, adding to it, or the first level from
// "mainData"), loading what one asset-bundle entry needs, and unloading the
// assets nothing uses any more.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Player/PreloadManager.h"

#include <string>

enum LoadLevelMode
{
    kReplaceLevel = 0,
    kAdditiveLevel = 1,
    kFirstLevel = 2,
    kAssetBundleAsset = 3,
};

typedef vector_labeled<int, kMemSerialization> InstanceIDList;

// The main-thread completions of a level load, one per mode; the engine's
// level switching installs them at start-up. An empty entry completes
// nothing but the operation itself.
struct LevelLoadCompletions
{
    void (*replaceLevel)(int levelIndex, const std::string& levelPath, const InstanceIDList& levelManagers);
    void (*additiveLevel)(const std::string& levelPath, const InstanceIDList& loadedObjects);
    void (*firstLevel)(const InstanceIDList& levelManagers);
};
LevelLoadCompletions& GetLevelLoadCompletions();

// One entry of an asset bundle's container: the range of the bundle's preload
// table that the asset needs, and the asset itself.
struct AssetBundleEntryInfo
{
    int preloadIndex;
    int preloadSize;
    int assetInstanceID;
};

// What the loading operations need of an asset bundle.
class AssetBundleEntries
{
public:
    virtual ~AssetBundleEntries() {}
    // The first entry of the name (compared in lower case); false when none.
    virtual bool FindEntry(const std::string& name, AssetBundleEntryInfo* info) const = 0;
    virtual AssetBundleEntryInfo GetMainAssetInfo() const = 0;
    virtual int GetPreloadTableSize() const = 0;
    virtual int GetPreloadInstanceID(int index) const = 0;
};

class PreloadLevelOperation : public PreloadManagerOperation
{
public:
    // Queues a load; the caller owns the returned reference.
    static PreloadLevelOperation* LoadLevel(const std::string& levelPath, const std::string& sharedAssetsPath,
                                            int levelIndex, LoadLevelMode mode, bool mustComplete);
    // Queues the load of what the entry needs, or returns an operation that is
    // already done when the name is unknown, the asset is live or needs nothing.
    static PreloadLevelOperation* LoadAssetBundleAsset(const AssetBundleEntries& bundle, const std::string& name);

    PreloadLevelOperation();

    void PerformOnLoadingThread() override;
    void FinishOnMainThread() override;
    bool NeedsMainThreadFinish() override { return !m_LevelPath.empty(); }
    bool MustCompleteImmediately() override { return m_MustComplete; }

    int GetLevelIndex() const { return m_LevelIndex; }
    LoadLevelMode GetMode() const { return LoadLevelMode(m_Mode); }
    const InstanceIDList& GetPreloadList() const { return m_PreloadList; }
    const InstanceIDList& GetLevelManagers() const { return m_LevelManagers; }
    const InstanceIDList& GetLoadedObjects() const { return m_LoadedObjects; }

protected:
    ~PreloadLevelOperation() override {}

private:
    void ReadPreloadData();
    // The level's local IDs to load, without global managers; records where
    // the level managers stand in it.
    void ListLevelObjects(vector_labeled<int, kMemSerialization>& loadList,
                          vector_labeled<int, kMemSerialization>& managerPositions);

    InstanceIDList m_PreloadList;
    int m_LevelIndex;
    std::string m_LevelPath;
    bool m_LevelRefused = false; // the level file holds no level manager
    std::string m_SharedAssetsPath;
    int m_Mode;
    bool m_MustComplete;
    InstanceIDList m_LevelManagers;
    InstanceIDList m_LoadedObjects;
};

// Loads the objects the entry needs at once, unless its asset is live or it
// needs none.
void PreloadAssetBundleEntry(const AssetBundleEntries& bundle, const std::string& name);

// All its work is on the main thread, while the loading thread waits.
class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    static UnloadUnusedAssetsOperation* Create();

    void PerformOnLoadingThread() override {}
    void FinishOnMainThread() override;
    bool NeedsMainThreadFinish() override { return true; }

protected:
    ~UnloadUnusedAssetsOperation() override {}
};
