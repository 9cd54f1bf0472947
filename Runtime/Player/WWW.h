#pragma once
// WWW: the engine's handle on one web request. The base holds what every
// request shares and feeds the received bytes of a web data file into a web
// stream; the platform download (iPhoneWWW) and the cached request
// (WWWCached) derive from it. Main thread, except Retain and Release.

#include "Runtime/Core/Threads/Thread.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class Object;
class OrrexWebStream;

class WWW
{
public:
    enum Kind
    {
        kPlatformDownload = 1,
        kCachedDownload = 2,
    };

    WWW(bool cacheDownload, int version);
    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    // Virtual operations, in slot order. Releases the web stream.
    virtual ~WWW();
    // The reference count; the last Release deletes the request.
    virtual int Retain() = 0;
    virtual int Release() = 0;
    // The complete bytes, and the bytes received so far.
    virtual const uint8_t* GetData() = 0;
    virtual const uint8_t* GetReceivedData() = 0;
    virtual size_t GetSize() = 0;
    virtual size_t GetReceivedSize() = 0;
    // Estimated seconds to completion.
    virtual double GetTimeLeft() = 0;
    // Bracket every read of the received bytes.
    virtual void LockReceivedData() = 0;
    virtual void UnlockReceivedData() = 0;
    virtual void Cancel() = 0;
    virtual bool IsDone() = 0;
    // [0, 1]
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    // Null while there is no error.
    virtual const char* GetError() = 0;
    // Nothing calls it; no class gives it an effect.
    virtual void Unused() {}
    virtual const char* GetUrl() = 0;
    virtual std::string GetResponseHeaders() { return m_ResponseHeaders; }
    // Whether the data may be read now.
    virtual bool CanAccessData() = 0;
    virtual void WaitUntilDone() = 0;
    virtual bool IsAccessAllowed() { return true; }
    virtual int GetKind() = 0;
    virtual OrrexWebStream* GetWebStream() { return m_WebStream; }
    virtual void SetThreadPriority(ThreadPriority priority);

    ThreadPriority GetThreadPriority() const { return m_ThreadPriority; }
    bool IsCacheDownload() const { return m_CacheDownload; }
    int GetVersion() const { return m_Version; }

    // Called by the platform download as bytes arrive (last false) and once
    // when it completes (last true): the web stream is made from the first
    // bytes that hold a web data file header and fed what came since.
    void FeedWebStream(bool last);
    // The file size the web stream's header announces; 0 before it is parsed.
    uint32_t GetStreamedFileSize();

    // Runs callback (object, userData) in the first frame (after the update
    // pass) in which the request is done; cleanup (userData) runs when the
    // wait ends either way. The wait holds a reference on the request.
    typedef void DoneCallback(Object* object, void* userData);
    typedef void CleanupCallback(void* userData);
    static void CallWhenDone(WWW* request, DoneCallback* callback, Object* object, void* userData,
                             CleanupCallback* cleanup);

protected:
    OrrexWebStream* m_WebStream;
    bool m_StreamDecided;
    size_t m_Fed;
    bool m_CacheDownload;
    int m_Version;
    ThreadPriority m_ThreadPriority;
    std::string m_ResponseHeaders;
};

// Seconds left at the current average rate, measured since startTime
// (GetTimeSinceStartup), at least 0.1 s of it.
float EstimateTimeLeft(size_t received, size_t expected, double startTime);

// The request headers, in byte order of their names.
typedef std::map<std::string, std::string> WWWHeaders;

// The platform download (the host installs its maker in EngineServices);
// null, with an error logged, when none is installed. postLength < 0: none.
WWW* CreatePlatformWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                       bool cacheDownload, int version);
