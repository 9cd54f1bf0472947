/*
 * Carries level and asset loads through the preload manager. A static creator fills an operation
 * and queues it; PerformOnLoadingThread then loads the preload list and, for a level, the shared
 * assets and the level's own objects. FinishOnMainThread hands a level's results to the completion
 * installed for its mode. The lists filled on the loading thread reach the completions only after
 * that handover, so they carry no lock. Unloading unused assets goes through the same queue but
 * works only in the main-thread half.
 */
#include "Runtime/Player/PreloadLevelOperation.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Player/PreloadData.h"
#include "Runtime/Serialize/LoadProgress.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

namespace
{
// Reading every counted object brings a level load this far; the main
// thread's switch brings it to 1.
const float kLevelLoadProgressSpan = 0.9f;
// The shared-assets file keeps its preload list here.
const int kPreloadDataLocalID = 1;

bool FindEntryInfo(const AssetBundleEntries& bundle, const std::string& name, AssetBundleEntryInfo* info)
{
    // An empty name asks for the bundle's main asset and cannot fail.
    if (name.empty())
    {
        *info = bundle.GetMainAssetInfo();
        return true;
    }
    return bundle.FindEntry(name, info);
}

// Decides from class IDs alone, before the level's objects are loaded. An empty list gives false,
// so a level file without objects is refused too.
bool HoldsALevelManager(SerializedFile& file, const vector_labeled<int>& localIDs)
{
    for (int localID : localIDs)
    {
        if (Object::IsDerivedFromClassID(file.GetClassID(localID), ClassID::LevelGameManager))
            return true;
    }
    return false;
}

// "Scene, RenderSettings, ... or NavMeshSettings", from the manager table.
std::string LevelManagerNames()
{
    std::string names;
    for (int slot = kFirstLevelManagerIndex; slot < kManagerCount; ++slot)
    {
        // The separator goes in front of a name. If the slots ran from 5 to 7 with kManagerCount
        // 8, slot 6 would get the comma and slot 7, as 7 + 1 is 8, the " or ".
        if (slot != kFirstLevelManagerIndex)
            names += slot + 1 == kManagerCount ? " or " : ", ";
        names += GetManagerClassNameForIndex(slot);
    }
    return names;
}

bool EntryNeedsLoading(const AssetBundleEntryInfo& info)
{
    // Only the asset itself is looked up: once it is live, the objects in its preload range are
    // not checked.
    return Object::FindByInstanceIDNoLock(info.assetInstanceID) == nullptr && info.preloadSize != 0;
}
} // namespace

LevelLoadCompletions& GetLevelLoadCompletions()
{
    // Zeroed at first use, so each entry is null until installed; FinishOnMainThread tests for
    // that.
    static LevelLoadCompletions completions = {};
    return completions;
}

PreloadLevelOperation::PreloadLevelOperation() : m_LevelIndex(-1), m_Mode(kReplaceLevel), m_MustComplete(false)
{
}

