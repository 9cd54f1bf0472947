#include "Platform/mediaplayer/MPMoviePlayerController.h"
#include "Platform/mediaplayer/MovieDecoder.h"
#include "Platform/mediaplayer/MoviePicture.h"
#include "Platform/uikit/NSNotificationCenter.h"
#include "Platform/uikit/RunLoop.h"
#include "Support/LocalHTTPServer.h"
#include "Runtime/Utilities/FileContents.h"
#include "tests/Runtime/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
bool MakeMovie(const std::string& path, const std::string& arguments)
{
    return std::system(("'" + std::string(ORREX_MAKE_MOVIE_PATH) + "' '" + path + "' " + arguments).c_str()) == 0;
}

bool NearColour(const uint8_t* pixel, int r, int g, int b)
{
    return std::abs(pixel[0] - r) <= 12 && std::abs(pixel[1] - g) <= 12 && std::abs(pixel[2] - b) <= 12;
}

TEST(MovieDecoderTest, DecodesEveryPictureWithItsColourAndTime)
{
    TemporaryFolder folder;
    ASSERT_TRUE(MakeMovie(folder / "two.mp4", "32 24 10 10 FF0000 0000FF"));
    MovieDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.Open(folder / "two.mp4", &error)) << error;
    std::vector<MoviePicture> pictures;
    MoviePicture picture;
    while (decoder.NextPicture(&picture))
        pictures.push_back(picture);
    ASSERT_EQ(10u, pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(32, pictures[i].width);
        EXPECT_EQ(24, pictures[i].height);
        EXPECT_NEAR(0.1 * double(i), pictures[i].time, 1e-6);
        const uint8_t* middle = &pictures[i].rgba[(12 * 32 + 16) * 4];
        EXPECT_TRUE(i < 5 ? NearColour(middle, 255, 0, 0) : NearColour(middle, 0, 0, 255))
            << int(middle[0]) << " " << int(middle[1]) << " " << int(middle[2]);
    }
}

TEST(MovieDecoderTest, RefusesWhatIsNoMovieAndWhatTheWhitelistLeavesOut)
{
    TemporaryFolder folder;
    std::ofstream(folder / "text.mp4") << "not a movie at all";
    const std::string inputs[] = {folder / "text.mp4", folder / "missing.mp4", "ftp://127.0.0.1/x.mp4",
                                  "data:video/mp4;base64,AAAA", "concat:" + folder / "text.mp4"};
    for (const std::string& input : inputs)
    {
        SCOPED_TRACE(input);
        MovieDecoder decoder;
        std::string error;
        EXPECT_FALSE(decoder.Open(input, &error));
        EXPECT_FALSE(error.empty());
        MoviePicture picture;
        EXPECT_FALSE(decoder.NextPicture(&picture));
    }
}

// A 4 : 3 picture (its left half red, its right half blue) on a 320 x 480
// screen: where the picture lies and what surrounds it.
TEST(MoviePictureTest, ScalingModesPlaceThePicture)
{
    MoviePicture picture;
    picture.width = 64;
    picture.height = 48;
    picture.rgba.resize(64 * 48 * 4, 255);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
        {
            uint8_t* p = &picture.rgba[(y * 64 + x) * 4];
            p[0] = x < 32 ? 255 : 0;
            p[1] = 0;
            p[2] = x < 32 ? 0 : 255;
        }
    const uint8_t grey[3] = {50, 50, 50};
    struct Case
    {
        const char* name;
        int mode;
        // The picture's rows on screen and its left and right columns.
        int top, bottom, left, right;
    } cases[] = {
        {"none", kMPMovieScalingModeNone, 216, 264, 128, 192},
        {"aspect fit", kMPMovieScalingModeAspectFit, 120, 360, 0, 320},
        {"aspect fill", kMPMovieScalingModeAspectFill, 0, 480, -160, 480},
        {"fill", kMPMovieScalingModeFill, 0, 480, 0, 320},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> screen;
        ComposeMoviePicture(picture, c.mode, grey, 320, 480, &screen);
        ASSERT_EQ(320u * 480u * 4u, screen.size());
        auto at = [&](int x, int y) { return &screen[(size_t(y) * 320 + x) * 4]; };
        const int middleY = (c.top + c.bottom) / 2;
        if (c.top > 0)
        {
            EXPECT_TRUE(NearColour(at(160, c.top - 1), 50, 50, 50));
            EXPECT_TRUE(NearColour(at(160, c.bottom), 50, 50, 50));
        }
        EXPECT_TRUE(NearColour(at(std::max(c.left, 0) + 1, c.top + 1), 255, 0, 0));
        EXPECT_TRUE(NearColour(at(std::min(c.right, 320) - 2, c.bottom - 2), 0, 0, 255));
        if (c.left > 0)
        {
            EXPECT_TRUE(NearColour(at(c.left - 1, middleY), 50, 50, 50));
            EXPECT_TRUE(NearColour(at(c.right, middleY), 50, 50, 50));
        }
        // The halves meet in the middle of the screen.
        EXPECT_TRUE(NearColour(at(158, middleY), 255, 0, 0));
        EXPECT_TRUE(NearColour(at(161, middleY), 0, 0, 255));
        EXPECT_EQ(255, at(0, 0)[3]);
    }
    std::vector<uint8_t> screen;
    ComposeMoviePicture(MoviePicture(), kMPMovieScalingModeFill, grey, 4, 2, &screen);
    EXPECT_EQ(4u * 2u * 4u, screen.size());
    EXPECT_TRUE(NearColour(&screen[7 * 4], 50, 50, 50));
}

