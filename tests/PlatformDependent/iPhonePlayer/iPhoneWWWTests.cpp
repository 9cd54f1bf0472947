#include "PlatformDependent/CommonWebPlugin/OrrexWebStream.h"
#include "PlatformDependent/CommonWebPlugin/WebDataFixtures.h"
#include "PlatformDependent/iPhonePlayer/iPhoneWWW.h"
#include "Platform/uikit/RunLoop.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Support/LocalHTTPServer.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

namespace
{
// What the servers saw, read after the download has ended.
struct Seen
{
    std::mutex mutex;
    std::vector<HTTPServerRequest> requests;
    void Add(const HTTPServerRequest& request)
    {
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(request);
    }
};

// user:s3cret-orrex
const char* const kGoodAuthorization = "Basic dXNlcjpzM2NyZXQtb3JyZXg=";

LocalHTTPServer::Handler Challenger(Seen* seen)
{
    return [seen](const HTTPServerRequest& request, HTTPServerConnection& connection) {
        seen->Add(request);
        if (request.Header("Authorization") == kGoodAuthorization)
            connection.Reply(200, "secret");
        else
            connection.Reply(401, "denied", true, {{"WWW-Authenticate", "Basic realm=\"orrex\""}});
    };
}

LocalHTTPServer::Handler Echo(Seen* seen, int status = 200, const std::string& body = "ok", bool withLength = true)
{
    return [=](const HTTPServerRequest& request, HTTPServerConnection& connection) {
        seen->Add(request);
        connection.Reply(status, body, withLength);
    };
}

// A retained download, released at the end of the scope.
struct Download
{
    iPhoneWWW* www;
    Download(const std::string& url, const void* post = nullptr, int postLength = -1, const WWWHeaders& headers = {})
        : www(new iPhoneWWW(url.c_str(), post, postLength, headers, false, 0))
    {
        www->Retain();
    }
    ~Download() { www->Release(); }
    // Serves the main run loop and updates the web streams, as frames do,
    // until done.
    bool RunUntilDone(double seconds = 20.0)
    {
        double until = RunLoop::Now() + seconds;
        while (!www->IsDone() && RunLoop::Now() < until)
        {
            GetMainRunLoop().RunInMode(0.005, true);
            UpdateAllWebStreams();
        }
        return www->IsDone();
    }
    std::string Body() const { return std::string(reinterpret_cast<const char*>(www->GetData()), www->GetSize()); }
    std::string Error() const { return www->GetError() ? www->GetError() : ""; }
};
} // namespace

TEST(iPhoneWWW, CredentialsLeaveTheAddressAndAnswerTheServersChallenge)
{
    Seen seen;
    LocalHTTPServer server(Challenger(&seen));
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    {
        Download download("http://user:s3cret-orrex@" + host + "/private");
        ASSERT_TRUE(download.RunUntilDone());
        EXPECT_EQ("http://" + host + "/private", download.www->GetUrl());
        EXPECT_EQ("", download.Error());
        EXPECT_EQ("secret", download.Body());
    }
    ASSERT_EQ(2u, seen.requests.size());
    EXPECT_FALSE(seen.requests[0].HasHeader("Authorization"));
    EXPECT_EQ(kGoodAuthorization, seen.requests[1].Header("Authorization"));

    // A user without ":" answers with an empty password; an "@" in the
    // query is no user at all.
    struct Case
    {
        std::string url;
        std::string expectedUrl;
        std::string authorization;
    };
    const Case cases[] = {
        {"http://user@" + host + "/private", "http://" + host + "/private", "Basic dXNlcjo="},
        {"http://" + host + "/private?mail=user:s3cret-orrex@other", "http://" + host + "/private?mail=user:s3cret-orrex@other", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expectedUrl);
        seen.requests.clear();
        Download download(c.url);
        ASSERT_TRUE(download.RunUntilDone());
        EXPECT_EQ(c.expectedUrl, download.www->GetUrl());
        EXPECT_EQ("401 Unauthorized", download.Error());
        ASSERT_EQ(c.authorization.empty() ? 1u : 2u, seen.requests.size());
        EXPECT_EQ(c.authorization, seen.requests.back().Header("Authorization"));
    }
}

