/*
 * Runs HTTP and HTTPS transfers for URLConnection objects on one thread, over a single libcurl
 * multi handle. StartCurlTransfer and StopCurlTransfer only queue commands and wake that thread;
 * Loop carries them out, drives libcurl and collects finished transfers. The libcurl callbacks run
 * inside multi_perform on the same thread and post to the connection: one response at most, then
 * data, then a finish, a failure or a challenge. The command queue is the state shared under the
 * lock. A start command holds a reference to its connection, which is released when the transfer
 * is removed or found cancelled in Begin.
 */
#include "Platform/urlloading/CurlTransferThread.h"

#include "Platform/urlloading/URLConnection.h"
#include "Platform/urlloading/URLLoadingSettings.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

#include "Platform/urlloading/CurlCalls.h"
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <strings.h>

#include <cstring>
#include <map>
#include <vector>

namespace
{
// Used both as libcurl's limit and in EndOfHeaders, which must agree with libcurl on which
// redirect is still followed.
const long kMaxRedirects = 10;
// A challenging response's body is kept for the case that the challenge is
// not answered; beyond this it is cut.
const size_t kMaxHeldChallengeBody = 64 * 1024;

// The state of one transfer, from Begin to Remove. It lives on the heap and must not move, because
// libcurl holds pointers to it and to its error buffer.
struct Transfer
{
    URLConnection* connection = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string url;
    std::string user;
    std::string password;
    // Taken from the start command and handed back in a challenge as its previous failure count.
    int failures = 0;
    std::vector<std::string> caFiles;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // The header block being read (one per response, redirects included).
    bool sawLocation = false;
    bool sawAuthenticate = false;
    bool basicOffered = false;
    bool responsePosted = false;
    // Set by a 401 that names an authentication scheme. From then on the body goes to heldBody,
    // and a successful end is posted as a challenge instead of a finish.
    bool challenging = false;
    URLResponse challengeResponse;
    std::vector<uint8_t> heldBody;
};

// A start command owns a reference to its connection. A stop command owns none, and its pointer
// serves as a key to look up the transfer.
struct Command
{
    bool start;
    URLConnection* connection;
    std::string url;
    std::string user;
    std::string password;
    int failures;
};

bool StartsWithNoCase(const char* line, size_t length, const char* prefix)
{
    // The length is tested first because libcurl's header lines need not end in a zero byte.
    size_t prefixLength = std::strlen(prefix);
    return length >= prefixLength && strncasecmp(line, prefix, prefixLength) == 0;
}

class CurlTransferThread
{
public:
    // The constructor already calls through the table, so OpenCurl must have succeeded before the
    // first Get.
    static CurlTransferThread& Get()
    {
        // Lives for the process: transfers may still end while statics go.
        static CurlTransferThread* thread = new CurlTransferThread();
        return *thread;
    }

    void Queue(Command&& command)
    {
        {
            MutexAutoLock lock(m_Mutex);
            m_Commands.push_back(std::move(command));
        }
        // Ends the wait in Loop early; otherwise a command could lie there for up to a second.
        // This is a multi call that libcurl allows from another thread.
        Curl().multi_wakeup(m_Multi);
    }

private:
    CurlTransferThread()
    {
        Curl().global_init(CURL_GLOBAL_DEFAULT);
        m_Multi = Curl().multi_init();
        m_Thread.SetName("URLConnection");
        // Started last, since Loop uses the multi handle at once.
        m_Thread.Run(Entry, this);
    }

    static void* Entry(void* self)
    {
        static_cast<CurlTransferThread*>(self)->Loop();
        return nullptr;
    }

    void Loop()
    {
        while (!m_Thread.IsQuitSignaled())
        {
            RunCommands();
            int running = 0;
            Curl().multi_perform(m_Multi, &running);
            int left = 0;
            // Finish removes the handle, after which the message is no longer valid, so its fields
            // are passed as arguments and the message is not touched again.
            while (CURLMsg* message = Curl().multi_info_read(m_Multi, &left))
            {
                if (message->msg == CURLMSG_DONE)
                    Finish(message->easy_handle, message->data.result);
            }
            // Sleeps until a socket is ready, a wakeup comes or 1000 ms pass, which also bounds
            // how long a quit signal goes unnoticed while idle.
            Curl().multi_poll(m_Multi, nullptr, 0, 1000, nullptr);
        }
    }

