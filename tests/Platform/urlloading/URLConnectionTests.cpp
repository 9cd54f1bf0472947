/*
 * Runs URLConnection against small HTTP servers on the local machine and compares the delegate's
 * recorded events with what the server was asked. A test starts a connection, serves its run loop
 * until the delegate has ended, and then releases its reference. Callbacks arrive only while the
 * loop is served or ServePending is called, so the waiting loops drive delivery as well as
 * bounding the time. Other cases cancel in mid-body, answer authentication challenges, or connect
 * where nothing listens.
 */
#include "Platform/urlloading/HTTPStatusText.h"
#include "Platform/urlloading/URLConnection.h"
#include "Platform/urlloading/RecordingURLDelegate.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Support/LocalHTTPServer.h"

#include <gtest/gtest.h>

namespace
{
// Serves one request and records it.
struct Served
{
    HTTPServerRequest request;
};

LocalHTTPServer::Handler Fixed(int status, std::string body, bool withLength, Served* served = nullptr)
{
    // Status, body and flag are copied into the handler, which outlives this call. Served is
    // copied as a pointer, so the caller's record must live as long as the server.
    return [=](const HTTPServerRequest& request, HTTPServerConnection& connection) {
        if (served)
            served->request = request;
        connection.Reply(status, body, withLength);
    };
}

RecordingURLDelegate Fetch(const URLRequest& request)
{
    RunLoop runLoop;
    RecordingURLDelegate delegate;
    URLConnection* connection = URLConnection::Start(request, &delegate, runLoop);
    EXPECT_TRUE(RunUntilEnded(runLoop, delegate.ended));
    // Also covers a wait that timed out: the delegate is a local, so the connection must stop
    // calling it before this function returns.
    connection->Cancel();
    connection->Release();
    // Lets the connection thread drop its reference before the loop goes.
    runLoop.RunInMode(0.05, false);
    return delegate;
}

URLRequest Get(const std::string& url)
{
    URLRequest request;
    request.url = url;
    return request;
}
} // namespace

