#include "PlatformDependent/iPhonePlayer/ConnectionDelegate.h"

#include "Platform/posix/SystemInfo.h"
#include "Platform/urlloading/HTTPStatusText.h"
#include "PlatformDependent/iPhonePlayer/iPhoneWWW.h"
#include "Runtime/Core/Allocator/HugePages.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
// Large receive buffers are mapped rather than allocated, and the first
// mapping reserves room for the largest body there can be: growing the
// buffer afterwards moves and copies nothing, and no page is backed before
// bytes land in it. Huge pages make filling it take a fault per 2 MB instead
// of one per 4 KB page. Those copies, moves and faults were most of a
// download's cost without a Content-Length (DownloadBench). Smaller buffers
// use the heap.
const size_t kMappedBufferSize = 4u * 1024u * 1024u;
// The body must fit the 32-bit size.
const size_t kReservedBufferSize = size_t(0xFFFFFFFFu) + 1;

// The buffer of newSize bytes holding the first `used` bytes of buffer; null
// on failure, buffer left as it was. *mapped is the size of the buffer's
// mapping, 0 while it is on the heap.
char* ResizeReceiveBuffer(char* buffer, size_t* mapped, size_t used, size_t newSize)
{
    if (*mapped == 0 && newSize < kMappedBufferSize)
        return static_cast<char*>(std::realloc(buffer, newSize));
    if (newSize <= *mapped)
        return buffer;
    void* grown;
    size_t mapping = newSize;
    if (*mapped != 0)
    {
        grown = mremap(buffer, *mapped, newSize, MREMAP_MAYMOVE);
    }
    else
    {
        // Address space only: where the system will not reserve that much,
        // the buffer is mapped at its size and grows by moving.
        grown = mmap(nullptr, kReservedBufferSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                     -1, 0);
        if (grown != MAP_FAILED)
            mapping = kReservedBufferSize;
        else
            grown = mmap(nullptr, newSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (grown != MAP_FAILED)
        {
            std::memcpy(grown, buffer, used);
            std::free(buffer);
        }
    }
    if (grown == MAP_FAILED)
        return nullptr;
    AdviseHugePages(grown, mapping);
    *mapped = mapping;
    return static_cast<char*>(grown);
}

void FreeReceiveBuffer(char* buffer, size_t mapped)
{
    if (mapped != 0)
        munmap(buffer, mapped);
    else
        std::free(buffer);
}
} // namespace

ConnectionDelegate::ConnectionDelegate()
    : finished(0), uploadFinished(0), aborted(0), data(static_cast<char*>(std::calloc(2, 1))), error(nullptr),
      eta(std::numeric_limits<double>::infinity()), estimated_size(0), alloc_size(2), size(0),
      startTime(GetTimeSinceStartup()), www(nullptr), reallocations(0), m_Connection(nullptr), m_Port(0),
      m_MappedSize(0)
{
    user[0] = 0;
    passwd[0] = 0;
}

ConnectionDelegate::~ConnectionDelegate()
{
    CancelConnection();
    www = nullptr;
    FreeReceiveBuffer(data, m_MappedSize);
    std::free(error);
}

void ConnectionDelegate::Start(const URLRequest& request, const std::string& userName, const std::string& password)
{
    std::snprintf(user, sizeof(user), "%s", userName.c_str());
    std::snprintf(passwd, sizeof(passwd), "%s", password.c_str());
    URLProtectionSpace origin = GetURLOrigin(request.url);
    m_Scheme = origin.scheme;
    m_Host = origin.host;
    m_Port = origin.port;
    m_Connection = URLConnection::Start(request, this);
}

void ConnectionDelegate::CancelConnection()
{
    if (m_Connection == nullptr)
        return;
    m_Connection->Cancel();
    m_Connection->Release();
    m_Connection = nullptr;
}

void ConnectionDelegate::ServeOwnCallbacks()
{
    if (m_Connection)
        m_Connection->ServePending();
}

void ConnectionDelegate::SetError(const std::string& text)
{
    std::free(error);
    error = strdup(text.c_str());
}

void ConnectionDelegate::DidReceiveResponse(URLConnection&, const URLResponse& response)
{
    if (response.statusCode != 200)
    {
        char text[128];
        std::snprintf(text, sizeof(text), "%d %s", response.statusCode,
                      LocalizedStringForStatusCode(response.statusCode));
        SetError(text);
        CancelConnection();
        finished = 1;
    }
    if (response.expectedContentLength > 0)
    {
        int64_t length = response.expectedContentLength;
        estimated_size = length > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(length);
    }
    uploadFinished = 1;
}

bool ConnectionDelegate::Grow(size_t length)
{
    uint64_t needed = static_cast<uint64_t>(size) + length;
    if (needed > 0xFFFFFFFFull)
        return false;
    uint64_t estimated = www ? www->GetEstimatedSize() : 0;
    uint64_t grown;
    if (estimated >= alloc_size + static_cast<uint64_t>(length) && estimated <= kMaxAnnouncedBufferSize)
        grown = estimated;
    else
        grown = static_cast<uint64_t>(static_cast<double>(length) + 1.5 * static_cast<double>(alloc_size));
    if (grown < needed)
        grown = needed;
    if (grown > 0xFFFFFFFFull)
        grown = 0xFFFFFFFFull;
    char* bigger = ResizeReceiveBuffer(data, &m_MappedSize, size, static_cast<size_t>(grown));
    if (bigger == nullptr)
        return false;
    data = bigger;
    alloc_size = static_cast<uint32_t>(grown);
    ++reallocations;
    return true;
}

void ConnectionDelegate::FailOutOfMemory()
{
    ErrorString("WWW: out of memory");
    CancelConnection();
    SetError("WWW: out of memory");
    finished = 1;
}

void ConnectionDelegate::DidReceiveData(URLConnection&, const uint8_t* bytes, size_t length)
{
    if (length == 0)
        return;
    if (www == nullptr)
    {
        CancelConnection();
        return;
    }
    bool fits;
    {
        MutexAutoLock lock(receivedMutex);
        fits = static_cast<uint64_t>(size) + length <= alloc_size || Grow(length);
        if (fits)
        {
            std::memcpy(data + size, bytes, length);
            size += static_cast<uint32_t>(length);
        }
    }
    if (!fits)
    {
        FailOutOfMemory();
        return;
    }
    eta = EstimateTimeLeft(size, estimated_size, startTime);
    www->FeedWebStream(false);
    if (aborted)
        CancelConnection();
}

void ConnectionDelegate::DidFinishLoading(URLConnection&)
{
    finished = 1;
    if (www)
        www->FeedWebStream(true);
}

void ConnectionDelegate::DidFailWithError(URLConnection&, const std::string& description)
{
    SetError(description);
    finished = 1;
}

void ConnectionDelegate::DidReceiveAuthenticationChallenge(URLConnection& connection,
                                                           const URLAuthenticationChallenge& challenge)
{
    const URLProtectionSpace& space = challenge.protectionSpace;
    bool sameOrigin = space.scheme == m_Scheme && space.host == m_Host && space.port == m_Port;
    if (user[0] != 0 && sameOrigin && challenge.previousFailureCount == 0)
        connection.UseCredential(user, passwd);
    else
        connection.ContinueWithoutCredential();
}
