#pragma once
// The connection thread: every transfer of every URLConnection runs on one
// thread over one curl multi handle. Any thread may queue work.

#include <string>

class URLConnection;

// Starts the transfer of connection's request (to url when not empty, with
// the credentials when user is not empty); the thread holds a reference on
// the connection until the transfer ends. failures: credentials already sent.
void StartCurlTransfer(URLConnection* connection, const std::string& url, const std::string& user,
                       const std::string& password, int failures);
// Stops the connection's transfer, if one is running.
void StopCurlTransfer(URLConnection* connection);
