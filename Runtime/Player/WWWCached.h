#pragma once
// WWWCached: a request for an asset bundle by address and version that loads
// it from the download cache when that version was cached before, and
// otherwise downloads it through a platform download that writes the cache,
// then loads it from there. When caching is off, or writing the cache fails,
// it downloads without caching. Its bytes are never handed out: only its
// bundle. Main thread, except Retain and Release.

#include "Runtime/Player/WWW.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <string>

class AssetBundle;
class AsyncCachedOrrexWebStream;

class WWWCached : public WWW
{
public:
    // Asks the cache first when caching is on; the caller takes the first
    // reference with Retain.
    WWWCached(const char* address, int version);
    ~WWWCached() override;

    int Retain() override;
    int Release() override;
    // The four byte accessors log the refusal and give nothing.
    const uint8_t* GetData() override;
    const uint8_t* GetReceivedData() override;
    size_t GetSize() override;
    size_t GetReceivedSize() override;
    double GetTimeLeft() override;
    void LockReceivedData() override {}
    void UnlockReceivedData() override {}
    // Stops the download; a bundle the cache opened and nobody took is
    // unloaded with everything loaded from it.
    void Cancel() override;
    // Drives the request from the cache load to the downloads and back.
    bool IsDone() override;
    float GetProgress() override;
    float GetUploadProgress() override { return 0.0f; }
    const char* GetError() override;
    const char* GetUrl() override { return m_Address.c_str(); }
    bool CanAccessData() override;
    void WaitUntilDone() override;
    int GetKind() override { return kCachedDownload; }
    void SetThreadPriority(ThreadPriority priority) override;

    // Waits until done; the downloaded or cached bundle, or null.
    AssetBundle* GetAssetBundle();

    // For tests: the download in use (null when there is none).
    WWW* GetDownload() const { return m_Download; }

private:
    void StartDownload(bool cacheDownload);
    void ReleaseDownload();
    void ReleaseCacheOperation();
    // True when caching is enabled and has a cache root.
    static bool IsCachingOn();

    std::string m_Address;
    int m_Counter;
    Mutex m_Mutex;
    bool m_ReloadingFromCache;
    bool m_Finished;
    WWW* m_Download;
    std::string m_Error;
    AsyncCachedOrrexWebStream* m_CacheOperation;
    bool m_BundleHandedOut;
};

// "WWWCached data can only be accessed using the assetBundle property!"
extern const char* const kWWWCachedDataRefusal;
