#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for download tests, plain or TLS.
// One thread accepts and serves connections one at a time; every reply
// closes its connection. The handler runs on that thread and writes the
// reply through the connection (headers, bodies, slow chunks).

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct HTTPServerRequest
{
    std::string method;
    std::string target; // path and query as sent
    std::vector<std::pair<std::string, std::string>> headers; // in arrival order
    std::string body;

    // The first field of that name (compared without case); "" when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

class HTTPServerConnection
{
public:
    virtual ~HTTPServerConnection() {}
    // False once the peer has gone.
    virtual bool Write(const void* bytes, size_t length) = 0;
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }

    // A whole reply; withLength false ends the body by closing the connection.
    void Reply(int status, const std::string& body, bool withLength = true,
               const std::vector<std::pair<std::string, std::string>>& headers = {});
};

struct TLSServerFiles
{
    std::string certificate; // PEM
    std::string key;         // PEM
};

class LocalHTTPServer
{
public:
    typedef std::function<void(const HTTPServerRequest&, HTTPServerConnection&)> Handler;

    // Listens on 127.0.0.1 at a free port; TLS when tls is given.
    explicit LocalHTTPServer(Handler handler, const TLSServerFiles* tls = nullptr);
    ~LocalHTTPServer();
    LocalHTTPServer(const LocalHTTPServer&) = delete;
    LocalHTTPServer& operator=(const LocalHTTPServer&) = delete;

    int Port() const { return m_Port; }
    // "http://127.0.0.1:PORT" (or https, or another host name).
    std::string BaseURL(const std::string& host = "127.0.0.1") const;
    // Requests read so far.
    int RequestCount() const { return m_Requests.load(); }
    // Stops accepting and waits for the serving thread.
    void Stop();

private:
    static void* Entry(void* server);
    void Serve();
    void ServeConnection(int socket);

    Handler m_Handler;
    void* m_TLSContext = nullptr;
    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<int> m_Requests{0};
    std::atomic<bool> m_Stop{false};
    void* m_Thread = nullptr;
};

// A test CA and server certificates signed by it, made with the openssl
// command in a folder of the caller's.
struct TestCertificates
{
    std::string caFile;          // the CA certificate (PEM)
    TLSServerFiles localServer;  // for IP 127.0.0.1 and DNS localhost
    TLSServerFiles otherServer;  // for DNS other.invalid only

    // False (with the openssl output on stderr) when openssl failed.
    bool Make(const std::string& folder);
};
