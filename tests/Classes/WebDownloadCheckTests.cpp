// The player on the download check bundle (content/WebChecks) against an
// HTTPS server of the test's own on 127.0.0.1, its certificate signed by a
// test CA made here: with a device profile that trusts the CA the script
// logs every step and loads the picture into the quad's texture; without it
// the first request fails verification and the script says so.
#include "PNGFile.h"
#include "PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "tests/Support/LocalHTTPServer.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// The files of the bundle's Served folder by name; /echo answers the body.
void ServeCheckFiles(const HTTPServerRequest& request, HTTPServerConnection& connection)
{
    if (request.target == "/echo")
    {
        connection.Reply(200, request.body);
        return;
    }
    std::ifstream file(std::string(TestPath(ORREX_WEB_CHECK_SERVED_DIR)) + request.target, std::ios::binary);
    if (request.target.find("..") != std::string::npos || !file)
    {
        connection.Reply(404, "not found");
        return;
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    connection.Reply(200, contents.str());
}

std::string WriteProfile(const TemporaryFolder& folder, const std::string& caFile)
{
    const std::string path = folder / "profile.json";
    std::ofstream(path) << "{\"trustedCertificates\": [\"" << caFile << "\"]}\n";
    return path;
}

PlayerRun RunCheck(const std::string& url, const std::string& arguments)
{
    return RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH),
                               "--bundle '" + std::string(TestPath(ORREX_WEB_CHECK_BUNDLE_DIR)) + "' --frames 150 " + arguments,
                               "ORREX_CHECK_URL='" + url + "'");
}
} // namespace

TEST(WebDownloadCheck, ATrustedServerServesEveryStepAndThePictureIsShown)
{
    TemporaryFolder folder;
    TestCertificates certificates;
    ASSERT_TRUE(certificates.Make(folder.Path()));
    LocalHTTPServer server(&ServeCheckFiles, &certificates.localServer);
    // The profile names the CA relative to its own folder.
    const std::string profile = WriteProfile(folder, "ca.pem");
    const std::string shot = folder / "shot.png";
    const PlayerRun run = RunCheck(server.BaseURL(), "--device '" + profile + "' --screenshot 140:'" + shot + "'");
    ASSERT_EQ(0, run.status) << run.output;
    const char* const kLines[] = {
        "WebCheck: text Hello from the web (18 bytes)\n",
        "WebCheck: echo a=1&b=x+y\n",
        "WebCheck: bundle notes some notes, contains True\n",
        "WebCheck: cached True\n",
        "WebCheck: picture loaded\n",
    };
    size_t at = 0;
    for (const char* line : kLines)
    {
        const size_t found = run.output.find(line, at);
        ASSERT_NE(std::string::npos, found) << line << run.output;
        at = found;
    }
    EXPECT_EQ(std::string::npos, run.output.find(" error ")) << run.output;

    PNGImage image;
    ASSERT_TRUE(ReadPNG(shot, &image)) << run.output;
    ASSERT_EQ(PNG_COLOR_TYPE_RGB, image.colorType);
    // The device's surface holds 5 or 6 bits a channel (224 reads as 231).
    const uint8_t* middle = &image.rows[image.height / 2][(image.width / 2) * 3];
    EXPECT_NEAR(32, middle[0], 8);
    EXPECT_NEAR(160, middle[1], 8);
    EXPECT_NEAR(224, middle[2], 8);
}

TEST(WebDownloadCheck, WithoutTheTrustedCATheFirstRequestFailsAndThePlayerGoesOn)
{
    TemporaryFolder folder;
    TestCertificates certificates;
    ASSERT_TRUE(certificates.Make(folder.Path()));
    LocalHTTPServer server(&ServeCheckFiles, &certificates.localServer);
    const PlayerRun run = RunCheck(server.BaseURL(), "");
    ASSERT_EQ(0, run.status) << run.output;
    const size_t first = run.output.find("WebCheck: ");
    ASSERT_NE(std::string::npos, first) << run.output;
    EXPECT_EQ(0u, run.output.compare(first, std::strlen("WebCheck: text error "), "WebCheck: text error ")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("WebCheck: picture loaded")) << run.output;
}

TEST(WebDownloadCheck, WithoutAnAddressTheScriptStops)
{
    // Nothing to wait for: the frames run back to back.
    const PlayerRun run = RunCheck("", "--frame-time 0.02");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("WebCheck: no ORREX_CHECK_URL\n")) << run.output;
}

TEST(WebDownloadCheck, AnUnreadableCertificateIsTheProfilesBadValue)
{
    TemporaryFolder folder;
    const std::string profile = WriteProfile(folder, "missing.pem");
    const PlayerRun run = RunCheck("", "--frame-time 0.02 --device '" + profile + "'");
    EXPECT_NE(std::string::npos, run.output.find("\"trustedCertificates\" must be")) << run.output;
}
