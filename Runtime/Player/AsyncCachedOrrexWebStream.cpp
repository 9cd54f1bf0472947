/*
 * Loads an asset bundle from files already in the download cache, with the work split between two
 * threads. LoadCached queues the operation, PerformOnLoadingThread opens the cached files and
 * prepares a bundle through OpenCachedBundle, and FinishOnMainThread turns that bundle into an
 * instance ID. m_BundleBeingSetUp carries the result from the first step to the second; when it is
 * null, m_Error holds the reason.
 */
#include "Runtime/Player/AsyncCachedOrrexWebStream.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Settings/DownloadCache.h"
#include "Runtime/Player/AssetBundle.h"
#include "Runtime/Settings/CachingManager.h"
#include "Runtime/Settings/DownloadCacheInfo.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Core/Threads/AtomicOps.h"
#include "Runtime/Core/Utilities/PathNames.h"

namespace
{
const int kAssetBundleLocalID = 1;
} // namespace

AsyncCachedOrrexWebStream* CachingManager::LoadCached(const std::string& address, int version)
{
    AsyncCachedOrrexWebStream* operation = ORREX_NEW(AsyncCachedOrrexWebStream, kMemBaseObject)(address, version);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

AsyncCachedOrrexWebStream::AsyncCachedOrrexWebStream(const std::string& address, int version)
    : m_AssetBundle(0), m_BundleBeingSetUp(nullptr), m_Address(address), m_Version(version), m_AlreadyLoaded(false)
{
}

void AsyncCachedOrrexWebStream::PerformOnLoadingThread()
{
    m_BundleBeingSetUp = OpenCachedBundle();
    SetProgress(1.0f);
}

AssetBundle* AsyncCachedOrrexWebStream::OpenCachedBundle()
{
    CachingManager& manager = GetCachingManager();
    const std::string folder = manager.GetEntryFolder(m_Address, m_Version);
    if (folder.empty())
    {
        m_Error = "Cannot find cache folder for " + m_Address;
        return nullptr;
    }
    CacheEntryInfo info;
    if (!manager.ReadEntryInfo(m_Address, m_Version, &info) || info.files.empty())
    {
        m_Error = "Could not read __info file.";
        return nullptr;
    }
    // The entry counts as used from here on, even if opening its files fails below. The same time
    // goes into the entry's info file and to the cache object.
    info.lastUsed = DownloadCache::Now();
    WriteCacheTextAtomically(AppendPathComponent(folder, kCacheInfoFileName), FormatCacheEntryInfo(info));
    manager.GetCurrentCache().TouchEntry(folder, info.lastUsed);

    // Under the lock, so that two bundles cannot both open one file name.
    PersistentManager& persistent = *GetPersistentManager();
    // Lists the streams opened for this bundle. Until SetCachedFiles takes the record, each
    // failure path has to unload those streams and delete it.
    AssetBundleCachedFiles* record = ORREX_NEW(AssetBundleCachedFiles, kMemFile)();
    record->version = m_Version;
    persistent.Lock();
    for (const std::string& file : info.files)
    {
        // Resource images are read through the serialized file they belong to.
        if (IsResourceImageEntryName(file))
            continue;
        if (persistent.IsStreamLoaded(file))
        {
            m_Error = "Cannot load cached AssetBundle. A file of the same name is already loaded from another "
                      "AssetBundle.";
            m_AlreadyLoaded = true;
        }
        else if (!persistent.LoadStreamFromFile(file, AppendPathComponent(folder, file)))
        {
            m_Error = "Cannot load cached AssetBundle.";
        }
        // Earlier failures have returned, so m_Error was empty when the loop began and text in it
        // now means that this file failed. The file is not in the record yet, so a stream that was
        // already loaded for another bundle stays loaded.
        if (!m_Error.empty())
        {
            // The files opened so far are closed again, so a later try can open them.
            for (const std::string& opened : record->files)
                persistent.UnloadStream(opened);
            persistent.Unlock();
            ORREX_DELETE(record, kMemFile);
            return nullptr;
        }
        record->files.push_back(file);
    }
    persistent.Unlock();

    // The order of the list matters: the bundle's object is looked for in the first file.
    // CacheEntryWriter::Commit keeps the directory's order when it writes the names.
    const std::string& first = info.files.front();
    AssetBundle* bundle = nullptr;
    if (persistent.GetClassIDForPathAndFileID(first, kAssetBundleLocalID) == ClassID::AssetBundle)
    {
        bundle = DynamicObjectCast<AssetBundle>(
            FindObjectByInstanceIDAnyThread(persistent.GetInstanceIDFromPathAndFileID(first, kAssetBundleLocalID)));
    }
    else
    {
        // The new object has instance ID 0, which FinishOnMainThread takes as the sign that it
        // must still assign one.
        bundle = static_cast<AssetBundle*>(
            Object::CreateByClassID(ClassID::AssetBundle, 0, kMemBaseObject, kCreateObjectFromNonMainThread));
        bundle->Reset();
        bundle->PostLoadThreaded();
    }
    // Reached with null when the first file does hold an AssetBundle at that ID but the object
    // could not be found.
    if (bundle == nullptr)
    {
        for (const std::string& opened : record->files)
            persistent.UnloadStream(opened);
        ORREX_DELETE(record, kMemFile);
        m_Error = "Cannot load cached AssetBundle.";
        return nullptr;
    }
    bundle->SetCachedFiles(record);
    return bundle;
}

void AsyncCachedOrrexWebStream::FinishOnMainThread()
{
    GetPersistentManager()->IntegrateAllThreadedObjects();
    if (m_BundleBeingSetUp != nullptr)
    {
        // A bundle read from the file already has its ID; only one made empty gets an ID and its
        // PostLoad here.
        if (m_BundleBeingSetUp->GetInstanceID() == 0)
        {
            Object::AssignRuntimeInstanceID(m_BundleBeingSetUp);
            m_BundleBeingSetUp->PostLoad(2);
        }
        m_AssetBundle = m_BundleBeingSetUp->GetInstanceID();
        m_BundleBeingSetUp = nullptr;
    }
    // Makes the bundle ID and error text visible to other threads before they can see the
    // operation as finished.
    FullMemoryBarrier();
    SetFinished();
}