TEST(URLConnection, DeliversResponseThenDataThenFinishForEveryBodyKind)
{
    struct Case
    {
        const char* name;
        int status;
        std::string body;
        bool withLength;
        std::vector<std::string> events;
    };
    // Large enough to come in several pieces. The recorder folds consecutive data callbacks into
    // one "data" event, so the event lists do not depend on how the body is split; the body
    // comparison checks the bytes.
    const std::string body(70000, 'b');
    // A missing length is reported in two ways: -1 for a 200, whose size is unknown, and 0 for a
    // 204, which has no body and so no data event either. A 404 is delivered like any other
    // response, not as a failure.
    const Case cases[] = {
        {"with length", 200, body, true, {"response 200 70000", "data", "finish"}},
        {"without length", 200, body, false, {"response 200 -1", "data", "finish"}},
        {"no content", 204, "", false, {"response 204 0", "finish"}},
        {"not found", 404, "missing", true, {"response 404 7", "data", "finish"}},
        {"partial", 206, "part", true, {"response 206 4", "data", "finish"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LocalHTTPServer server(Fixed(c.status, c.body, c.withLength && c.status != 204));
        RecordingURLDelegate delegate = Fetch(Get(server.BaseURL() + "/file"));
        EXPECT_EQ(c.events, delegate.events);
        EXPECT_EQ(c.body, delegate.body);
        EXPECT_EQ(1, server.RequestCount());
    }
}

TEST(URLConnection, SendsMethodBodyAndHeadersInTheirOrder)
{
    Served served;
    LocalHTTPServer server(Fixed(200, "ok", true, &served));
    URLRequest request = Get(server.BaseURL() + "/echo?x=1");
    request.method = "POST";
    // The zero byte in the middle shows that the body is sent by length and not as a C string; the
    // expected string is built with an explicit length of 3 for the same reason.
    request.body = {'a', 0, 'c'};
    request.SetHeader("Content-Length", "3");
    request.SetHeader("B-Second", "2");
    request.SetHeader("A-Third", "3");
    // Header names match without regard to case. Setting the name again changes the value but
    // keeps the first spelling and place, so "B-Second=replaced" still comes before A-Third.
    request.SetHeader("b-second", "replaced");
    RecordingURLDelegate delegate = Fetch(request);
    EXPECT_EQ("ok", delegate.body);
    EXPECT_EQ("POST", served.request.method);
    EXPECT_EQ("/echo?x=1", served.request.target);
    EXPECT_EQ(std::string("a\0c", 3), served.request.body);
    EXPECT_FALSE(served.request.HasHeader("Expect"));
    std::vector<std::string> ours;
    // Picks out the headers set above, because the connection may add its own. The exact spelling
    // is compared, so a header sent as "b-second" would be absent from the result.
    for (const auto& header : served.request.headers)
        if (header.first == "Content-Length" || header.first == "B-Second" || header.first == "A-Third")
            ours.push_back(header.first + "=" + header.second);
    EXPECT_EQ((std::vector<std::string>{"Content-Length=3", "B-Second=replaced", "A-Third=3"}), ours);
}

TEST(URLConnection, FollowsARedirectToAChallengingServerAndAnswersOnlyThere)
{
    std::vector<std::string> authorizations;
    LocalHTTPServer challenger([&](const HTTPServerRequest& request, HTTPServerConnection& connection) {
        // A request without the header is logged as an empty string, so the list also shows which
        // requests carried no credential.
        authorizations.push_back(request.Header("Authorization"));
        if (request.Header("Authorization") == "Basic dXNlcjpzM2NyZXQtb3JyZXg=") // user:s3cret-orrex
            connection.Reply(200, "secret");
        else
            connection.Reply(401, "denied", true, {{"WWW-Authenticate", "Basic realm=\"orrex\""}});
    });
    LocalHTTPServer redirector([&](const HTTPServerRequest& request, HTTPServerConnection& connection) {
        EXPECT_FALSE(request.HasHeader("Authorization"));
        connection.Reply(302, "", true, {{"Location", challenger.BaseURL() + "/private"}});
    });

    // Answered once: the request is sent again to the challenging server.
    RunLoop runLoop;
    RecordingURLDelegate answered;
    answered.answerUser = "user";
    answered.answerPassword = "s3cret-orrex";
    URLConnection* connection = URLConnection::Start(Get(redirector.BaseURL() + "/start"), &answered, runLoop);
    ASSERT_TRUE(RunUntilEnded(runLoop, answered.ended));
    connection->Release();
    // The redirect and the first 401 produce no response events. The 401 shows only as a
    // challenge, and the first response the delegate sees is the final 200.
    EXPECT_EQ((std::vector<std::string>{"challenge", "response 200 6", "data", "finish"}), answered.events);
    EXPECT_EQ("secret", answered.body);
    ASSERT_EQ(1u, answered.challenges.size());
    const URLProtectionSpace& space = answered.challenges[0].protectionSpace;
    EXPECT_EQ("http", space.scheme);
    EXPECT_EQ("127.0.0.1", space.host);
    EXPECT_EQ(challenger.Port(), space.port);
    EXPECT_EQ(kURLAuthenticationMethodHTTPBasic, space.authenticationMethod);
    EXPECT_EQ(0, answered.challenges[0].previousFailureCount);
    // The repeated request goes straight to the challenging server and does not pass through the
    // redirect again.
    EXPECT_EQ(1, redirector.RequestCount());
    EXPECT_EQ((std::vector<std::string>{"", "Basic dXNlcjpzM2NyZXQtb3JyZXg="}), authorizations);

    // A wrong credential challenges again, with one earlier failure; left
    // unanswered, the 401 and its body come through.
    authorizations.clear();
    RecordingURLDelegate refused;
    refused.answerUser = "user";
    refused.answerPassword = "wrong";
    connection = URLConnection::Start(Get(challenger.BaseURL() + "/private"), &refused, runLoop);
    ASSERT_TRUE(RunUntilEnded(runLoop, refused.ended));
    connection->Release();
    // The recorder answers only while previousFailureCount is 0. The second challenge carries 1,
    // so it continues without a credential and gets the 401 with the 6 bytes of "denied".
    EXPECT_EQ((std::vector<std::string>{"challenge", "challenge", "response 401 6", "data", "finish"}), refused.events);
    EXPECT_EQ(1, refused.challenges[1].previousFailureCount);
    EXPECT_EQ("denied", refused.body);
    // One request without a credential and one with the wrong one; continuing without a credential
    // sends no third request.
    EXPECT_EQ(2u, authorizations.size());
    runLoop.RunInMode(0.05, false);
}

TEST(URLConnection, CancelStopsEveryLaterCallback)
{
    LocalHTTPServer server([](const HTTPServerRequest&, HTTPServerConnection& connection) {
        connection.Write(std::string("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n"));
        // 100 pieces of 10 bytes make up the declared 1000. At 20 ms apart they take about two
        // seconds, so the body is still arriving when the test cancels.
        for (int i = 0; i < 100; ++i)
        {
            if (!connection.Write(std::string(10, 'x')))
                return;
            Thread::Sleep(0.02);
        }
    });
    RunLoop runLoop;
    RecordingURLDelegate delegate;
    URLConnection* connection = URLConnection::Start(Get(server.BaseURL()), &delegate, runLoop);
    double until = RunLoop::Now() + 10.0;
    while (delegate.body.empty() && RunLoop::Now() < until)
        runLoop.RunInMode(0.01, true);
    ASSERT_FALSE(delegate.body.empty());
    connection->Cancel();
    size_t events = delegate.events.size();
    size_t bytes = delegate.body.size();
    // Long enough for about 15 more pieces, so a callback that slipped past the cancel would
    // change the counts.
    runLoop.RunInMode(0.3, false);
    EXPECT_EQ(events, delegate.events.size());
    EXPECT_EQ(bytes, delegate.body.size());
    // A cancel is reported neither as a finish nor as a failure.
    EXPECT_FALSE(delegate.ended);
    connection->Release();
}

// A caller that waits for its connection alone serves the callbacks itself;
// the events left in the run loop go with the cancel, references and all
// (the leak check sees the connection freed without the loop served again).
TEST(URLConnection, CallbacksServedWithoutTheRunLoopLeaveNoEventThereOnceCancelled)
{
    LocalHTTPServer server(Fixed(200, "served", true));
    RunLoop runLoop;
    RecordingURLDelegate delegate;
    URLConnection* connection = URLConnection::Start(Get(server.BaseURL()), &delegate, runLoop);
    double until = RunLoop::Now() + 10.0;
    while (!delegate.ended && RunLoop::Now() < until)
    {
        connection->ServePending();
        Thread::Sleep(0.002);
    }
    ASSERT_TRUE(delegate.ended);
    EXPECT_EQ("served", delegate.body);
    connection->Cancel();
    connection->Release();
    // A timeout means the loop found no event to handle in its 10 ms, so nothing of the connection
    // was left queued.
    EXPECT_EQ(RunLoop::kRunTimedOut, runLoop.RunInMode(0.01, true));
}

TEST(URLConnection, FailsForARefusedConnectionAndAnUnsupportedScheme)
{
    int port;
    {
        // The server lives only in this block, which yields a port number that was just in use and
        // on which nothing listens afterwards.
        LocalHTTPServer closed(Fixed(200, "", true));
        port = closed.Port();
    }
    for (const std::string& url : {"http://127.0.0.1:" + std::to_string(port) + "/", std::string("file:///etc/passwd")})
    {
        SCOPED_TRACE(url);
        RecordingURLDelegate delegate = Fetch(Get(url));
        EXPECT_EQ((std::vector<std::string>{"failure"}), delegate.events);
        EXPECT_FALSE(delegate.failure.empty());
    }
}

TEST(HTTPStatusText, StandardReasonPhrases)
{
    EXPECT_STREQ("OK", LocalizedStringForStatusCode(200));
    EXPECT_STREQ("No Content", LocalizedStringForStatusCode(204));
    EXPECT_STREQ("Partial Content", LocalizedStringForStatusCode(206));
    EXPECT_STREQ("Unauthorized", LocalizedStringForStatusCode(401));
    EXPECT_STREQ("Not Found", LocalizedStringForStatusCode(404));
    // 299 has no standard phrase, so the lookup gives a fallback text.
    EXPECT_STREQ("Unknown Status", LocalizedStringForStatusCode(299));
}
