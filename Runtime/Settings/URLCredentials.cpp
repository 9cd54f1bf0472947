/*
 * Both public functions rely on FindUserInfo to find the user information in an address; one
 * splits it off and the other masks it, and both hand back an address without one unchanged.
 */
#include "Runtime/Settings/URLCredentials.h"

namespace
{
const size_t kMaxCredentialLength = 255;

// The user information's range [start, at) and the position of its "@";
// false when the authority holds none.
bool FindUserInfo(const std::string& address, size_t* start, size_t* at)
{
    size_t scheme = address.find("://");
    *start = scheme == std::string::npos ? 0 : scheme + 3;
    // Searching from start skips the slashes of "://", which would otherwise end the authority
    // before it begins.
    size_t authorityEnd = address.find_first_of("/?#", *start);
    if (authorityEnd == std::string::npos)
        authorityEnd = address.size();
    size_t found = address.find('@', *start);
    if (found == std::string::npos || found >= authorityEnd)
        return false;
    *at = found;
    return true;
}
} // namespace

URLCredentials SplitURLCredentials(const std::string& address)
{
    URLCredentials result;
    size_t start, at;
    if (!FindUserInfo(address, &start, &at))
    {
        result.address = address;
        return result;
    }
    std::string userInfo = address.substr(start, at - start);
    size_t colon = userInfo.find(':');
    // Without a colon, substr(0, npos) takes the whole text as the user and the password stays
    // empty; "a:b:c" splits at the first colon into "a" and "b:c".
    result.user = userInfo.substr(0, colon).substr(0, kMaxCredentialLength);
    if (colon != std::string::npos)
        result.password = userInfo.substr(colon + 1).substr(0, kMaxCredentialLength);
    result.address = address.substr(0, start) + address.substr(at + 1);
    return result;
}

std::string MaskURLCredentials(const std::string& address)
{
    size_t start, at;
    if (!FindUserInfo(address, &start, &at))
        return address;
    return address.substr(0, start) + "***" + address.substr(at);
}