TEST(iPhoneWWW, CredentialsGoNowhereElseAndARepeated401Ends)
{
    Seen challenged;
    LocalHTTPServer challenger(Challenger(&challenged));
    LocalHTTPServer redirector([&](const HTTPServerRequest&, HTTPServerConnection& connection) {
        connection.Reply(302, "", true, {{"Location", challenger.BaseURL() + "/private"}});
    });
    {
        Download download("http://user:s3cret-orrex@127.0.0.1:" + std::to_string(redirector.Port()) + "/start");
        ASSERT_TRUE(download.RunUntilDone());
        EXPECT_EQ("401 Unauthorized", download.Error());
    }
    ASSERT_EQ(1u, challenged.requests.size());
    EXPECT_FALSE(challenged.requests[0].HasHeader("Authorization"));

    challenged.requests.clear();
    {
        Download download("http://user:wrong@127.0.0.1:" + std::to_string(challenger.Port()) + "/private");
        ASSERT_TRUE(download.RunUntilDone());
        EXPECT_EQ("401 Unauthorized", download.Error());
        EXPECT_EQ(0u, download.www->GetSize());
    }
    EXPECT_EQ(2u, challenged.requests.size());
}

TEST(iPhoneWWW, PostDataDecidesTheMethodAndTheHeaders)
{
    Seen seen;
    LocalHTTPServer server(Echo(&seen));
    WWWHeaders headers = {{"X-B", "2"}, {"X-A", "1"}, {"Content-Type", "text/plain"}};
    const char post[] = "name=orrex";
    {
        Download empty(server.BaseURL() + "/form", post, 0, headers);
        ASSERT_TRUE(empty.RunUntilDone());
        Download none(server.BaseURL() + "/form", nullptr, -1, headers);
        ASSERT_TRUE(none.RunUntilDone());
        Download posted(server.BaseURL() + "/form", post, 10, headers);
        ASSERT_TRUE(posted.RunUntilDone());
        EXPECT_EQ("ok", posted.Body());
    }
    ASSERT_EQ(3u, seen.requests.size());
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ("GET", seen.requests[i].method);
        EXPECT_FALSE(seen.requests[i].HasHeader("X-A"));
    }
    const HTTPServerRequest& posted = seen.requests[2];
    EXPECT_EQ("POST", posted.method);
    EXPECT_EQ("name=orrex", posted.body);
    std::vector<std::string> order;
    for (const auto& header : posted.headers)
        if (header.first == "Content-Length" || header.first.rfind("X-", 0) == 0 || header.first == "Content-Type")
            order.push_back(header.first + ": " + header.second);
    EXPECT_EQ((std::vector<std::string>{"Content-Length: 10", "Content-Type: text/plain", "X-A: 1", "X-B: 2"}), order);
}

TEST(iPhoneWWW, EveryStatusButOKEndsWithItsText)
{
    struct Case
    {
        int status;
        const char* error;
    };
    for (const Case& c : {Case{204, "204 No Content"}, Case{206, "206 Partial Content"}, Case{404, "404 Not Found"},
                          Case{200, ""}})
    {
        SCOPED_TRACE(c.status);
        Seen seen;
        LocalHTTPServer server(Echo(&seen, c.status, c.status == 204 ? "" : "body"));
        Download download(server.BaseURL() + "/x");
        ASSERT_TRUE(download.RunUntilDone());
        EXPECT_EQ(c.error, download.Error());
        EXPECT_TRUE(download.www->CanAccessData());
        EXPECT_EQ(1.0f, download.www->GetUploadProgress());
        EXPECT_EQ(c.status == 200 ? "body" : "", download.Body());
    }
}

TEST(iPhoneWWW, TimeLeftProgressAndCancelAcrossTheDownload)
{
    Seen seen;
    std::atomic<bool> release{false};
    LocalHTTPServer server([&](const HTTPServerRequest&, HTTPServerConnection& connection) {
        connection.Write(std::string("HTTP/1.1 200 OK\r\nContent-Length: 2000\r\nConnection: close\r\n\r\n"));
        while (!release.load())
            Thread::Sleep(0.005);
        connection.Write(std::string(1000, 'a'));
        Thread::Sleep(0.05);
        connection.Write(std::string(1000, 'b'));
    });
    Download download(server.BaseURL() + "/slow");
    double until = RunLoop::Now() + 10.0;
    while (download.www->GetUploadProgress() == 0.0f && RunLoop::Now() < until)
        GetMainRunLoop().RunInMode(0.005, true);
    // The response has come, no body yet.
    EXPECT_TRUE(std::isinf(download.www->GetTimeLeft()));
    EXPECT_EQ(0.0f, download.www->GetProgress());
    EXPECT_FALSE(download.www->CanAccessData());
    release = true;
    ASSERT_TRUE(download.RunUntilDone());
    EXPECT_EQ(0.0, download.www->GetTimeLeft());
    EXPECT_EQ(1.0f, download.www->GetProgress());
    download.www->Cancel();
    EXPECT_TRUE(download.www->IsDone());
    EXPECT_EQ("", download.Error());
    EXPECT_EQ(2000u, download.Body().size());
}