// The notifications a player posts, in order, with their error texts.
class MoviePlayerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {MPMoviePlayerContentPreloadDidFinishNotification,
                                 MPMoviePlayerPlaybackDidFinishNotification})
            m_Observers.push_back(NSNotificationCenter::DefaultCenter().AddObserver(name, &Record, this));
    }
    void TearDown() override
    {
        for (auto id : m_Observers)
            NSNotificationCenter::DefaultCenter().RemoveObserver(id);
    }
    // Serves the run loop until the player finished or the time ran out.
    void ServeUntilFinished(double seconds)
    {
        for (int i = 0; i < int(seconds / 0.01) && !finished; ++i)
            GetMainRunLoop().RunInMode(0.01, false);
    }
    static void Record(const NSNotification& notification, void* test)
    {
        MoviePlayerTest* self = static_cast<MoviePlayerTest*>(test);
        const auto* info = static_cast<const MPMoviePlayerNotificationInfo*>(notification.userInfo);
        self->events.push_back(notification.name + (info != nullptr && !info->error.empty() ? " error" : ""));
        self->finished = self->finished || notification.name == MPMoviePlayerPlaybackDidFinishNotification;
    }

    std::vector<std::string> events;
    bool finished = false;
    std::vector<NSNotificationCenter::ObserverID> m_Observers;
};

TEST_F(MoviePlayerTest, PlaysToTheEndFromAFileAndFromALoopbackServer)
{
    TemporaryFolder folder;
    ASSERT_TRUE(MakeMovie(folder / "clip.mp4", "64 48 20 6 E628C8"));
    std::string bytes;
    ASSERT_TRUE(ReadStringFromFile(&bytes, folder / "clip.mp4"));
    LocalHTTPServer server([&](const HTTPServerRequest& request, HTTPServerConnection& connection) {
        connection.Reply(request.target == "/x.mp4" ? 200 : 404, request.target == "/x.mp4" ? bytes : "");
    });
    for (const std::string& location : {folder / "clip.mp4", server.BaseURL() + "/x.mp4"})
    {
        SCOPED_TRACE(location);
        events.clear();
        finished = false;
        MPMoviePlayerController player(location);
        player.SetScalingMode(kMPMovieScalingModeFill);
        player.Play();
        ServeUntilFinished(10.0);
        EXPECT_EQ((std::vector<std::string>{MPMoviePlayerContentPreloadDidFinishNotification,
                                            MPMoviePlayerPlaybackDidFinishNotification}),
                  events);
        EXPECT_EQ(6, player.GetShownPictureCount());
        std::vector<uint8_t> screen;
        player.ComposeScreen(8, 8, &screen);
        EXPECT_TRUE(NearColour(&screen[4 * 4 * 8 + 16], 230, 40, 200));
    }
}

TEST_F(MoviePlayerTest, AnUnreadableInputEndsWithThePreloadError)
{
    TemporaryFolder folder;
    std::ofstream(folder / "bad.mp4") << "garbage";
    MPMoviePlayerController player(folder / "bad.mp4");
    player.Play();
    ServeUntilFinished(5.0);
    EXPECT_EQ((std::vector<std::string>{std::string(MPMoviePlayerContentPreloadDidFinishNotification) + " error",
                                        MPMoviePlayerPlaybackDidFinishNotification}),
              events);
}

TEST_F(MoviePlayerTest, StopEndsPlaybackOnceAndAGonePlayerPostsNothing)
{
    TemporaryFolder folder;
    ASSERT_TRUE(MakeMovie(folder / "long.mp4", "32 24 5 50 00FF00"));
    {
        MPMoviePlayerController player(folder / "long.mp4");
        player.Play();
        player.Stop();
        player.Stop();
        ServeUntilFinished(2.0);
    }
    EXPECT_EQ(1, std::count(events.begin(), events.end(), MPMoviePlayerPlaybackDidFinishNotification));
    events.clear();
    {
        MPMoviePlayerController player(folder / "long.mp4");
        player.Play();
    }
    GetMainRunLoop().RunInMode(0.2, false);
    EXPECT_TRUE(events.empty());
}
} // namespace
