#pragma once
// AsyncCachedOrrexWebStream: an asset bundle loaded from the download cache.
// On the loading thread it reads the entry "__info", marks the entry used and
// opens every listed file under the persistent manager's lock, then finds the
// bundle's object (or makes an empty bundle); the main thread integrates what
// was read and gives the bundle its instance ID. A miss or a failure leaves no
// bundle and an error text; the caller decides whether to download instead.

#include "Runtime/Player/PreloadManager.h"

#include <string>

class AssetBundle;

class AsyncCachedOrrexWebStream : public PreloadManagerOperation
{
public:
    AsyncCachedOrrexWebStream(const std::string& address, int version);

    void PerformOnLoadingThread() override;
    void FinishOnMainThread() override;
    bool NeedsMainThreadFinish() override { return true; }

    // Read these once IsDone answers true. 0: no bundle.
    int GetAssetBundleID() const { return m_AssetBundle; }
    const std::string& GetError() const { return m_Error; }
    // A file of the entry was open already from another bundle: a download
    // would meet the same clash.
    bool IsAlreadyLoaded() const { return m_AlreadyLoaded; }

private:
    // The bundle being set up, or null with the error set.
    AssetBundle* OpenCachedBundle();

    int m_AssetBundle;
    AssetBundle* m_BundleBeingSetUp;
    std::string m_Address;
    std::string m_Error;
    int m_Version;
    bool m_AlreadyLoaded;
};
