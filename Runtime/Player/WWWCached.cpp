/*
 * Runs a bundle request as a state machine that advances only when IsDone is called. At most one
 * source normally drives it: m_CacheOperation while the cache is loading, or m_Download while
 * bytes are coming in. A cache miss starts a caching download, whose success leads back to a
 * second cache load; a failure in decoding or caching falls back to a plain download.
 * GetAssetBundle then takes the bundle from whichever source is left. The reference count is
 * guarded by the mutex, while the rest of the state has no lock.
 */
#include "Runtime/Player/WWWCached.h"

#include "PlatformDependent/CommonWebPlugin/OrrexWebStream.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Player/AssetBundle.h"
#include "Runtime/Player/AssetBundleCompatibility.h"
#include "Runtime/Player/AssetBundleLoading.h"
#include "Runtime/Player/AsyncCachedOrrexWebStream.h"
#include "Runtime/Settings/CachingManager.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Settings/URLCredentials.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

const char* const kWWWCachedDataRefusal = "WWWCached data can only be accessed using the assetBundle property!";

namespace
{
const double kWaitInterval = 0.05;
} // namespace

WWWCached::WWWCached(const char* address, int version)
    : WWW(false, 0), m_Address(address ? address : ""), m_Counter(0), m_ReloadingFromCache(false), m_Finished(false),
      m_Download(nullptr), m_CacheOperation(nullptr), m_BundleHandedOut(false)
{
    // The base is told not to cache, since the caching flag belongs to the platform download made
    // in StartDownload; only the version is kept here.
    m_Version = version;
    if (IsCachingOn())
        m_CacheOperation = GetCachingManager().LoadCached(m_Address, m_Version);
    // No cache operation means caching is off or the cache gave nothing to wait for, so the
    // request downloads without caching.
    if (m_CacheOperation == nullptr)
        StartDownload(false);
}

WWWCached::~WWWCached()
{
    ReleaseCacheOperation();
    ReleaseDownload();
}

bool WWWCached::IsCachingOn()
{
    CachingManager& manager = GetCachingManager();
    return manager.GetEnabled() && manager.IsAvailable();
}

int WWWCached::Retain()
{
    MutexAutoLock lock(m_Mutex);
    return ++m_Counter;
}

int WWWCached::Release()
{
    int left;
    {
        // The inner scope unlocks the mutex before the delete below destroys it. The result is
        // returned from a local, because no member may be read after that.
        MutexAutoLock lock(m_Mutex);
        left = --m_Counter;
    }
    if (left < 1)
        delete this;
    return left;
}

void WWWCached::StartDownload(bool cacheDownload)
{
    // Drops the previous download first, so a retry does not leak it. Pointers obtained from it,
    // such as its web stream, must not be used afterwards.
    ReleaseDownload();
    ConsolePrintf("starting www download: %s\n", MaskURLCredentials(m_Address).c_str());
    m_Download = CreatePlatformWWW(m_Address.c_str(), nullptr, -1, WWWHeaders(), cacheDownload, m_Version);
    if (m_Download == nullptr)
    {
        // Without a download nothing could ever complete, so the request ends at once with an
        // error, and the next IsDone answers true.
        m_Error = "No platform download is installed";
        m_Finished = true;
        return;
    }
    // This reference is the one ReleaseDownload gives back.
    m_Download->Retain();
    m_Download->SetThreadPriority(m_ThreadPriority);
}

void WWWCached::ReleaseDownload()
{
    if (m_Download)
        m_Download->Release();
    m_Download = nullptr;
}

void WWWCached::ReleaseCacheOperation()
{
    if (m_CacheOperation)
        m_CacheOperation->Release();
    m_CacheOperation = nullptr;
}

// Each call takes at most one step, and a step that changes state usually returns false even when
// it has just set m_Finished; the next call then reports true. Callers therefore have to keep
// polling, and must not treat this as a plain query.
bool WWWCached::IsDone()
{
    if (m_Finished)
        return true;

    if (m_Download)
    {
        if (!m_Download->IsDone())
            return false;
        const char* error = m_Download->GetError();
        OrrexWebStream* stream = m_Download->GetWebStream();
        if (!m_Download->IsCacheDownload())
        {
            // A plain download stays in m_Download after success, because GetAssetBundle loads the
            // bundle from it.
            if (error == nullptr)
                return true;
            // The text is copied into m_Error before the download that supplied it is released.
            m_Error = error;
            m_Finished = true;
            ReleaseDownload();
            return false;
        }
        if (stream != nullptr && stream->HasError())
        {
            // Decoding or writing the cache failed: once more, without caching.
            StartDownload(false);
            return false;
        }
        // The entry is committed once the stream has decoded everything.
        if (error == nullptr && stream != nullptr && !stream->IsProcessingFinished())
            return false;
        if (error != nullptr)
        {
            m_Error = error;
            m_Finished = true;
            ReleaseDownload();
            return false;
        }
        // Remembers that the cache has been filled once. If this second load also fails, the
        // branch below starts a plain download, which keeps the request from cycling between cache
        // and download.
        m_ReloadingFromCache = true;
        ConsolePrintf("loading from cache: %s\n", MaskURLCredentials(m_Address).c_str());
        ReleaseCacheOperation();
        m_CacheOperation = GetCachingManager().LoadCached(m_Address, m_Version);
        ReleaseDownload();
        return false;
    }

    if (m_CacheOperation)
    {
        if (!m_CacheOperation->IsDone())
            return false;
        if (m_CacheOperation->GetAssetBundleID() != 0)
        {
            AssetBundle* bundle = DynamicObjectCast<AssetBundle>(ResolveInstanceID(m_CacheOperation->GetAssetBundleID()));
            if (bundle == nullptr)
                return true;
            const bool scriptsMatch = CheckScriptCompatibility(bundle->m_ScriptCompatibility);
            const bool classesMatch = CheckClassCompatibility(bundle->m_ClassCompatibility);
            // Set before the compatibility result is known, because either outcome is final: a
            // mismatch is reported as an error and does not trigger a new download.
            m_Finished = true;
            if (scriptsMatch && classesMatch)
                return true;
            m_Error = FormatString(
                !scriptsMatch ? "The asset bundle '%s' couldn't be loaded because it references scripts that are not "
                                "compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error."
                              : "The asset bundle '%s' couldn't be loaded because it contains run-time classes of "
                                "incompatible version. Rebuild the AssetBundle to fix this error.",
                MaskURLCredentials(m_Address).c_str());
            // Not handed out: its files close, so a rebuilt bundle can load.
            bundle->Unload(true);
            return false;
        }
        // An already loaded bundle ends the request with the operation's error instead of
        // downloading it again.
        if (m_CacheOperation->IsAlreadyLoaded())
        {
            m_Error = m_CacheOperation->GetError();
            m_Finished = true;
        }
        else
        {
            // Caches the download only on the first miss and only when the current cache is ready.
            StartDownload(!m_ReloadingFromCache && GetCachingManager().GetCurrentCache().IsReady());
        }
        ReleaseCacheOperation();
        return false;
    }
    return false;
}

