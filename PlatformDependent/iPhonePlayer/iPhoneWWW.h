#pragma once
// iPhoneWWW: the platform download. One HTTP(S) request over the URL-loading
// layer, its body in one growing buffer that feeds a web stream when it is a
// web data file. The connection's delegate (ConnectionDelegate) owns the
// buffer and the per-request state; the download only points at it.
// Main thread (the connection's callbacks are served there), except Retain
// and Release.

#include "Runtime/Player/WWW.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <cstdint>
#include <string>

class ConnectionDelegate;
class RunLoop;

// The receive buffer grows straight to an announced length up to this size;
// beyond it, by half its size plus the piece as bytes arrive.
const uint32_t kMaxAnnouncedBufferSize = 64u * 1024u * 1024u;

class iPhoneWWW : public WWW
{
public:
    // postLength <= 0 or no postData: a GET without the headers. The request
    // starts at once; the caller takes the first reference with Retain.
    iPhoneWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
              bool cacheDownload, int version);
    ~iPhoneWWW() override;

    int Retain() override;
    int Release() override;
    const uint8_t* GetData() override;
    const uint8_t* GetReceivedData() override;
    size_t GetSize() override;
    size_t GetReceivedSize() override;
    double GetTimeLeft() override;
    void LockReceivedData() override;
    void UnlockReceivedData() override;
    void Cancel() override;
    bool IsDone() override;
    float GetProgress() override;
    float GetUploadProgress() override;
    const char* GetError() override;
    const char* GetUrl() override { return m_Url.c_str(); }
    bool CanAccessData() override;
    // Serves this download's own callbacks (nothing else of the run loop)
    // until it has finished, then waits for its web stream.
    void WaitUntilDone() override;
    int GetKind() override { return kPlatformDownload; }

    // The announced length, else the web stream's announced file size, else 0.
    uint32_t GetEstimatedSize();

    // For tests and the benchmark: how often the receive buffer was grown,
    // and its allocated size.
    int GetReallocationCount() const;
    uint32_t GetAllocatedSize() const;

private:
    ConnectionDelegate* m_Delegate;
    std::string m_Url;
    int m_Counter;
    Mutex m_Mutex;
};

// The host installs this as EngineServices::createPlatformWWW.
WWW* CreateIPhoneWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                     bool cacheDownload, int version);
