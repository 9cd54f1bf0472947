#pragma once
// User information in a download's address. Only the authority (between
// "://" and the first "/", "?" or "#") may carry it, as "user[:password]@";
// an "@" anywhere else is part of the path or query and leaves the address
// as it is. Any thread.

#include <string>

struct URLCredentials
{
    std::string address; // the address without the user information
    std::string user;     // at most 255 characters
    std::string password; // at most 255 characters
};

URLCredentials SplitURLCredentials(const std::string& address);

// The address for console and log lines: "user:password@" becomes "***@".
std::string MaskURLCredentials(const std::string& address);
