/*
 * Serves HTTP requests to a handler over plain sockets or OpenSSL, and makes the certificates for
 * the latter. The constructor opens the listener and starts a thread whose loop accepts a
 * connection, parses one request from it, calls the handler and closes the socket. The two
 * connection classes differ only in how they read and write, so the parser is a template over them
 * and Reply goes through the virtual Write. Stop sets an atomic flag that the loop polls, then
 * joins the thread before the listener and the TLS context are released.
 */
#include "Support/LocalHTTPServer.h"

#include "Runtime/Core/Threads/Thread.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
class PlainConnection : public HTTPServerConnection
{
public:
    explicit PlainConnection(int socket) : m_Socket(socket) {}
    bool Write(const void* bytes, size_t length) override
    {
        const char* at = static_cast<const char*>(bytes);
        while (length > 0)
        {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed
            // peer into an error return, not a SIGPIPE.
            ssize_t sent = send(m_Socket, at, length, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            at += sent;
            length -= static_cast<size_t>(sent);
        }
        return true;
    }
    int Read(char* buffer, int size) { return static_cast<int>(recv(m_Socket, buffer, size, 0)); }

private:
    int m_Socket;
};

class TLSConnection : public HTTPServerConnection
{
public:
    explicit TLSConnection(SSL* ssl) : m_SSL(ssl) {}
    bool Write(const void* bytes, size_t length) override
    {
        const char* at = static_cast<const char*>(bytes);
        while (length > 0)
        {
            // SSL_write takes its length as an int, so a large body goes out in pieces of at most
            // 1 MiB.
            int chunk = length > (1 << 20) ? (1 << 20) : static_cast<int>(length);
            int sent = SSL_write(m_SSL, at, chunk);
            if (sent <= 0)
                return false;
            at += sent;
            length -= static_cast<size_t>(sent);
        }
        return true;
    }
    int Read(char* buffer, int size) { return SSL_read(m_SSL, buffer, size); }

private:
    SSL* m_SSL;
};

// Fills the request from the connection and blocks until it is whole. False when the peer closes
// or fails first, when the request line lacks its two spaces, or when more than 1 MiB has come
// without the blank line that ends the headers.
template <class Connection>
bool ReadRequest(Connection& connection, HTTPServerRequest* request)
{
    std::string data;
    char buffer[16384];
    size_t headerEnd;
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos)
    {
        int got = connection.Read(buffer, sizeof(buffer));
        if (got <= 0 || data.size() > (1 << 20))
            return false;
        data.append(buffer, static_cast<size_t>(got));
    }
    size_t lineEnd = data.find("\r\n");
    std::string requestLine = data.substr(0, lineEnd);
    size_t space1 = requestLine.find(' ');
    size_t space2 = requestLine.find(' ', space1 + 1);
    if (space1 == std::string::npos || space2 == std::string::npos)
        return false;
    request->method = requestLine.substr(0, space1);
    // For "GET /a?b HTTP/1.1" the spaces are at 3 and 8, so the target is the 8 - 3 - 1 = 4
    // characters from 4 on.
    request->target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    size_t at = lineEnd + 2;
    // headerEnd is the line break of the last header line, so that line is still parsed and the
    // step past it ends the loop. A request without headers starts beyond headerEnd and skips the
    // loop.
    while (at < headerEnd)
    {
        size_t end = data.find("\r\n", at);
        std::string line = data.substr(at, end - at);
        size_t colon = line.find(':');
        if (colon != std::string::npos)
        {
            size_t valueStart = line.find_first_not_of(' ', colon + 1);
            request->headers.emplace_back(line.substr(0, colon),
                                          valueStart == std::string::npos ? "" : line.substr(valueStart));
        }
        at = end + 2;
    }
    // The reads above stop at no message boundary, so the start of the body may already be in
    // data. Only what is short of Content-Length is read below; without that field the length is 0
    // and nothing more is awaited.
    request->body = data.substr(headerEnd + 4);
    size_t length = static_cast<size_t>(std::strtoull(request->Header("Content-Length").c_str(), nullptr, 10));
    while (request->body.size() < length)
    {
        int got = connection.Read(buffer, sizeof(buffer));
        if (got <= 0)
            return false;
        request->body.append(buffer, static_cast<size_t>(got));
    }
    return true;
}
} // namespace

std::string HTTPServerRequest::Header(const std::string& name) const
{
    for (const auto& header : headers)
        if (strcasecmp(header.first.c_str(), name.c_str()) == 0)
            return header.second;
    return std::string();
}

// Tells a field sent with an empty value from one that is absent, which Header cannot.
bool HTTPServerRequest::HasHeader(const std::string& name) const
{
    for (const auto& header : headers)
        if (strcasecmp(header.first.c_str(), name.c_str()) == 0)
            return true;
    return false;
}

// The given headers are added after the standard ones and replace none of them. The body is not
// tried once writing the head has failed.
void HTTPServerConnection::Reply(int status, const std::string& body, bool withLength,
                                 const std::vector<std::pair<std::string, std::string>>& headers)
{
    std::string head = "HTTP/1.1 " + std::to_string(status) + " Status\r\nConnection: close\r\n";
    if (withLength)
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    for (const auto& header : headers)
        head += header.first + ": " + header.second + "\r\n";
    head += "\r\n";
    if (Write(head))
        Write(body);
}