PreloadLevelOperation* PreloadLevelOperation::LoadLevel(const std::string& levelPath,
                                                        const std::string& sharedAssetsPath, int levelIndex,
                                                        LoadLevelMode mode, bool mustComplete)
{
    PreloadLevelOperation* operation = ORREX_NEW(PreloadLevelOperation, kMemBaseObject)();
    operation->m_LevelPath = levelPath;
    operation->m_SharedAssetsPath = sharedAssetsPath;
    operation->m_LevelIndex = levelIndex;
    operation->m_Mode = mode;
    operation->m_MustComplete = mustComplete;
    // The fields must be set before this call, because the loading thread may take the operation
    // as soon as it is queued.
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

PreloadLevelOperation* PreloadLevelOperation::LoadAssetBundleAsset(const AssetBundleEntries& bundle,
                                                                   const std::string& name)
{
    PreloadLevelOperation* operation = ORREX_NEW(PreloadLevelOperation, kMemBaseObject)();
    AssetBundleEntryInfo info;
    if (!FindEntryInfo(bundle, name, &info) || !EntryNeedsLoading(info))
    {
        // Finished without passing through the queue, so a caller can poll IsDone the same way
        // whether or not there was work.
        operation->SetFinished();
        return operation;
    }
    operation->m_Mode = kAssetBundleAsset;
    // The IDs are copied out now, so the loading thread does not need the bundle. An index of 4
    // with a size of 3 copies entries 4, 5 and 6.
    for (int i = info.preloadIndex; i < info.preloadIndex + info.preloadSize; ++i)
        operation->m_PreloadList.push_back(bundle.GetPreloadInstanceID(i));
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void PreloadAssetBundleEntry(const AssetBundleEntries& bundle, const std::string& name)
{
    AssetBundleEntryInfo info;
    if (!FindEntryInfo(bundle, name, &info) || !EntryNeedsLoading(info))
        return;
    for (int i = info.preloadIndex; i < info.preloadIndex + info.preloadSize; ++i)
    {
        const int instanceID = bundle.GetPreloadInstanceID(i);
        // Tested one by one, since entries of the range can be live although the asset itself is
        // not.
        if (Object::FindByInstanceIDNoLock(instanceID) == nullptr)
            Object::LoadByInstanceID(instanceID);
    }
}

void PreloadLevelOperation::ReadPreloadData()
{
    PersistentManager& persistent = *GetPersistentManager();
    const int instanceID = persistent.GetInstanceIDFromPathAndFileID(m_SharedAssetsPath, kPreloadDataLocalID);
    // The locking lookup is used because this runs on the loading thread, beside the main thread.
    Object* object = Object::FindByInstanceIDLocked(instanceID);
    // Most shared-assets files have no preload list: a probe, not a reference.
    if (object == nullptr && persistent.IsObjectAvailable(instanceID))
        object = persistent.LoadObjectThreaded(instanceID);
    PreloadData* preload = DynamicObjectCast<PreloadData>(object);
    // Ends here when nothing is stored at that ID and also when the object there is of another
    // class; the preload list then stays empty.
    if (preload == nullptr)
        return;
    // Only IDs are collected. PerformOnLoadingThread loads them in one batch, once it has the
    // total for its progress.
    for (const PPtr<Object>& asset : preload->GetAssets())
        m_PreloadList.push_back(asset.GetInstanceID());
}

void PreloadLevelOperation::ListLevelObjects(vector_labeled<int, kMemSerialization>& loadList,
                                             vector_labeled<int, kMemSerialization>& managerPositions)
{
    PersistentManager& persistent = *GetPersistentManager();
    // Held until the list is complete, because the file pointer belongs to the persistent manager
    // and is used throughout.
    persistent.Lock();
    if (SerializedFile* file = persistent.GetSerializedFile(m_LevelPath))
    {
        vector_labeled<int> localIDs;
        file->GetAvailableObjects(localIDs);
        // Every level file holds its level managers (the data tool writes
        // those a description leaves out); level 0, mainData, is told by its
        // global managers at start-up, whether first or loaded again. A file
        // without one is another kind in a level's place (shared assets whose
        // prefabs would come in as the scene, say): it is named and not read,
        // so that no script waits on it without a line.
        if (m_LevelIndex != 0 && !HoldsALevelManager(*file, localIDs))
        {
            ErrorString(FormatString("The level file '%s' holds no level manager (%s) among its %d objects: it is not a "
                                     "level; it is not loaded.",
                                     m_LevelPath.c_str(), LevelManagerNames().c_str(), int(localIDs.size())));
            persistent.NoteDamagedFile();
            // The operation is not aborted: with an empty list it still reaches its main-thread
            // finish, so code waiting for it does not hang.
            m_LevelRefused = true;
            localIDs.clear();
        }
        for (int localID : localIDs)
        {
            const int classID = file->GetClassID(localID);
            if (Object::IsDerivedFromClassID(classID, ClassID::GlobalGameManager))
                continue;
            if (Object::IsDerivedFromClassID(classID, ClassID::LevelGameManager))
            {
                // An additive load leaves the running scene's managers in place and takes only the
                // lightmap settings from the new level.
                if (m_Mode == kAdditiveLevel && classID != ClassID::LightmapSettings)
                    continue;
                // Recorded before the push, so it is the index the ID is about to get. For local
                // IDs 4, 7 and 9 with 7 a level manager, position 1 is stored, and
                // m_LoadedObjects[1] later gives its instance ID.
                managerPositions.push_back(int(loadList.size()));
            }
            loadList.push_back(localID);
        }
    }
    persistent.Unlock();
}

void PreloadLevelOperation::PerformOnLoadingThread()
{
    PersistentManager& persistent = *GetPersistentManager();
    if (!m_SharedAssetsPath.empty())
        ReadPreloadData();

    vector_labeled<int, kMemSerialization> loadList;
    vector_labeled<int, kMemSerialization> managerPositions;
    if (!m_LevelPath.empty())
        ListLevelObjects(loadList, managerPositions);

    // Both lists must be complete by now, as their sizes fix the total: 30 level objects and 10
    // preload entries make 40 for the 0.9 span.
    LoadProgress progress(GetProgressDestination(), kLevelLoadProgressSpan,
                          float(loadList.size() + m_PreloadList.size()));
    persistent.LoadObjectsThreaded(m_PreloadList.data(), int(m_PreloadList.size()), &progress);

    if (m_LevelPath.empty())
    {
        // With no level path NeedsMainThreadFinish is false, so the operation has to mark itself
        // done here, and only after its objects are integrated; otherwise IsDone could be true too
        // early.
        persistent.WaitForIntegration();
        SetFinished();
        return;
    }

    vector_labeled<int> sharedLocalIDs;
    vector_labeled<int> sharedInstanceIDs;
    persistent.LoadFileCompletelyThreaded(m_SharedAssetsPath, sharedLocalIDs, sharedInstanceIDs, -1, false,
                                          &progress);
    // The assets are integrated before the level's own objects are read, which keeps the order a
    // preload list relies on.
    persistent.WaitForIntegration();

    vector_labeled<int> levelLocalIDs(loadList.begin(), loadList.end());
    // Same length and order as the local IDs, so the positions noted by ListLevelObjects also fit
    // the instance IDs.
    vector_labeled<int> levelInstanceIDs(loadList.size(), 0);
    if (!m_LevelRefused)
        persistent.LoadFileCompletelyThreaded(m_LevelPath, levelLocalIDs, levelInstanceIDs, int(levelLocalIDs.size()),
                                              true, &progress);
    m_LoadedObjects.assign(levelInstanceIDs.begin(), levelInstanceIDs.end());
    for (int position : managerPositions)
        m_LevelManagers.push_back(m_LoadedObjects[position]);
    // Set outright, so a refused or empty level also shows 0.9 before its finish.
    SetProgress(kLevelLoadProgressSpan);
}

void PreloadLevelOperation::FinishOnMainThread()
{
    // Comes before the completion, so textures read for the level are uploaded when the level
    // switch runs.
    RunFrameStep(GetFrameSubsystems().uploadThreadLoadedTextures);
    const LevelLoadCompletions& completions = GetLevelLoadCompletions();
    switch (m_Mode)
    {
    case kReplaceLevel:
        if (completions.replaceLevel != nullptr)
            completions.replaceLevel(m_LevelIndex, m_LevelPath, m_LevelManagers);
        break;
    case kAdditiveLevel:
        if (completions.additiveLevel != nullptr)
            completions.additiveLevel(m_LevelPath, m_LoadedObjects);
        break;
    case kFirstLevel:
        if (completions.firstLevel != nullptr)
            completions.firstLevel(m_LevelManagers);
        break;
    // kAssetBundleAsset has no completion; its empty level path keeps the manager from calling
    // this method for it.
    default: break;
    }
    // Comes last, so IsDone does not turn true while the level switch is still under way.
    SetFinished();
}

UnloadUnusedAssetsOperation* UnloadUnusedAssetsOperation::Create()
{
    UnloadUnusedAssetsOperation* operation = ORREX_NEW(UnloadUnusedAssetsOperation, kMemBaseObject)();
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void UnloadUnusedAssetsOperation::FinishOnMainThread()
{
    // The loading thread is blocked until this method returns, so it reads no new asset while
    // unused ones are removed.
    RunFrameStep(GetFrameSubsystems().unloadUnusedAssets);
    SetFinished();
}