    void RunCommands()
    {
        std::vector<Command> commands;
        {
            MutexAutoLock lock(m_Mutex);
            // The lock covers only the swap, so callers of Queue do not wait while transfers are
            // set up. The commands keep their order, so a start is handled before a stop queued
            // after it.
            commands.swap(m_Commands);
        }
        for (Command& command : commands)
        {
            if (command.start)
                Begin(command);
            else
                Stop(command.connection);
        }
    }

    void Begin(const Command& command)
    {
        // Cancelled while still queued: no transfer exists for Remove to clean up, so the
        // reference taken by StartCurlTransfer is given back here.
        if (command.connection->IsCancelled())
        {
            command.connection->Release();
            return;
        }
        Transfer* transfer = new Transfer();
        transfer->connection = command.connection;
        const URLRequest& request = command.connection->GetRequest();
        // An address in the command takes the place of the request's own.
        transfer->url = command.url.empty() ? request.url : command.url;
        transfer->user = command.user;
        transfer->password = command.password;
        transfer->failures = command.failures;
        transfer->caFiles = GetTrustedCAFiles();
        transfer->easy = Curl().easy_init();
        Configure(*transfer, request);
        // Entered under its connection so that Stop and Remove can find it; the map has room for
        // one transfer per connection.
        m_Transfers[command.connection] = transfer;
        Curl().multi_add_handle(m_Multi, transfer->easy);
    }

