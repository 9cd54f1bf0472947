/*
 * Checks that a connection over TLS delivers a response only when the server's certificate comes
 * from a CA that was added as trusted and matches the host in the URL. Each test makes its
 * certificates in a temporary folder, starts a server with one of them and fetches a page. The
 * list of trusted CA files is shared by the process, so the fixture clears it before and after
 * each test.
 */
#include "Platform/urlloading/URLConnection.h"
#include "Platform/urlloading/URLLoadingSettings.h"
#include "Platform/urlloading/RecordingURLDelegate.h"
#include "Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/LocalHTTPServer.h"

#include <gtest/gtest.h>

namespace
{
class URLConnectionTrust : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearTrustedCAFiles();
        ASSERT_TRUE(m_Certificates.Make(m_Folder.Path()));
    }
    void TearDown() override { ClearTrustedCAFiles(); }

    RecordingURLDelegate Fetch(const std::string& url)
    {
        RunLoop runLoop;
        RecordingURLDelegate delegate;
        URLRequest request;
        request.url = url;
        URLConnection* connection = URLConnection::Start(request, &delegate, runLoop);
        EXPECT_TRUE(RunUntilEnded(runLoop, delegate.ended));
        connection->Release();
        runLoop.RunInMode(0.05, false);
        return delegate;
    }

    TemporaryFolder m_Folder;
    TestCertificates m_Certificates;
};

LocalHTTPServer::Handler Body(const std::string& body)
{
    return [=](const HTTPServerRequest&, HTTPServerConnection& connection) { connection.Reply(200, body); };
}
} // namespace

TEST_F(URLConnectionTrust, AServerOfAnUntrustedCAFailsWithoutABody)
{
    LocalHTTPServer server(Body("secret"), &m_Certificates.localServer);
    RecordingURLDelegate delegate = Fetch(server.BaseURL() + "/");
    // The failure is the only event: no response was announced, so the delegate saw neither status
    // nor body.
    EXPECT_EQ((std::vector<std::string>{"failure"}), delegate.events);
    EXPECT_EQ("", delegate.body);
}

TEST_F(URLConnectionTrust, ACertificateForAnotherNameFailsEvenWithTheCATrusted)
{
    AddTrustedCAFile(m_Certificates.caFile);
    // With the CA trusted, the name in the certificate is the only thing left to refuse.
    LocalHTTPServer server(Body("secret"), &m_Certificates.otherServer);
    RecordingURLDelegate delegate = Fetch(server.BaseURL() + "/");
    EXPECT_EQ((std::vector<std::string>{"failure"}), delegate.events);
    EXPECT_EQ("", delegate.body);
}

TEST_F(URLConnectionTrust, TheTrustedCAVerifiesTheServerByAddressAndByName)
{
    AddTrustedCAFile(m_Certificates.caFile);
    LocalHTTPServer server(Body("secret"), &m_Certificates.localServer);
    // One certificate has to match both spellings of the local host.
    for (const char* host : {"127.0.0.1", "localhost"})
    {
        SCOPED_TRACE(host);
        RecordingURLDelegate delegate = Fetch(server.BaseURL(host) + "/");
        EXPECT_EQ((std::vector<std::string>{"response 200 6", "data", "finish"}), delegate.events);
        EXPECT_EQ("secret", delegate.body);
    }
}
