/*
 * Holds the behaviour web requests share: feeding a web data file's bytes into a web stream,
 * reporting completion through a callback, estimating the time left and asking the platform for a
 * download. A download calls FeedWebStream as bytes arrive; early calls look for a header, and
 * once a stream exists later calls pass on only what is new. CallWhenDone packs its arguments into
 * a DoneWait, which a delayed call polls and EndDoneWait frees.
 */
#include "Runtime/Player/WWW.h"

#include "Platform/posix/SystemInfo.h"
#include "PlatformDependent/CommonWebPlugin/OrrexWebStream.h"
#include "PlatformDependent/CommonWebPlugin/WebFileHeader.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Player/CacheEntryWriter.h"
#include "Runtime/Settings/CachingManager.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
// Runs after the update pass and holds the call back to the next frame.
const int kCallWhenDoneMode = DelayedCallManager::kRunAfterUpdate | DelayedCallManager::kWaitForNextFrame;

struct DoneWait
{
    WWW* request;
    WWW::DoneCallback* callback;
    Object* object;
    void* userData;
    WWW::CleanupCallback* cleanup;
};

// Matches by the wait's address, so ending one wait leaves other waits on the same object polling.
bool IsThisWait(void* callUserData, void* wait)
{
    return callUserData == wait;
}

void PollDoneWait(Object* object, void* userData)
{
    DoneWait* wait = static_cast<DoneWait*>(userData);
    if (!wait->request->IsDone())
        return;
    wait->callback(wait->object, wait->userData);
    // Stops the polling so the callback runs once. The wait must not be used after this, since
    // EndDoneWait deletes it when the call ends.
    GetDelayedCallManager().CancelCalls(PPtr<Object>(object), PollDoneWait, IsThisWait, wait);
}

void EndDoneWait(void* userData)
{
    DoneWait* wait = static_cast<DoneWait*>(userData);
    // Gives back the reference CallWhenDone took; the request may be deleted here.
    wait->request->Release();
    if (wait->cleanup)
        wait->cleanup(wait->userData);
    delete wait;
}
} // namespace

WWW::WWW(bool cacheDownload, int version)
    : m_WebStream(nullptr), m_StreamDecided(false), m_Fed(0), m_CacheDownload(cacheDownload), m_Version(version),
      m_ThreadPriority(kNormalPriority)
{
}

WWW::~WWW()
{
    if (m_WebStream)
        m_WebStream->Release();
}

void WWW::SetThreadPriority(ThreadPriority priority)
{
    // Kept even without a stream, because FeedWebStream applies it to the one it creates later.
    m_ThreadPriority = priority;
    if (m_WebStream)
        m_WebStream->SetThreadPriority(priority);
}

void WWW::FeedWebStream(bool last)
{
    // A header can arrive in pieces, so until this is decided each call parses again from the
    // first byte. An invalid header, or the end of the download without a complete one, settles it
    // with no stream.
    if (!m_StreamDecided)
    {
        LockReceivedData();
        const uint8_t* bytes = GetReceivedData();
        WebFileHeader header;
        WebFileHeaderResult result = ParseWebFileHeader(header, bytes, bytes + GetReceivedSize());
        UnlockReceivedData();
        if (result == kWebFileHeaderParsed)
        {
            if (m_CacheDownload)
            {
                GetCachingManager();
                InstallDownloadCacheFileStreams();
            }
            m_WebStream = m_CacheDownload ? OrrexWebStream::Create(GetUrl(), m_Version) : OrrexWebStream::Create("", 0);
            m_WebStream->SetThreadPriority(m_ThreadPriority);
            m_WebStream->Retain();
            m_StreamDecided = true;
        }
        else if (result == kWebFileHeaderInvalid || last)
        {
            m_StreamDecided = true;
        }
    }
    if (m_WebStream)
    {
        LockReceivedData();
        size_t received = GetReceivedSize();
        // With m_Fed at 1000 and 1500 bytes received, 500 bytes from offset 1000 are fed. The last
        // call goes through even with nothing new, so the stream learns that its input has ended.
        if (received > m_Fed || last)
            m_WebStream->FeedDownloadedData(GetReceivedData() + m_Fed, received - m_Fed, last);
        m_Fed = received;
        UnlockReceivedData();
    }
}

uint32_t WWW::GetStreamedFileSize()
{
    return m_WebStream ? m_WebStream->GetAnnouncedSize() : 0;
}

void WWW::CallWhenDone(WWW* request, DoneCallback* callback, Object* object, void* userData, CleanupCallback* cleanup)
{
    request->Retain();
    DoneWait* wait = new DoneWait{request, callback, object, userData, cleanup};
    CallDelayed(PollDoneWait, PPtr<Object>(object), 0.0f, wait, -1.0f, EndDoneWait, kCallWhenDoneMode);
}

// For example, 2000 of 10000 bytes after 4 s make 500 bytes a second, so 16 s are left.
float EstimateTimeLeft(size_t received, size_t expected, double startTime)
{
    double elapsed = GetTimeSinceStartup() - startTime;
    if (elapsed < 0.1)
        elapsed = 0.1;
    double rate = static_cast<double>(received) / elapsed;
    // The sizes are unsigned: without the comparison, receiving more than expected would wrap to a
    // huge remainder.
    double left = expected > received ? static_cast<double>(expected - received) : 0.0;
    return static_cast<float>(left / rate);
}

WWW* CreatePlatformWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                       bool cacheDownload, int version)
{
    EngineServices& services = GetEngineServices();
    if (services.createPlatformWWW == nullptr)
    {
        ErrorString("No platform download is installed");
        return nullptr;
    }
    return services.createPlatformWWW(url, postData, postLength, headers, cacheDownload, version);
}
