#pragma once
// What a URL connection is asked for and what it answers with.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct URLRequest
{
    std::string url;
    std::string method = "GET";
    std::vector<uint8_t> body;
    // Sent in this order. SetHeader replaces a field of the same name
    // (compared without case) in place, else appends.
    std::vector<std::pair<std::string, std::string>> headers;

    void SetHeader(const std::string& name, const std::string& value);
};

struct URLResponse
{
    int statusCode = 0;
    // The length the response announces; -1 when it announces none.
    int64_t expectedContentLength = -1;
};

const char* const kURLAuthenticationMethodHTTPBasic = "NSURLAuthenticationMethodHTTPBasic";
const char* const kURLAuthenticationMethodDefault = "NSURLAuthenticationMethodDefault";

// The server that asks for credentials.
struct URLProtectionSpace
{
    std::string scheme; // "http" or "https"
    std::string host;
    int port = 0;
    std::string authenticationMethod;
};

struct URLAuthenticationChallenge
{
    URLProtectionSpace protectionSpace;
    // Challenges of this connection already answered with a credential.
    int previousFailureCount = 0;
};

// The scheme, host and port (the scheme's default when none is written) of
// an address; empty fields when it cannot be parsed. No method.
URLProtectionSpace GetURLOrigin(const std::string& url);
