#pragma once
// One URL request in flight, in place of the system's URL connection. The
// transfer runs on the shared connection thread (CurlTransferThread); every
// delegate call is posted to the run loop the connection was started on and
// made there, in this order: at most one response, data pieces, then finish
// or failure. An authentication challenge waits for UseCredential or
// ContinueWithoutCredential; without a credential the challenging response
// (its status and body) is delivered as it is.
//
// Servers are verified against the system's CA store and the CA files of
// URLLoadingSettings.h; a failed verification ends the request through
// DidFailWithError. Redirects are followed up to 10; credentials are never
// sent to another host than the one that challenged.
//
// Main thread (the run loop's thread) only, except Retain and Release.

#include "Platform/uikit/RunLoop.h"
#include "Platform/urlloading/URLRequest.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class URLConnection;

class URLConnectionDelegate
{
public:
    virtual ~URLConnectionDelegate() {}
    virtual void DidReceiveResponse(URLConnection& connection, const URLResponse& response) = 0;
    virtual void DidReceiveData(URLConnection& connection, const uint8_t* bytes, size_t length) = 0;
    virtual void DidFinishLoading(URLConnection& connection) = 0;
    virtual void DidFailWithError(URLConnection& connection, const std::string& description) = 0;
    virtual void DidReceiveAuthenticationChallenge(URLConnection& connection,
                                                   const URLAuthenticationChallenge& challenge) = 0;
};

class URLConnection
{
public:
    // Starts the transfer. The caller holds the first reference. The delegate
    // must outlive the connection or be cut off with Cancel.
    static URLConnection* Start(const URLRequest& request, URLConnectionDelegate* delegate,
                                RunLoop& runLoop = GetMainRunLoop());

    // Stops the transfer; no delegate call follows, and the events it posted
    // to its run loop are withdrawn. Nothing after the end.
    void Cancel();
    // Answers the pending challenge. The request is sent again, to the server
    // that challenged, with these credentials (HTTP Basic).
    void UseCredential(const std::string& user, const std::string& password);
    void ContinueWithoutCredential();

    // Any thread.
    void Retain();
    void Release();

    const URLRequest& GetRequest() const { return m_Request; }

    // Delivers the callbacks already queued, without the run loop (a caller
    // that waits for this connection alone).
    void ServePending();

    // The connection thread's side (CurlTransferThread.cpp).
    struct Item
    {
        enum Kind
        {
            kResponse,
            kData,
            kFinish,
            kFailure,
            kChallenge
        };
        Kind kind;
        URLResponse response;
        std::vector<uint8_t> bytes;
        std::string text;
        URLAuthenticationChallenge challenge;
        std::string challengeURL;
    };
    // Queues an item for the run loop; each data piece is its own item, so
    // nothing is copied twice.
    void Post(Item&& item);
    void PostData(const uint8_t* bytes, size_t length);
    bool IsCancelled() const { return m_Cancelled.load(); }

private:
    URLConnection(const URLRequest& request, URLConnectionDelegate* delegate, RunLoop& runLoop);
    ~URLConnection();
    URLConnection(const URLConnection&) = delete;
    URLConnection& operator=(const URLConnection&) = delete;

    static void ServeEvent(void* connection);
    void Deliver(Item& item);
    // The request is over for the delegate: the run loop may stop waiting.
    void End();

    URLRequest m_Request;
    URLConnectionDelegate* m_Delegate;
    RunLoop& m_RunLoop;
    Mutex m_Mutex;
    std::deque<Item> m_Items;
    bool m_EventPosted;
    bool m_Ended;
    std::atomic<bool> m_Cancelled;
    std::atomic<int> m_References;
    // The challenge waiting for an answer, with the response it came with.
    bool m_ChallengePending;
    Item m_PendingChallenge;
    int m_CredentialsSent;
};