AssetBundle* WWWCached::GetAssetBundle()
{
    WaitUntilDone();
    if (m_Download && !m_Download->IsCacheDownload())
        return LoadAssetBundleFromWWW(m_Download);
    if (m_CacheOperation)
    {
        // From here on the bundle belongs to the caller's side, and a later Cancel leaves it
        // loaded.
        m_BundleHandedOut = true;
        return DynamicObjectCast<AssetBundle>(ResolveInstanceID(m_CacheOperation->GetAssetBundleID()));
    }
    return nullptr;
}

void WWWCached::Cancel()
{
    if (m_Download)
        m_Download->Cancel();
    if (m_CacheOperation && !m_BundleHandedOut)
    {
        // The bundle can only be unloaded once the load has ended, so this blocks and pumps the
        // preload manager itself to let the load progress.
        while (!m_CacheOperation->IsDone())
        {
            GetPreloadManager().Update();
            if (!m_CacheOperation->IsDone())
                Thread::Sleep(kWaitInterval);
        }
        if (m_CacheOperation->GetAssetBundleID() != 0)
        {
            // Marks the bundle as dealt with, so a second Cancel does not unload it again.
            m_BundleHandedOut = true;
            AssetBundle* bundle = DynamicObjectCast<AssetBundle>(ResolveInstanceID(m_CacheOperation->GetAssetBundleID()));
            if (bundle != nullptr)
                bundle->Unload(true);
        }
    }
    m_Finished = true;
}

void WWWCached::WaitUntilDone()
{
    // Loops because one finished stage can start another, for example a caching download followed
    // by a cache load. The second IsDone skips the sleep when the request has just ended.
    while (!IsDone())
    {
        if (m_Download)
            m_Download->WaitUntilDone();
        if (m_CacheOperation)
            GetPreloadManager().Update();
        if (!IsDone())
            Thread::Sleep(kWaitInterval);
    }
}

float WWWCached::GetProgress()
{
    if (m_ReloadingFromCache || (m_CacheOperation && m_CacheOperation->IsDone() && m_CacheOperation->GetAssetBundleID() != 0))
        return 1.0f;
    return m_Download ? m_Download->GetProgress() : 0.0f;
}

double WWWCached::GetTimeLeft()
{
    if (m_ReloadingFromCache || (m_CacheOperation && m_CacheOperation->IsDone() && m_CacheOperation->GetAssetBundleID() != 0))
        return 0.0;
    return m_Download ? m_Download->GetTimeLeft() : 0.0;
}

const char* WWWCached::GetError()
{
    // The request's own error comes first, since the download it came from may already be
    // released. The pointer stays valid only while m_Error is unchanged.
    if (!m_Error.empty())
        return m_Error.c_str();
    return m_Download ? m_Download->GetError() : nullptr;
}

bool WWWCached::CanAccessData()
{
    // Logs on every call while there is an error, so this is not a silent test.
    if (const char* error = GetError())
    {
        ErrorString(FormatString("You are trying to load data from a www stream which had the following error when "
                                 "downloading.\n%s",
                                 error));
        return false;
    }
    return m_Download ? m_Download->CanAccessData() : true;
}

const uint8_t* WWWCached::GetData()
{
    ErrorString(kWWWCachedDataRefusal);
    return nullptr;
}

const uint8_t* WWWCached::GetReceivedData()
{
    ErrorString(kWWWCachedDataRefusal);
    return nullptr;
}

size_t WWWCached::GetSize()
{
    ErrorString(kWWWCachedDataRefusal);
    return 0;
}

size_t WWWCached::GetReceivedSize()
{
    ErrorString(kWWWCachedDataRefusal);
    return 0;
}

void WWWCached::SetThreadPriority(ThreadPriority priority)
{
    // The base stores the value, which StartDownload applies to any download started later.
    WWW::SetThreadPriority(priority);
    if (m_Download)
        m_Download->SetThreadPriority(priority);
}
