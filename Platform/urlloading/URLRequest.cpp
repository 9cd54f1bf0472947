/*
 * Edits request headers and splits a URL into its origin with libcurl's URL parser, reached
 * through the Curl() call table once OpenCurl succeeds.
 */
#include "Platform/urlloading/URLRequest.h"

#include "Platform/urlloading/CurlCalls.h"
#include <strings.h>

#include <cstdlib>

void URLRequest::SetHeader(const std::string& name, const std::string& value)
{
    for (auto& header : headers)
    {
        if (strcasecmp(header.first.c_str(), name.c_str()) == 0)
        {
            // Only the value changes; the name keeps the spelling it was first added with.
            header.second = value;
            return;
        }
    }
    headers.emplace_back(name, value);
}

URLProtectionSpace GetURLOrigin(const std::string& url)
{
    URLProtectionSpace origin;
    if (!OpenCurl(nullptr))
        return origin;
    CURLU* parsed = Curl().url();
    if (Curl().url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK)
    {
        char* part = nullptr;
        if (Curl().url_get(parsed, CURLUPART_SCHEME, &part, 0) == CURLUE_OK)
            origin.scheme = part;
        Curl().free(part);
        // Cleared so that a failed get cannot lead to freeing the previous part again.
        part = nullptr;
        if (Curl().url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK)
            origin.host = part;
        Curl().free(part);
        part = nullptr;
        if (Curl().url_get(parsed, CURLUPART_PORT, &part, CURLU_DEFAULT_PORT) == CURLUE_OK)
            origin.port = std::atoi(part);
        Curl().free(part);
    }
    Curl().url_cleanup(parsed);
    return origin;
}
