#pragma once
// AssetBundleCreateRequest: an asset bundle made from bytes in memory,
// asynchronously. The bytes are copied into a web stream that decodes them on
// its own thread; the loading thread waits for it, and the main thread turns
// the stream into the bundle. Bytes whose header is cut short or malformed
// give a request that is done at once, without a bundle.

#include "Runtime/Player/PreloadManager.h"

#include <cstddef>
#include <cstdint>

class OrrexWebStream;

class AssetBundleCreateRequest : public PreloadManagerOperation
{
public:
    // Main thread. Queued with the preload manager unless refused at once
    // ("Asset bundle is incomplete", "Error parsing asset bundle"); the
    // caller owns the returned reference.
    static AssetBundleCreateRequest* Create(const uint8_t* bytes, size_t length);

    // 1 without a stream or once done; else the stream's progress.
    float GetProgress() override;
    void PerformOnLoadingThread() override;
    void FinishOnMainThread() override;
    bool NeedsMainThreadFinish() override { return true; }

    // The bundle made, 0 for none. Read it once IsDone answers true.
    int GetAssetBundleID() const { return m_AssetBundleID; }
    OrrexWebStream* GetStream() const { return m_Stream; }

protected:
    // Releases the stream.
    ~AssetBundleCreateRequest() override;

private:
    AssetBundleCreateRequest(const uint8_t* bytes, size_t length);

    OrrexWebStream* m_Stream;
    int m_AssetBundleID;
};
