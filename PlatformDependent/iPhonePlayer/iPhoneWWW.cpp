/*
 * Runs one platform download on top of a heap-allocated ConnectionDelegate, whose buffer, sizes,
 * flags and error most getters read straight back. The constructor builds the request and starts
 * it at once, so bytes can arrive before the caller takes its first reference. Callers then poll
 * IsDone or block in WaitUntilDone, and can hold the delegate's receive mutex around their reads.
 * The object lives by its own count and deletes itself in Release.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneWWW.h"

#include "Platform/urlloading/URLRequest.h"
#include "PlatformDependent/CommonWebPlugin/OrrexWebStream.h"
#include "PlatformDependent/iPhonePlayer/ConnectionDelegate.h"
#include "Runtime/Settings/URLCredentials.h"

#include <cstdio>

namespace
{
// How long WaitUntilDone sleeps between looks at its connection.
const double kWaitInterval = 0.002;
} // namespace

iPhoneWWW::iPhoneWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                     bool cacheDownload, int version)
    : WWW(cacheDownload, version), m_Delegate(new ConnectionDelegate()), m_Counter(0)
{
    // Set before Start, so the delegate can reach this download from its first callback on.
    m_Delegate->www = this;
    URLCredentials credentials = SplitURLCredentials(url ? url : "");
    m_Url = credentials.address;

    URLRequest request;
    request.url = m_Url;
    if (postData != nullptr && postLength > 0)
    {
        request.method = "POST";
        const uint8_t* bytes = static_cast<const uint8_t*>(postData);
        // The bytes are copied, so postData need not outlive the constructor.
        request.body.assign(bytes, bytes + postLength);
        // Room enough: a positive int has at most 10 digits, plus the terminator.
        char length[16];
        std::snprintf(length, sizeof(length), "%d", postLength);
        request.SetHeader("Content-Length", length);
        for (const auto& header : headers)
            request.SetHeader(header.first, header.second);
    }
    m_Delegate->Start(request, credentials.user, credentials.password);
}

iPhoneWWW::~iPhoneWWW()
{
    // Cleared first, so nothing the delegate does while it is torn down can reach a half-destroyed
    // download.
    m_Delegate->www = nullptr;
    delete m_Delegate;
}

int iPhoneWWW::Retain()
{
    MutexAutoLock lock(m_Mutex);
    return ++m_Counter;
}

int iPhoneWWW::Release()
{
    // The count leaves the lock in a local: deleting inside the scope would destroy the mutex
    // before the lock releases it, and m_Counter cannot be read after the delete.
    int count;
    {
        MutexAutoLock lock(m_Mutex);
        count = --m_Counter;
    }
    if (count < 1)
        delete this;
    return count;
}

const uint8_t* iPhoneWWW::GetData()
{
    // The buffer can move when it grows, so a pointer kept from before more bytes arrived may be
    // stale.
    return reinterpret_cast<const uint8_t*>(m_Delegate->data);
}

const uint8_t* iPhoneWWW::GetReceivedData()
{
    return reinterpret_cast<const uint8_t*>(m_Delegate->data);
}

void iPhoneWWW::LockReceivedData()
{
    m_Delegate->receivedMutex.Lock();
}

void iPhoneWWW::UnlockReceivedData()
{
    m_Delegate->receivedMutex.Unlock();
}

size_t iPhoneWWW::GetSize()
{
    return m_Delegate->size;
}

size_t iPhoneWWW::GetReceivedSize()
{
    return m_Delegate->size;
}

double iPhoneWWW::GetTimeLeft()
{
    return m_Delegate->finished ? 0.0 : m_Delegate->eta;
}

void iPhoneWWW::Cancel()
{
    // Only raises a flag, which also ends the loop in WaitUntilDone. A finished download keeps its
    // result.
    if (!m_Delegate->finished)
        m_Delegate->aborted = 1;
}

bool iPhoneWWW::IsDone()
{
    // A download that ended with an error is done even when its web stream
    // never saw the last bytes.
    if (m_Delegate->finished && m_Delegate->error != nullptr)
        return true;
    // With a web stream the last byte is not enough: the stream must also have become ready or
    // failed.
    if (m_WebStream)
        return m_WebStream->IsReady() || m_WebStream->HasError();
    return m_Delegate->finished != 0;
}

float iPhoneWWW::GetProgress()
{
    // Without a known length progress stays 0, which also avoids dividing by zero; 50 of 200 bytes
    // give 0.25.
    if (m_Delegate->estimated_size == 0)
        return 0.0f;
    return static_cast<float>(m_Delegate->size) / static_cast<float>(m_Delegate->estimated_size);
}

float iPhoneWWW::GetUploadProgress()
{
    return m_Delegate->uploadFinished ? 1.0f : 0.0f;
}

const char* iPhoneWWW::GetError()
{
    return m_Delegate->error;
}

bool iPhoneWWW::CanAccessData()
{
    return m_Delegate->finished != 0;
}

void iPhoneWWW::WaitUntilDone()
{
    while (!m_Delegate->finished && !m_Delegate->aborted)
    {
        // The callbacks that set finished are served on this thread, so sleeping alone would never
        // end the loop. The second look at finished saves a needless sleep.
        m_Delegate->ServeOwnCallbacks();
        if (!m_Delegate->finished)
            Thread::Sleep(kWaitInterval);
    }
    if (m_WebStream && m_Delegate->error == nullptr)
        m_WebStream->WaitAndUpdate();
}

uint32_t iPhoneWWW::GetEstimatedSize()
{
    if (m_Delegate->estimated_size != 0)
        return m_Delegate->estimated_size;
    return GetStreamedFileSize();
}

int iPhoneWWW::GetReallocationCount() const
{
    return m_Delegate->reallocations;
}

uint32_t iPhoneWWW::GetAllocatedSize() const
{
    return m_Delegate->alloc_size;
}

WWW* CreateIPhoneWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                     bool cacheDownload, int version)
{
    return new iPhoneWWW(url, postData, postLength, headers, cacheDownload, version);
}