TEST(iPhoneWWW, TheReceiveBufferGrowsOnceToAnAnnouncedLengthAndNeverPastTheLimit)
{
    const std::string megabyte(1 << 20, 'm');
    {
        Seen seen;
        LocalHTTPServer server(Echo(&seen, 200, megabyte, true));
        Download download(server.BaseURL() + "/known");
        ASSERT_TRUE(download.RunUntilDone());
        EXPECT_EQ(megabyte, download.Body());
        EXPECT_EQ(1, download.www->GetReallocationCount());
        EXPECT_LT(download.www->GetAllocatedSize(), megabyte.size() + 16);
    }
    {
        // Without a length the progress stays 0 until the end.
        Seen seen;
        LocalHTTPServer server(Echo(&seen, 200, megabyte, false));
        Download download(server.BaseURL() + "/unknown");
        ASSERT_TRUE(download.RunUntilDone());
        EXPECT_EQ(megabyte, download.Body());
        EXPECT_EQ(0.0f, download.www->GetProgress());
        EXPECT_GT(download.www->GetReallocationCount(), 1);
    }
    {
        // 4 GB announced, 1 MB sent: no 4 GB buffer, and the short body fails.
        LocalHTTPServer server([&](const HTTPServerRequest&, HTTPServerConnection& connection) {
            connection.Write(std::string("HTTP/1.1 200 OK\r\nContent-Length: 4294967296\r\nConnection: close\r\n\r\n"));
            connection.Write(megabyte);
        });
        Download download(server.BaseURL() + "/huge");
        ASSERT_TRUE(download.RunUntilDone());
        EXPECT_NE("", download.Error());
        EXPECT_LE(download.www->GetAllocatedSize(), kMaxAnnouncedBufferSize);
        EXPECT_EQ(megabyte.size(), download.www->GetSize());
    }
}

TEST(iPhoneWWW, AWebDataBodyFeedsAWebStreamThatDecidesDone)
{
    std::vector<uint8_t> file = WebFile({{"CustomAssetBundle-a", TextBytes(300000)}, {"b", NoiseBytes(5000, 3)}});
    std::string body(file.begin(), file.end());
    Seen seen;
    LocalHTTPServer server(Echo(&seen, 200, body, false));
    Download download(server.BaseURL() + "/bundle.dat");
    ASSERT_TRUE(download.RunUntilDone());
    download.www->WaitUntilDone();
    OrrexWebStream* stream = download.www->GetWebStream();
    ASSERT_NE(nullptr, stream);
    EXPECT_TRUE(stream->IsReady());
    EXPECT_EQ("", stream->GetErrorText());
    EXPECT_EQ(file.size(), download.www->GetEstimatedSize());
    EXPECT_EQ(file.size(), download.www->GetSize());

    // Plain bytes make no web stream.
    Seen plainSeen;
    LocalHTTPServer plain(Echo(&plainSeen, 200, "not a web data file", true));
    Download text(plain.BaseURL() + "/text");
    ASSERT_TRUE(text.RunUntilDone());
    EXPECT_EQ(nullptr, text.www->GetWebStream());
}

TEST(iPhoneWWW, WaitUntilDoneServesOnlyItsOwnConnection)
{
    Seen seen;
    LocalHTTPServer server(Echo(&seen, 200, "waited"));
    int timerFired = 0;
    RunLoop::TimerID timer = GetMainRunLoop().AddTimer(0.0, true, [](void* count) { ++*static_cast<int*>(count); }, &timerFired);
    Download download(server.BaseURL() + "/w");
    download.www->WaitUntilDone();
    EXPECT_TRUE(download.www->IsDone());
    EXPECT_EQ("waited", download.Body());
    EXPECT_EQ(0, timerFired);
    GetMainRunLoop().InvalidateTimer(timer);
}
