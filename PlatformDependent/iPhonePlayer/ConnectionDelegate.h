#pragma once
// The delegate of one iPhoneWWW's connection: the receive buffer and every
// per-request flag. Main thread, except readers of the received bytes, which
// hold receivedMutex.

#include "Platform/urlloading/URLConnection.h"
#include "Platform/urlloading/URLRequest.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <cstdint>
#include <string>

class iPhoneWWW;

class ConnectionDelegate : public URLConnectionDelegate
{
public:
    ConnectionDelegate();
    ~ConnectionDelegate() override;

    // Starts the request. The credentials answer a challenge only from the
    // request's own scheme, host and port, and only once.
    void Start(const URLRequest& request, const std::string& user, const std::string& password);
    // The connection stops at once; no callback follows.
    void CancelConnection();
    // Delivers the callbacks already queued for this connection.
    void ServeOwnCallbacks();

    void DidReceiveResponse(URLConnection& connection, const URLResponse& response) override;
    void DidReceiveData(URLConnection& connection, const uint8_t* bytes, size_t length) override;
    void DidFinishLoading(URLConnection& connection) override;
    void DidFailWithError(URLConnection& connection, const std::string& description) override;
    void DidReceiveAuthenticationChallenge(URLConnection& connection,
                                           const URLAuthenticationChallenge& challenge) override;

    signed char finished;
    signed char uploadFinished;
    signed char aborted;
    char* data;
    char* error;
    char user[256];
    char passwd[256];
    double eta;
    uint32_t estimated_size;
    uint32_t alloc_size;
    uint32_t size;
    // Held while data and size change: a streamed sound reads the bytes
    // received so far on its own thread, and growing moves the buffer.
    Mutex receivedMutex;
    double startTime;
    iPhoneWWW* www;

    int reallocations;

private:
    void SetError(const std::string& text);
    // Ends the request with "WWW: out of memory" (logged); the bytes so far stay.
    void FailOutOfMemory();
    bool Grow(size_t length);

    URLConnection* m_Connection;
    std::string m_Scheme;
    std::string m_Host;
    int m_Port;
    // The receive buffer's mapping (address space reserved, not all backed);
    // 0 while the buffer is on the heap.
    size_t m_MappedSize;
};