    static void Configure(Transfer& transfer, const URLRequest& request)
    {
        CURL* easy = transfer.easy;
        Curl().easy_setopt(easy, CURLOPT_URL, transfer.url.c_str());
        // Lets Finish get from the easy handle back to its Transfer.
        Curl().easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
        // Keeps libcurl from using signals, which do not suit a process with several threads.
        Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // Fewer, larger pieces for the run loop to serve.
        Curl().easy_setopt(easy, CURLOPT_BUFFERSIZE, 512L * 1024L);
        Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
        Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Holds for redirects as well, so a server cannot send the transfer on to another scheme
        // such as "file".
        Curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        Curl().easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
        Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        Curl().easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, AddTrustedCAs);
        Curl().easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &transfer);
        Curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, HeaderLine);
        Curl().easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
        Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, BodyBytes);
        Curl().easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
        // Without a user name no credentials are set, and a 401 then comes back as a challenge.
        // With one, Basic is the only scheme offered, so libcurl sends it without waiting to be
        // asked.
        if (!transfer.user.empty())
        {
            Curl().easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
            Curl().easy_setopt(easy, CURLOPT_USERNAME, transfer.user.c_str());
            Curl().easy_setopt(easy, CURLOPT_PASSWORD, transfer.password.c_str());
        }
        if (request.method == "POST")
        {
            // The size has to be set before the body: it tells libcurl how many bytes to copy.
            // Without it the copy would stop at the first zero byte.
            Curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            // An empty body passes "" because data() of an empty container may be null.
            Curl().easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.empty() ? "" : reinterpret_cast<const char*>(request.body.data()));
        }
        else if (request.method != "GET")
        {
            Curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        }
        bool expectSet = false;
        for (const auto& header : request.headers)
        {
            if (strcasecmp(header.first.c_str(), "Expect") == 0)
                expectSet = true;
            // libcurl reads "Name:" with nothing after it as an order to drop that header. "Name;"
            // is its way to send one with an empty value, so "X-A" with no value becomes "X-A;".
            std::string line = header.first + (header.second.empty() ? ";" : ": " + header.second);
            transfer.headers = Curl().slist_append(transfer.headers, line.c_str());
        }
        // A body is sent at once, not after a "100 Continue".
        if (!expectSet)
            transfer.headers = Curl().slist_append(transfer.headers, "Expect:");
        // libcurl keeps this pointer rather than a copy, so the list must live until the easy
        // handle is cleaned up.
        Curl().easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
    }

    // libcurl calls this while it sets up a TLS connection. The files' certificates are added to
    // the store that is already there, so they extend the authorities known to libcurl rather than
    // replace them.
    static CURLcode AddTrustedCAs(CURL*, void* sslContext, void* data)
    {
        Transfer* transfer = static_cast<Transfer*>(data);
        X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
        for (const std::string& file : transfer->caFiles)
            X509_STORE_load_locations(store, file.c_str(), nullptr);
        return CURLE_OK;
    }

    // Called by libcurl for each header line, the status line and the closing blank line included.
    // It returns the full length because any other value would abort the transfer.
    static size_t HeaderLine(char* line, size_t, size_t length, void* data)
    {
        Transfer* transfer = static_cast<Transfer*>(data);
        if (StartsWithNoCase(line, length, "HTTP/"))
        {
            // A status line opens a new block. Clearing the flags keeps a Location from an earlier
            // response from counting for this one.
            transfer->sawLocation = false;
            transfer->sawAuthenticate = false;
            transfer->basicOffered = false;
        }
        else if (StartsWithNoCase(line, length, "Location:"))
        {
            transfer->sawLocation = true;
        }
        else if (StartsWithNoCase(line, length, "WWW-Authenticate:"))
        {
            transfer->sawAuthenticate = true;
            // 17 is the length of "WWW-Authenticate:". A response may carry several such lines;
            // one that names Basic is enough.
            std::string value(line + 17, length - 17);
            if (value.find("Basic") != std::string::npos || value.find("basic") != std::string::npos)
                transfer->basicOffered = true;
        }
        else if ((length == 2 && line[0] == '\r') || (length == 1 && line[0] == '\n'))
        {
            EndOfHeaders(*transfer);
        }
        return length;
    }

    // Decides at the blank line what the response is: an interim one, a redirect libcurl will
    // follow, a challenge to hold back, or the one the connection gets to see.
    static void EndOfHeaders(Transfer& transfer)
    {
        long status = 0;
        Curl().easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        // Interim responses such as 100 are passed over, as the real one follows in its own block.
        if (status < 200)
            return;
        long redirects = 0;
        Curl().easy_getinfo(transfer.easy, CURLINFO_REDIRECT_COUNT, &redirects);
        // The count is of redirects already followed. With 10 allowed, the redirect that arrives
        // after the tenth is posted as a response, and libcurl then ends the transfer with an
        // error.
        if (status >= 300 && status < 400 && transfer.sawLocation && redirects < kMaxRedirects)
            return; // followed
        URLResponse response;
        response.statusCode = static_cast<int>(status);
        // -1 stands for an unknown length, which is also what libcurl reports when the server gave
        // none.
        curl_off_t length = -1;
        Curl().easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        response.expectedContentLength = length;
        // Held back rather than posted, so the receiver of the challenge gets response and body
        // together. A 401 without the header is an ordinary response.
        if (status == 401 && transfer.sawAuthenticate)
        {
            transfer.challenging = true;
            transfer.challengeResponse = response;
            return;
        }
        PostResponse(transfer, response);
    }

    static void PostResponse(Transfer& transfer, const URLResponse& response)
    {
        // Several paths lead here; the flag keeps the connection from getting a second response.
        if (transfer.responsePosted)
            return;
        transfer.responsePosted = true;
        URLConnection::Item item;
        item.kind = URLConnection::Item::kResponse;
        item.response = response;
        transfer.connection->Post(std::move(item));
    }

    static size_t BodyBytes(char* bytes, size_t, size_t length, void* data)
    {
        Transfer* transfer = static_cast<Transfer*>(data);
        // Taking fewer bytes than offered makes libcurl end the transfer with a write error.
        // Finish then sees the cancelled connection and posts nothing.
        if (transfer->connection->IsCancelled())
            return 0;
        if (transfer->challenging)
        {
            // The held size never passes the limit, so this cannot wrap. With 60 KiB held and 10
            // KiB arriving, room is 4 KiB and the rest is dropped, yet the full length is returned
            // so that the transfer goes on.
            size_t room = kMaxHeldChallengeBody - transfer->heldBody.size();
            size_t take = length < room ? length : room;
            transfer->heldBody.insert(transfer->heldBody.end(), bytes, bytes + take);
            return length;
        }
        // The connection must get a response before the first data, even when the headers led to
        // none.
        if (!transfer->responsePosted)
        {
            URLResponse response;
            long status = 0;
            Curl().easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
            response.statusCode = static_cast<int>(status);
            PostResponse(*transfer, response);
        }
        if (length > 0)
            transfer->connection->PostData(reinterpret_cast<const uint8_t*>(bytes), length);
        return length;
    }

    void Finish(CURL* easy, CURLcode result)
    {
        Transfer* transfer = nullptr;
        Curl().easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
        URLConnection* connection = transfer->connection;
        // A cancelled connection hears nothing more, but its transfer is still removed below.
        if (!connection->IsCancelled())
        {
            URLConnection::Item item;
            // An error comes before a challenge: if the 401's body breaks off, the connection gets
            // a failure.
            if (result != CURLE_OK)
            {
                item.kind = URLConnection::Item::kFailure;
                // The buffer holds libcurl's detailed text for this transfer; when it is empty,
                // the general text for the code is used.
                item.text = transfer->errorBuffer[0] ? transfer->errorBuffer : Curl().easy_strerror(result);
            }
            else if (transfer->challenging)
            {
                item.kind = URLConnection::Item::kChallenge;
                item.response = transfer->challengeResponse;
                item.bytes.swap(transfer->heldBody);
                item.challenge.previousFailureCount = transfer->failures;
                char* effective = nullptr;
                // After redirects the server that asks may not be the one first addressed, so the
                // protection space is built from the final address. The string belongs to the easy
                // handle and is copied before Remove frees it.
                Curl().easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
                item.challengeURL = effective ? effective : transfer->url;
                item.challenge.protectionSpace = GetURLOrigin(item.challengeURL);
                item.challenge.protectionSpace.authenticationMethod =
                    transfer->basicOffered ? kURLAuthenticationMethodHTTPBasic : kURLAuthenticationMethodDefault;
            }
            else
            {
                // Makes sure that a finish does not reach the connection without a response before
                // it.
                if (!transfer->responsePosted)
                {
                    URLResponse response;
                    long status = 0;
                    Curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                    response.statusCode = static_cast<int>(status);
                    curl_off_t length = -1;
                    Curl().easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
                    response.expectedContentLength = length;
                    PostResponse(*transfer, response);
                }
                item.kind = URLConnection::Item::kFinish;
            }
            connection->Post(std::move(item));
        }
        // Comes after the post, because Remove frees the transfer and may give up the last
        // reference to the connection.
        Remove(connection);
    }

    void Stop(URLConnection* connection)
    {
        // The transfer may have ended before the command was handled; its connection is then no
        // longer in the map, and the pointer is only compared, not followed.
        if (m_Transfers.count(connection))
            Remove(connection);
    }

    void Remove(URLConnection* connection)
    {
        auto found = m_Transfers.find(connection);
        if (found == m_Transfers.end())
            return;
        Transfer* transfer = found->second;
        m_Transfers.erase(found);
        // The order matters: the easy handle leaves the multi handle before it is cleaned up, and
        // the header list and the Transfer, which it points to, are freed after it.
        Curl().multi_remove_handle(m_Multi, transfer->easy);
        Curl().easy_cleanup(transfer->easy);
        Curl().slist_free_all(transfer->headers);
        delete transfer;
        // Gives back the reference taken in StartCurlTransfer, last of all, since the connection
        // may be destroyed by it.
        connection->Release();
    }

    Thread m_Thread;
    CURLM* m_Multi;
    // Guards m_Commands alone. m_Transfers needs no lock, as only the transfer thread uses it.
    Mutex m_Mutex;
    std::vector<Command> m_Commands;
    std::map<URLConnection*, Transfer*> m_Transfers;
};
} // namespace

void StartCurlTransfer(URLConnection* connection, const std::string& url, const std::string& user,
                       const std::string& password, int failures)
{
    std::string reason;
    // A missing library is reported as a failure item from the caller's own thread, before a
    // reference is taken or the transfer thread exists.
    if (!OpenCurl(&reason))
    {
        URLConnection::Item item;
        item.kind = URLConnection::Item::kFailure;
        item.text = reason;
        connection->Post(std::move(item));
        return;
    }
    // Taken before queueing, so the connection outlives the wait in the queue even if the caller
    // lets go of it.
    connection->Retain();
    CurlTransferThread::Get().Queue(Command{true, connection, url, user, password, failures});
}

void StopCurlTransfer(URLConnection* connection)
{
    // Without the library no transfer ever started.
    if (!OpenCurl(nullptr))
        return;
    // Returns before the transfer has ended; the transfer thread removes it when it gets to the
    // command.
    CurlTransferThread::Get().Queue(Command{false, connection, std::string(), std::string(), std::string(), 0});
}
