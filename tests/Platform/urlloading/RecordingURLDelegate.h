#pragma once
// A URL connection delegate that records what it is told, and a helper that
// serves a run loop until a connection has ended.

#include "Platform/urlloading/URLConnection.h"

#include <string>
#include <vector>

class RecordingURLDelegate : public URLConnectionDelegate
{
public:
    // "response 200 5", "data 3", "finish", "failure", "challenge"
    std::vector<std::string> events;
    URLResponse response;
    std::string body;
    std::string failure;
    std::vector<URLAuthenticationChallenge> challenges;
    bool ended = false;
    // Answers to challenges: with a user, the credential; else none.
    std::string answerUser;
    std::string answerPassword;

    void DidReceiveResponse(URLConnection&, const URLResponse& received) override
    {
        response = received;
        events.push_back("response " + std::to_string(received.statusCode) + " " +
                         std::to_string(received.expectedContentLength));
    }
    void DidReceiveData(URLConnection&, const uint8_t* bytes, size_t length) override
    {
        body.append(reinterpret_cast<const char*>(bytes), length);
        if (events.empty() || events.back() != "data")
            events.push_back("data");
    }
    void DidFinishLoading(URLConnection&) override
    {
        events.push_back("finish");
        ended = true;
    }
    void DidFailWithError(URLConnection&, const std::string& description) override
    {
        failure = description;
        events.push_back("failure");
        ended = true;
    }
    void DidReceiveAuthenticationChallenge(URLConnection& connection, const URLAuthenticationChallenge& challenge) override
    {
        challenges.push_back(challenge);
        events.push_back("challenge");
        if (!answerUser.empty() && challenge.previousFailureCount == 0)
            connection.UseCredential(answerUser, answerPassword);
        else
            connection.ContinueWithoutCredential();
    }
};

// Serves the run loop until the delegate has ended or 10 s have passed.
inline bool RunUntilEnded(RunLoop& runLoop, const bool& ended, double seconds = 10.0)
{
    double until = RunLoop::Now() + seconds;
    while (!ended && RunLoop::Now() < until)
        runLoop.RunInMode(0.01, true);
    return ended;
}
