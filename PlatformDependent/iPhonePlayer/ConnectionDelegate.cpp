#include "PlatformDependent/iPhonePlayer/ConnectionDelegate.h"

#include "Platform/posix/SystemInfo.h"
#include "Platform/urlloading/HTTPStatusText.h"
#include "PlatformDependent/iPhonePlayer/iPhoneWWW.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
// Filling a fresh buffer takes a page fault per 4 KB page, which was most of
// a download's cost. A large buffer sized to the announced length asks for
// huge pages, a fault per 2 MB. A buffer that keeps growing does not: moving
// huge pages on every growth costs more than it saves.
const size_t kHugePageBufferSize = 4u * 1024u * 1024u;

void AdviseHugePages(char* buffer, size_t length)
{
    if (length < kHugePageBufferSize)
        return;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(buffer) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(buffer) + length) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}
} // namespace

ConnectionDelegate::ConnectionDelegate()
    : finished(0), uploadFinished(0), aborted(0), data(static_cast<char*>(std::calloc(2, 1))), error(nullptr),
      eta(std::numeric_limits<double>::infinity()), estimated_size(0), alloc_size(2), size(0),
      startTime(GetTimeSinceStartup()), www(nullptr), reallocations(0), m_Connection(nullptr), m_Port(0)
{
    user[0] = 0;
    passwd[0] = 0;
}

ConnectionDelegate::~ConnectionDelegate()
{
    CancelConnection();
    www = nullptr;
    std::free(data);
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
    const bool toAnnounced =
        estimated >= alloc_size + static_cast<uint64_t>(length) && estimated <= kMaxAnnouncedBufferSize;
    if (toAnnounced)
        grown = estimated;
    else
        grown = static_cast<uint64_t>(static_cast<double>(length) + 1.5 * static_cast<double>(alloc_size));
    if (grown < needed)
        grown = needed;
    if (grown > 0xFFFFFFFFull)
        grown = 0xFFFFFFFFull;
    char* bigger = static_cast<char*>(std::realloc(data, static_cast<size_t>(grown)));
    if (bigger == nullptr)
        return false;
    data = bigger;
    if (toAnnounced && grown == estimated)
        AdviseHugePages(data, static_cast<size_t>(grown));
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
    if (static_cast<uint64_t>(size) + length > alloc_size && !Grow(length))
    {
        FailOutOfMemory();
        return;
    }
    std::memcpy(data + size, bytes, length);
    size += static_cast<uint32_t>(length);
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
