/*
 * Carries one web stream through the stages of a queued operation: the constructor fills it, the
 * loading thread waits on it, and the main thread passes it to LoadAssetBundleFromStream. A null
 * stream marks bytes that were refused. The request keeps its own reference to the stream until it
 * is destroyed, and remembers the bundle by instance ID, not by pointer.
 */
#include "Runtime/Player/AssetBundleCreateRequest.h"

#include "PlatformDependent/CommonWebPlugin/OrrexWebStream.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Player/AssetBundle.h"
#include "Runtime/Player/AssetBundleLoading.h"
#include "Runtime/Core/Threads/AtomicOps.h"
#include "Runtime/Core/Utilities/LogAssert.h"

AssetBundleCreateRequest* AssetBundleCreateRequest::Create(const uint8_t* bytes, size_t length)
{
    return ORREX_NEW(AssetBundleCreateRequest, kMemBaseObject)(bytes, length);
}

AssetBundleCreateRequest::AssetBundleCreateRequest(const uint8_t* bytes, size_t length)
    : m_Stream(nullptr), m_AssetBundleID(0)
{
    WebFileHeader header;
    const WebFileHeaderResult result = ParseWebFileHeader(header, bytes, bytes + length);
    if (result != kWebFileHeaderParsed)
    {
        ErrorString(result == kWebFileHeaderIncomplete ? "Asset bundle is incomplete" : "Error parsing asset bundle");
        SetFinished();
        return;
    }
    m_Stream = OrrexWebStream::Create(nullptr, 0);
    m_Stream->SetThreadPriority(ThreadPriority(GetPreloadManager().GetThreadPriority()));
    m_Stream->Retain();
    m_Stream->FeedDownloadedData(bytes, length, true);
    // Queued last, because the loading thread may pick the request up from here on and needs
    // m_Stream to be set and fed.
    GetPreloadManager().AddToQueue(this);
}

AssetBundleCreateRequest::~AssetBundleCreateRequest()
{
    if (m_Stream != nullptr)
        m_Stream->Release();
}

float AssetBundleCreateRequest::GetProgress()
{
    if (m_Stream == nullptr || IsDone())
        return 1.0f;
    m_Stream->Update();
    const float progress = m_Stream->GetProgress();
    SetProgress(progress);
    return progress;
}

void AssetBundleCreateRequest::PerformOnLoadingThread()
{
    if (m_Stream != nullptr)
        m_Stream->WaitAndUpdate();
}

void AssetBundleCreateRequest::FinishOnMainThread()
{
    AssetBundle* bundle = LoadAssetBundleFromStream(m_Stream, "<unknown>");
    m_AssetBundleID = bundle != nullptr ? bundle->GetInstanceID() : 0;
    // The ID must be visible before the finished flag, since a thread that sees IsDone may read it
    // at once.
    FullMemoryBarrier();
    SetFinished();
}