LocalHTTPServer::LocalHTTPServer(Handler handler, const TLSServerFiles* tls) : m_Handler(std::move(handler))
{
    if (tls)
    {
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        if (SSL_CTX_use_certificate_chain_file(context, tls->certificate.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(context, tls->key.c_str(), SSL_FILETYPE_PEM) != 1)
            std::fprintf(stderr, "LocalHTTPServer: cannot load %s\n", tls->certificate.c_str());
        m_TLSContext = context;
    }
    m_Listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one it chose.
    address.sin_port = 0;
    bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(m_Listener, 16);
    socklen_t length = sizeof(address);
    getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_Port = ntohs(address.sin_port);
    Thread* thread = new Thread();
    // The thread starts after the listener and the TLS context are set, since Serve uses them
    // without a lock.
    thread->Run(Entry, this);
    m_Thread = thread;
}

LocalHTTPServer::~LocalHTTPServer()
{
    // The serving thread makes its SSL objects from the context, so it must have ended before the
    // context is freed.
    Stop();
    if (m_TLSContext)
        SSL_CTX_free(static_cast<SSL_CTX*>(m_TLSContext));
}

std::string LocalHTTPServer::BaseURL(const std::string& host) const
{
    return std::string(m_TLSContext ? "https://" : "http://") + host + ":" + std::to_string(m_Port);
}

void LocalHTTPServer::Stop()
{
    // A null m_Thread means already stopped, so the destructor may follow an explicit Stop. The
    // handler must not call this: it runs on the thread being waited for.
    if (!m_Thread)
        return;
    m_Stop = true;
    Thread* thread = static_cast<Thread*>(m_Thread);
    thread->WaitForExit();
    delete thread;
    m_Thread = nullptr;
    // Closed only after the join, so the loop never polls a descriptor that is closed or has been
    // reused.
    close(m_Listener);
}

void* LocalHTTPServer::Entry(void* server)
{
    // A client that hangs up mid-handshake would raise SIGPIPE in the TLS
    // writes; blocked on this thread, they fail with EPIPE instead.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    static_cast<LocalHTTPServer*>(server)->Serve();
    return nullptr;
}

void LocalHTTPServer::Serve()
{
    while (!m_Stop.load())
    {
        pollfd waiting = {m_Listener, POLLIN, 0};
        // The 50 ms timeout bounds how long an idle server takes to notice m_Stop; waiting in
        // accept would not return for it.
        if (poll(&waiting, 1, 50) <= 0)
            continue;
        int socket = accept(m_Listener, nullptr, nullptr);
        if (socket < 0)
            continue;
        ServeConnection(socket);
        close(socket);
    }
}

void LocalHTTPServer::ServeConnection(int socket)
{
    HTTPServerRequest request;
    if (!m_TLSContext)
    {
        PlainConnection connection(socket);
        if (!ReadRequest(connection, &request))
            return;
        // Counted before the handler runs, so a client holding its reply finds its request in
        // RequestCount. Requests that could not be read whole are not counted.
        ++m_Requests;
        m_Handler(request, connection);
        // Ends the sending side, which is how the client learns where a body without
        // Content-Length stops.
        shutdown(socket, SHUT_WR);
        return;
    }
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(m_TLSContext));
    SSL_set_fd(ssl, socket);
    if (SSL_accept(ssl) == 1)
    {
        TLSConnection connection(ssl);
        if (ReadRequest(connection, &request))
        {
            ++m_Requests;
            m_Handler(request, connection);
            // Sends the TLS close notification, so the client can tell the end of the reply from a
            // cut connection.
            SSL_shutdown(ssl);
        }
    }
    // OpenSSL keeps errors in a queue per thread, and this thread serves every connection; a
    // failed handshake must not leave its errors to the next one.
    ERR_clear_error();
    SSL_free(ssl);
}

// The folder must exist, and its path must hold no single quote, as it is put between such quotes
// in the shell text. The paths are set even when openssl then fails.
bool TestCertificates::Make(const std::string& folder)
{
    // A new P-256 key for each certificate; -nodes leaves it unencrypted, so the server loads it
    // without a passphrase.
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    caFile = folder + "/ca.pem";
    localServer = {folder + "/local.pem", folder + "/local.key"};
    otherServer = {folder + "/other.pem", folder + "/other.key"};
    // After the cd the names are relative to the folder. The CA comes first because it signs both
    // server certificates, whose host names come from the .ext files. Without the exit in the
    // loop, a failure for local would be hidden by a success for other.
    std::string commands =
        "cd '" + folder + "' && " +
        "openssl req -x509" + key + " -keyout ca.key -out ca.pem -days 2 -subj '/CN=Orrex Test CA'"
        " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign && "
        "printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\\n' > local.ext && "
        "printf 'subjectAltName=DNS:other.invalid\\n' > other.ext && "
        "for n in local other; do "
        "openssl req" + key + " -keyout $n.key -out $n.csr -subj /CN=$n && "
        "openssl x509 -req -in $n.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2"
        " -extfile $n.ext -out $n.pem || exit 1; done";
    // The parentheses run it all in a subshell, so one redirection catches the output of every
    // command and the exit status still reaches system.
    std::string quiet = "(" + commands + ") > '" + folder + "/openssl.log' 2>&1";
    if (std::system(quiet.c_str()) != 0)
    {
        std::system(("cat '" + folder + "/openssl.log' >&2").c_str());
        return false;
    }
    return true;
}
