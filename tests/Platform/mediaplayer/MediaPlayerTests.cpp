/*
 * Checks movie playback from the file to the finished screen. Most movies are made on the spot by
 * an external tool in a temporary folder, while the screen checks build raw frames in memory, so a
 * decoding fault can't hide a placement fault. Player checks go through a fixture that records
 * posted notifications while the main run loop is served in short slices; the loop must run for
 * playback to move on. Sound is checked by measuring samples, and the controls by their layout,
 * their hits and their drawn pixels.
 */
#include "Platform/mediaplayer/MPMoviePlayerController.h"
#include "Platform/mediaplayer/MovieDecoder.h"
#include "Platform/mediaplayer/MovieControls.h"
#include "Platform/mediaplayer/MovieScreen.h"
#include "Platform/mediaplayer/MovieSoundTrack.h"
#include "Platform/soundkit/Support/SoundTestFiles.h"
#include "Platform/uikit/NSNotificationCenter.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/UIView.h"
#include "Support/LocalHTTPServer.h"
#include "Runtime/Core/Utilities/FileContents.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Runs the movie tool through the shell and answers whether it exited with 0. The paths are quoted
// so that spaces survive, but options and arguments are not, so the shell splits them into words.
// In "32 24 10 10 FF0000 0000FF" the words are width, height, pictures per second, picture count
// and the colours that share the pictures in turn.
bool MakeMovie(const std::string& path, const std::string& arguments, const std::string& options = "")
{
    return std::system(("'" + std::string(TestPath(ORREX_MAKE_MOVIE_PATH)) + "' " + options + " '" + path + "' " +
                        arguments)
                           .c_str()) == 0;
}

// Compares the first three bytes as red, green and blue and ignores the fourth. The slack of 12 a
// channel absorbs the rounding of the YUV conversion and the loss of video coding.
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
    const uint8_t black[3] = {0, 0, 0};
    MovieScreen screen;
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(32, pictures[i].width);
        EXPECT_EQ(24, pictures[i].height);
        // Ten pictures a second put picture 3 at 0.3 seconds.
        EXPECT_NEAR(0.1 * double(i), pictures[i].time, 1e-6);
        // Each picture keeps its own frame: the earlier ones are drawn after
        // the whole movie was decoded.
        screen.Compose(pictures[i], kMPMovieScalingModeNone, black, 32, 24);
        // The pixels are rows of four bytes each without gaps: pixel (16, 12) of a screen 32 wide
        // starts at byte (384 + 16) * 4 = 1600.
        const uint8_t* middle = &screen.GetPixels()[(12 * 32 + 16) * 4];
        EXPECT_TRUE(i < 5 ? NearColour(middle, 255, 0, 0) : NearColour(middle, 0, 0, 255))
            << int(middle[0]) << " " << int(middle[1]) << " " << int(middle[2]);
    }
}

TEST(MovieDecoderTest, RefusesWhatIsNoMovieAndWhatTheWhitelistLeavesOut)
{
    TemporaryFolder folder;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a decoder opens the file.
    std::ofstream(folder / "text.mp4") << "not a movie at all";
    // One file with the wrong contents, one that doesn't exist, and three addresses that name the
    // ftp, data and concat protocols. The slash binds tighter than the plus, so the last one is
    // "concat:" put before the whole path.
    const std::string inputs[] = {folder / "text.mp4", folder / "missing.mp4", "ftp://127.0.0.1/x.mp4",
                                  "data:video/mp4;base64,AAAA", "concat:" + folder / "text.mp4"};
    for (const std::string& input : inputs)
    {
        SCOPED_TRACE(input);
        MovieDecoder decoder;
        std::string error;
        EXPECT_FALSE(decoder.Open(input, &error));
        EXPECT_FALSE(error.empty());
        // A decoder whose Open failed must still take this call and answer that there is no
        // picture.
        MoviePicture picture;
        EXPECT_FALSE(decoder.NextPicture(&picture));
    }
}

using Colour = std::function<void(int x, int y, uint8_t rgb[3])>;

// A picture in the given format whose pixel (x, y) has colour(x, y): YUV as
// the decoders give it (studio range, the colour of a chroma sample's first
// pixel), or RGB, which the screen widens before placing.
MoviePicture MakePicture(int width, int height, AVPixelFormat format, const Colour& colour)
{
    AVFrame* frame = av_frame_alloc();
    frame->width = width;
    frame->height = height;
    frame->format = format;
    // The allocation reads the width, height and format set above, so they have to come first. An
    // alignment of 0 lets the library choose the row padding, which is why the writes below step
    // by linesize and not by width.
    EXPECT_EQ(0, av_frame_get_buffer(frame, 0));
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    uint8_t rgb[3];
    // This branch writes three bytes a pixel into plane 0, so it suits packed 24-bit RGB and not
    // planar or 32-bit RGB formats.
    if (desc->flags & AV_PIX_FMT_FLAG_RGB)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                colour(x, y, rgb);
                std::copy(rgb, rgb + 3, frame->data[0] + y * frame->linesize[0] + x * 3);
            }
    }
    else
    {
        // Turns RGB into one studio range sample with the BT.601 weights. The luma weights add up
        // to 219, so white gives 16 + 219 = 235; pure red gives luma 81, Cb 90 and Cr 240.
        auto sample = [](const uint8_t c[3], double base, double r, double g, double b) {
            return uint8_t(std::lround(base + (r * c[0] + g * c[1] + b * c[2]) / 255.0));
        };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                colour(x, y, rgb);
                frame->data[0][y * frame->linesize[0] + x] = sample(rgb, 16, 65.481, 128.553, 24.966);
            }
        // The chroma planes round their size up, so an odd edge keeps a sample of its own: 75 rows
        // in 4:2:0 have 38 chroma rows, and the last one takes its colour from row 74. Rounding
        // down would leave that sample unset.
        for (int y = 0; y < AV_CEIL_RSHIFT(height, desc->log2_chroma_h); ++y)
            for (int x = 0; x < AV_CEIL_RSHIFT(width, desc->log2_chroma_w); ++x)
            {
                colour(x << desc->log2_chroma_w, y << desc->log2_chroma_h, rgb);
                frame->data[1][y * frame->linesize[1] + x] = sample(rgb, 128, -37.797, -74.203, 112.0);
                frame->data[2][y * frame->linesize[2] + x] = sample(rgb, 128, 112.0, -93.786, -18.214);
            }
    }
    MoviePicture picture;
    picture.width = width;
    picture.height = height;
    // The picture owns the frame from here, and the last shared owner frees it. av_frame_free
    // wants the address of a non-const pointer, hence the cast and the local copy.
    picture.frame = std::shared_ptr<const AVFrame>(frame, [](const AVFrame* f) {
        AVFrame* owned = const_cast<AVFrame*>(f);
        av_frame_free(&owned);
    });
    return picture;
}

// Gives the same colour for every pixel. The three values are captured by copy, so the function
// stays usable after this call returns.
Colour Flat(uint8_t r, uint8_t g, uint8_t b)
{
    return [=](int, int, uint8_t rgb[3]) {
        rgb[0] = r;
        rgb[1] = g;
        rgb[2] = b;
    };
}

// Every pixel outside [left, right) x [top, bottom) is exactly the
// background, every one inside passes inside(x, y, pixel), all are opaque.
void ExpectScreen(const MovieScreen& screen, int left, int right, int top, int bottom, const uint8_t background[3],
                  const std::function<bool(int, int, const uint8_t*)>& inside)
{
    // Faults are counted and compared once at the end, so a misplaced picture gives one failure
    // with a number instead of one for each pixel.
    int wrongOutside = 0, wrongInside = 0, translucent = 0;
    for (int y = 0; y < screen.GetHeight(); ++y)
        for (int x = 0; x < screen.GetWidth(); ++x)
        {
            const uint8_t* p = &screen.GetPixels()[(size_t(y) * screen.GetWidth() + x) * 4];
            // The right and bottom edges are exclusive. With all four at 0 no pixel is inside, so
            // the callback is not called and may be null, as the checks for an empty screen rely
            // on.
            const bool in = x >= left && x < right && y >= top && y < bottom;
            if (!in && !std::equal(background, background + 3, p))
                ++wrongOutside;
            if (in && !inside(x, y, p))
                ++wrongInside;
            translucent += p[3] != 255;
        }
    EXPECT_EQ(0, wrongOutside);
    EXPECT_EQ(0, wrongInside);
    EXPECT_EQ(0, translucent);
}

// A 4 : 3 picture (its left half red, its right half blue) on a 320 x 480
// screen: where the picture lies and what surrounds it, from the decoders'
// formats and from RGB. One screen throughout, so each mode also draws over
// the last one's placement.
TEST(MovieScreenTest, ScalingModesPlaceThePicture)
{
    // The edge lies at column 32, which is even, so no 4:2:0 chroma sample straddles the two
    // colours.
    const Colour halves = [](int x, int, uint8_t rgb[3]) {
        rgb[0] = x < 32 ? 255 : 0;
        rgb[1] = 0;
        rgb[2] = x < 32 ? 0 : 255;
    };
    const uint8_t grey[3] = {50, 50, 50};
    // Unscaled, the 64 x 48 picture is centred: (320 - 64) / 2 = 128 and (480 - 48) / 2 = 216.
    // Aspect fit takes the smaller of 320 / 64 = 5 and 480 / 48 = 10, giving 320 x 240 from row
    // 120. Aspect fill takes 10, giving 640 x 480 from column -160, so its columns are clamped to
    // the screen before they are compared.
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
    MovieScreen screen;
    for (AVPixelFormat format : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV444P, AV_PIX_FMT_RGB24})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(av_get_pix_fmt_name(format)) + " " + c.name);
            screen.Compose(MakePicture(64, 48, format, halves), c.mode, grey, 320, 480);
            ASSERT_EQ(320, screen.GetWidth());
            ASSERT_EQ(480, screen.GetHeight());
            ASSERT_EQ(320u * 480u * 4u, screen.GetPixels().size());
            // The halves meet in the middle of the screen.
            ExpectScreen(screen, std::max(c.left, 0), std::min(c.right, 320), c.top, c.bottom, grey,
                         [](int x, int, const uint8_t* p) {
                             return x < 160 ? NearColour(p, 255, 0, 0) : NearColour(p, 0, 0, 255);
                         });
        }
    // A picture without a frame leaves only the background, and the screen takes on the new,
    // smaller size instead of keeping the 320 x 480 buffer.
    screen.Compose(MoviePicture(), kMPMovieScalingModeFill, grey, 4, 2);
    EXPECT_EQ(4u * 2u * 4u, screen.GetPixels().size());
    ExpectScreen(screen, 0, 0, 0, 0, grey, nullptr);
}

// Placements whose width is no whole number of the converter's groups, at
// odd offsets, one of them a pixel from the right edge: nothing is written
// outside the picture, and a second picture with the same placement
// replaces the first.
TEST(MovieScreenTest, PicturesStayInsideTheirPlaceAtAnySize)
{
    const uint8_t background[3] = {10, 20, 30};
    // A half pixel offset rounds up: (333 - 100) / 2 = 116.5 starts at column 117. Fitting 64 x 48
    // into 150 x 91 scales by 91 / 48 to a width of 121.33, expected as the 121 columns from 14 to
    // 135. The 100 wide picture on a screen of 99 is cut to columns 0 to 99, and the last case
    // scales 3 x 3 to 7 x 7 and loses rows to the 5 high screen.
    struct Case
    {
        int screenWidth, screenHeight, pictureWidth, pictureHeight, mode;
        int left, right, top, bottom;
    } cases[] = {
        {333, 251, 100, 75, kMPMovieScalingModeNone, 117, 217, 88, 163},
        {101, 40, 100, 30, kMPMovieScalingModeNone, 1, 101, 5, 35},
        {150, 91, 64, 48, kMPMovieScalingModeAspectFit, 14, 135, 0, 91},
        {99, 48, 100, 48, kMPMovieScalingModeNone, 0, 99, 0, 48},
        {7, 5, 3, 3, kMPMovieScalingModeNone, 2, 5, 1, 4},
        {7, 5, 3, 3, kMPMovieScalingModeAspectFill, 0, 7, 0, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.screenWidth << " x " << c.screenHeight << " mode " << c.mode);
        MovieScreen screen;
        screen.Compose(MakePicture(c.pictureWidth, c.pictureHeight, AV_PIX_FMT_YUV420P, Flat(230, 40, 200)), c.mode,
                       background, c.screenWidth, c.screenHeight);
        ExpectScreen(screen, c.left, c.right, c.top, c.bottom, background,
                     [](int, int, const uint8_t* p) { return NearColour(p, 230, 40, 200); });
        // The second colour is far from the first, so any pixel the second draw failed to replace
        // would count as wrong.
        screen.Compose(MakePicture(c.pictureWidth, c.pictureHeight, AV_PIX_FMT_YUV420P, Flat(0, 200, 0)), c.mode,
                       background, c.screenWidth, c.screenHeight);
        ExpectScreen(screen, c.left, c.right, c.top, c.bottom, background,
                     [](int, int, const uint8_t* p) { return NearColour(p, 0, 200, 0); });
        // With no frame the same screen must go back to plain background, with nothing left of the
        // pictures drawn before.
        screen.Compose(MoviePicture(), c.mode, background, c.screenWidth, c.screenHeight);
        ExpectScreen(screen, 0, 0, 0, 0, background, nullptr);
    }
}

// A picture shown at half its size takes every second sample, from rows
// and columns alike: a check board of 4-pixel squares becomes one of 2.
TEST(MovieScreenTest, AHalfSizePictureTakesEverySecondSample)
{
    // Squares of 4 pixels line up with the 2 x 2 blocks of 4:2:0, so each chroma sample belongs to
    // a single colour.
    const Colour board = [](int x, int y, uint8_t rgb[3]) {
        const bool red = (x / 4 + y / 4) % 2 == 0;
        rgb[0] = red ? 255 : 0;
        rgb[1] = 0;
        rgb[2] = red ? 0 : 255;
    };
    const uint8_t black[3] = {0, 0, 0};
    MovieScreen screen;
    // Fitting 200 x 100 into 100 x 60 takes the smaller scale, 0.5, which gives 100 x 50 with five
    // rows of background above and below.
    screen.Compose(MakePicture(200, 100, AV_PIX_FMT_YUV420P, board), kMPMovieScalingModeAspectFit, black, 100, 60);
    ExpectScreen(screen, 0, 100, 5, 55, black, [](int x, int y, const uint8_t* p) {
        // The five rows above the picture are taken off before the squares are counted. Screen
        // pixel (2, 5) comes from picture pixel (4, 0), the second square, so it is blue.
        const bool red = (x / 2 + (y - 5) / 2) % 2 == 0;
        return red ? NearColour(p, 255, 0, 0) : NearColour(p, 0, 0, 255);
    });
}

// The notifications a player posts, in order, with their error texts.
class MoviePlayerTest : public testing::Test
{
protected:
    // Registers before the test body makes its player, so that even a notification posted at once
    // is recorded. The observers hold a bare pointer to this fixture.
    void SetUp() override
    {
        for (const char* name : {MPMoviePlayerContentPreloadDidFinishNotification,
                                 MPMoviePlayerPlaybackDidFinishNotification})
            m_Observers.push_back(NSNotificationCenter::DefaultCenter().AddObserver(name, &Record, this));
    }
    // The observers have to go before the fixture does, or a later post would call Record with a
    // dangling pointer.
    void TearDown() override
    {
        for (auto id : m_Observers)
            NSNotificationCenter::DefaultCenter().RemoveObserver(id);
    }
    // Serves the run loop until the player finished or the time ran out.
    void ServeUntilFinished(double seconds)
    {
        // Slices of 0.01 seconds let the wait end soon after the notification arrives; 2.0 seconds
        // is about 200 slices. If the flag is already set the loop isn't run at all.
        for (int i = 0; i < int(seconds / 0.01) && !finished; ++i)
            GetMainRunLoop().RunInMode(0.01, false);
    }
    // The centre takes a plain function and a context pointer, so this is static and finds the
    // fixture through the pointer given at registration.
    static void Record(const NSNotification& notification, void* test)
    {
        MoviePlayerTest* self = static_cast<MoviePlayerTest*>(test);
        const auto* info = static_cast<const MPMoviePlayerNotificationInfo*>(notification.userInfo);
        // An error is folded into the recorded name, so one comparison of string lists checks the
        // order, the number and the outcome of the notifications. The info may be null.
        self->events.push_back(notification.name + (info != nullptr && !info->error.empty() ? " error" : ""));
        // Once set, the flag stays set until a test clears it.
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
    // Any request for the movie is answered with the whole file and anything else with 404. The
    // bytes are captured by reference, so they are read in before the server starts and outlive
    // it.
    LocalHTTPServer server([&](const HTTPServerRequest& request, HTTPServerConnection& connection) {
        connection.Reply(request.target == "/x.mp4" ? 200 : 404, request.target == "/x.mp4" ? bytes : "");
    });
    for (const std::string& location : {folder / "clip.mp4", server.BaseURL() + "/x.mp4"})
    {
        SCOPED_TRACE(location);
        // The fixture lives through both rounds, so without this reset the second wait would
        // return at once on the first player's result.
        events.clear();
        finished = false;
        MPMoviePlayerController player(location);
        player.SetScalingMode(kMPMovieScalingModeFill);
        player.Play();
        ServeUntilFinished(10.0);
        EXPECT_EQ((std::vector<std::string>{MPMoviePlayerContentPreloadDidFinishNotification,
                                            MPMoviePlayerPlaybackDidFinishNotification}),
                  events);
        // Six pictures at 20 a second: none may be skipped, and the last one must be counted
        // before the end is posted.
        EXPECT_EQ(6, player.GetShownPictureCount());
        MovieScreen screen;
        player.ComposeScreen(&screen, 8, 8);
        // Byte 4 * 4 * 8 + 16 = 144 is pixel (4, 4) of the 8 x 8 screen. The expected colour is
        // E628C8 in decimal, so a picture can still be composed after playback has ended.
        EXPECT_TRUE(NearColour(&screen.GetPixels()[4 * 4 * 8 + 16], 230, 40, 200));
    }
}

TEST_F(MoviePlayerTest, AnUnreadableInputEndsWithThePreloadError)
{
    TemporaryFolder folder;
    std::ofstream(folder / "bad.mp4") << "garbage";
    MPMoviePlayerController player(folder / "bad.mp4");
    player.Play();
    ServeUntilFinished(5.0);
    // Only the preload notification carries the error. The end of playback is posted all the same,
    // so code that waits for it isn't left hanging.
    EXPECT_EQ((std::vector<std::string>{std::string(MPMoviePlayerContentPreloadDidFinishNotification) + " error",
                                        MPMoviePlayerPlaybackDidFinishNotification}),
              events);
}

TEST_F(MoviePlayerTest, StopEndsPlaybackOnceAndAGonePlayerPostsNothing)
{
    TemporaryFolder folder;
    // Fifty pictures at 5 a second last ten seconds, longer than the waits below, so an end that
    // is seen can't come from the movie running out.
    ASSERT_TRUE(MakeMovie(folder / "long.mp4", "32 24 5 50 00FF00"));
    {
        MPMoviePlayerController player(folder / "long.mp4");
        player.Play();
        player.Stop();
        // A second stop must not post a second end.
        player.Stop();
        ServeUntilFinished(2.0);
    }
    EXPECT_EQ(1, std::count(events.begin(), events.end(), MPMoviePlayerPlaybackDidFinishNotification));
    events.clear();
    {
        // This player is destroyed while it plays and before the loop is served again. Serving the
        // loop afterwards gives any work still queued for it the chance to show up as an event.
        MPMoviePlayerController player(folder / "long.mp4");
        player.Play();
    }
    GetMainRunLoop().RunInMode(0.2, false);
    EXPECT_TRUE(events.empty());
}
} // namespace

TEST(MovieSoundTrackTest, ATrackGivesItsToneAndAMovieWithoutOneHasNone)
{
    TemporaryFolder folder;
    ASSERT_TRUE(MakeMovie(folder / "tone.mp4", "32 24 10 10 FF0000", "--tone 440"));
    ASSERT_TRUE(MakeMovie(folder / "quiet.mp4", "32 24 10 10 FF0000"));
    MovieSoundTrack track;
    ASSERT_TRUE(track.Open(folder / "tone.mp4"));
    EXPECT_EQ(44100, track.GetFrequency());
    EXPECT_EQ(1, track.GetChannelCount());
    // The buffer is longer than the second of sound, 60000 samples against 44100, and starts at
    // 1.0, so samples that Read left untouched could not pass for silence.
    std::vector<float> samples(60000, 1.0f);
    track.Read(samples.data(), unsigned(samples.size()));
    // One second of tone, then silence past its end.
    EXPECT_NEAR(440.0, MeasureFrequency(samples, 1, 0, 44100, 4096, 40000), 2.0);
    // 0.354 is 0.5 / sqrt(2), the RMS of a sine with amplitude 0.5. The window starts at 4096 to
    // keep clear of the beginning of the track.
    EXPECT_NEAR(0.354, ChannelRMS(samples, 1, 0, 4096, 32768), 0.03);
    // From sample 50000 on, well past the end at 44100, the silence must be exact and not merely
    // quiet.
    EXPECT_EQ(0.0, ChannelRMS(samples, 1, 0, 50000, 10000));
    MovieSoundTrack none;
    // A movie with pictures but no sound gets the same answer as a missing file, so false from
    // Open doesn't by itself mean a broken movie.
    EXPECT_FALSE(none.Open(folder / "quiet.mp4"));
    MovieSoundTrack missing;
    EXPECT_FALSE(missing.Open(folder / "missing.mp4"));
}

TEST_F(MoviePlayerTest, TheSoundTrackPlaysThroughTheKitWithThePicturesPausesWithThemAndEndsWithThem)
{
    TemporaryFolder folder;
    ASSERT_TRUE(MakeMovie(folder / "tone.mp4", "32 24 10 15 FF0000", "--tone 440"));
    SoundKit::System* system = nullptr;
    ASSERT_EQ(SoundKit::kSoundOK, SoundKit::CreateSystem(&system));
    // The output file and the stepped clock are set before Init. Only the MixBlocks calls below
    // add to the file, which ties its length to the counts given there.
    system->SetOutputFile((folder / "mix.wav").c_str());
    system->SetSteppedClock(true);
    ASSERT_EQ(SoundKit::kSoundOK, system->Init(8, 0, nullptr));
    {
        MPMoviePlayerController player(folder / "tone.mp4");
        player.Play();
        // The channel appears only after the loop has been served for a while, so this waits for
        // it, at most 500 slices. By then a picture must have been shown too.
        for (int i = 0; i < 500 && player.GetSoundChannel() == 0; ++i)
            GetMainRunLoop().RunInMode(0.01, false);
        const SoundKit::Channel channel = player.GetSoundChannel();
        ASSERT_NE(0u, channel);
        EXPECT_GE(player.GetShownPictureCount(), 1);
        system->MixBlocks(12);
        player.Pause();
        bool paused = false;
        SoundKit::ChannelGetPaused(channel, &paused);
        EXPECT_TRUE(paused);
        system->MixBlocks(8);
        player.Play();
        // The two playing stretches make 24 blocks of 1024 samples, about 0.56 seconds at 44100,
        // well within the 1.5 second movie.
        system->MixBlocks(12);
        ServeUntilFinished(10.0);
        EXPECT_TRUE(finished);
        EXPECT_EQ(0u, player.GetSoundChannel());
        bool playing = true;
        // The old handle is kept to show that it has gone stale: the player answers 0 for its
        // channel, and the kit refuses the handle it gave before.
        EXPECT_NE(SoundKit::kSoundOK, SoundKit::ChannelIsPlaying(channel, &playing));
        system->MixBlocks(4);
    }
    // Counted after the player's scope closed but before the system is released, so the player
    // itself must have freed its sound.
    EXPECT_EQ(0u, SoundKit::GetLiveSoundCount());
    system->Release();
    const std::vector<float> mix = ReadWavFloats(folder / "mix.wav");
    const std::vector<double> levels = BlockLevels(mix, 2, 0, 1024);
    // 12 + 8 + 12 + 4 blocks were mixed; the wait for the end of the movie adds none. The level
    // check starts at block 1, as the sound may set in during block 0.
    ASSERT_EQ(36u, levels.size());
    // The tone while the movie plays, silence while it is paused, the tone
    // again where it was, and nothing once the movie ended.
    for (size_t block = 1; block < 12; ++block)
        EXPECT_NEAR(0.354, levels[block], 0.04) << "block " << block;
    for (size_t block = 12; block < 20; ++block)
        EXPECT_LT(levels[block], 1e-4) << "block " << block;
    // Block 20 is the first after the pause and must already be at full level.
    for (size_t block = 20; block < 32; ++block)
        EXPECT_NEAR(0.354, levels[block], 0.04) << "block " << block;
    for (size_t block = 32; block < 36; ++block)
        EXPECT_LT(levels[block], 1e-4) << "block " << block;
    EXPECT_NEAR(440.0, MeasureFrequency(mix, 2, 0, 44100, 1024, 12 * 1024), 3.0);
}

TEST(MovieControlsTest, EachModeAndStyleHasItsControlsAndTouchesAnswerOnThem)
{
    EXPECT_EQ(kMovieControlsFull, MovieControlsForMode(kMPMovieControlModeDefault));
    EXPECT_EQ(kMovieControlsVolume, MovieControlsForMode(kMPMovieControlModeVolumeOnly));
    EXPECT_EQ(kMovieControlsNone, MovieControlsForMode(kMPMovieControlModeHidden));
    EXPECT_EQ(kMovieControlsFull, MovieControlsForStyle(kMPMovieControlStyleFullscreen));
    EXPECT_EQ(kMovieControlsEmbedded, MovieControlsForStyle(kMPMovieControlStyleEmbedded));
    EXPECT_EQ(kMovieControlsNone, MovieControlsForStyle(kMPMovieControlStyleNone));

    // The flags say which parts the kind must have. Parts it lacks must have an empty rectangle in
    // the layout.
    struct Case
    {
        const char* name;
        MovieControlsKind kind;
        bool done, playPause, volume;
    };
    const Case cases[] = {
        {"full", kMovieControlsFull, true, true, false},
        {"embedded", kMovieControlsEmbedded, false, true, false},
        {"volume", kMovieControlsVolume, false, false, true},
        {"none", kMovieControlsNone, false, false, false},
    };
    const double width = 480, height = 320;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const MovieControlsLayout layout = LayoutMovieControls(c.kind, width, height);
        EXPECT_EQ(c.kind == kMovieControlsNone, layout.bar.IsEmpty());
        EXPECT_EQ(!c.done, layout.done.IsEmpty());
        EXPECT_EQ(!c.playPause, layout.playPause.IsEmpty());
        // Starts outside the range of a volume, so a level that was never written can't pass for
        // 0.25.
        float level = -1.0f;
        // Above the bar a touch does nothing.
        EXPECT_EQ(kMovieControlNothing, HitMovieControls(c.kind, width, height, 20, 20, &level));
        if (c.done)
        {
            EXPECT_EQ(kMovieControlDone,
                      HitMovieControls(c.kind, width, height, (layout.done.left + layout.done.right) / 2,
                                       (layout.done.top + layout.done.bottom) / 2, &level));
        }
        if (c.playPause)
        {
            EXPECT_EQ(kMovieControlPlayPause,
                      HitMovieControls(c.kind, width, height, (layout.playPause.left + layout.playPause.right) / 2,
                                       (layout.playPause.top + layout.playPause.bottom) / 2, &level));
        }
        // A touch a quarter of the way along the track, two units above the bottom edge. On the
        // volume bar it sets the level to 0.25; with the other kinds the same spot must do
        // nothing.
        const double quarter = layout.track.left + (layout.track.right - layout.track.left) / 4;
        EXPECT_EQ(c.volume ? kMovieControlVolume : kMovieControlNothing,
                  HitMovieControls(c.kind, width, height, quarter, height - 2, &level));
        if (c.volume)
        {
            EXPECT_NEAR(0.25, level, 0.01);
        }
    }
}

TEST(MovieControlsTest, TheBarIsDrawnOverThePictureWithItsStateAndNothingForNone)
{
    const uint8_t black[3] = {0, 0, 0};
    MoviePicture picture = MakePicture(64, 48, AV_PIX_FMT_YUV420P, Flat(230, 40, 200));
    const int width = 160, height = 120;
    MovieScreen screen;
    // Looks the pixel up in the screen at each call, so it sees what was drawn last. Fractions are
    // cut off, and the row length is the fixed width of 160.
    auto pixel = [&](double x, double y) { return &screen.GetPixels()[(size_t(y) * width + size_t(x)) * 4]; };
    const MovieControlsLayout layout = LayoutMovieControls(kMovieControlsFull, width, height);
    const MovieRect& p = layout.playPause;
    const MovieRect& t = layout.track;

    screen.Compose(picture, kMPMovieScalingModeFill, black, width, height);
    // The sample two rows from the bottom lies where a bar would be, so the unchanged picture
    // colour shows that nothing was drawn.
    DrawMovieControls(&screen, kMovieControlsNone, MovieControlsState());
    EXPECT_TRUE(NearColour(pixel(width / 2, height - 2), 230, 40, 200));

    MovieControlsState state;
    state.playing = true;
    state.progress = 0.5;
    DrawMovieControls(&screen, kMovieControlsFull, state);
    EXPECT_TRUE(NearColour(pixel(width / 2, 10), 230, 40, 200)) << "the picture above the bar";
    EXPECT_TRUE(NearColour(pixel(layout.bar.left + 1, layout.bar.top + 1), 28, 28, 28)) << "the bar";
    // With progress at 0.5 the track is light up to its middle and dark after it, so it is sampled
    // at a quarter and at three quarters.
    EXPECT_TRUE(NearColour(pixel(t.left + (t.right - t.left) * 0.25, (t.top + t.bottom) / 2), 236, 236, 236))
        << "progress before the half";
    EXPECT_TRUE(NearColour(pixel(t.left + (t.right - t.left) * 0.75, (t.top + t.bottom) / 2), 84, 84, 84))
        << "progress after the half";
    // Playing shows pause's two bars: the glyph's middle column is clear.
    const double cx = (p.left + p.right) / 2, cy = (p.top + p.bottom) / 2;
    EXPECT_TRUE(NearColour(pixel(cx, cy), 84, 84, 84));
    state.playing = false;
    // Drawn over the earlier bar without composing the picture again, so the new glyph has to
    // replace the pause bars.
    DrawMovieControls(&screen, kMovieControlsFull, state);
    EXPECT_TRUE(NearColour(pixel(cx - 1, cy), 236, 236, 236)) << "play's triangle";
}

TEST_F(MoviePlayerTest, TouchesOnTheDrawnControlsPauseResumeAndEndTheMovie)
{
    TemporaryFolder folder;
    ASSERT_TRUE(MakeMovie(folder / "long.mp4", "32 24 5 50 00FF00"));
    // Made before the player and so destroyed after it: the window is still there when the player
    // goes.
    UIWindow window(CGRectMake(0, 0, 320, 480));
    MPMoviePlayerController player(folder / "long.mp4");
    player.SetControlStyle(kMPMovieControlStyleFullscreen);
    player.Play();
    // Worked out separately from the player but for the same size as the window, so these points
    // must match the controls the player put up.
    const MovieControlsLayout layout = LayoutMovieControls(kMovieControlsFull, 320, 480);
    const CGPoint playPause{float((layout.playPause.left + layout.playPause.right) / 2),
                            float((layout.playPause.top + layout.playPause.bottom) / 2)};
    // Touches reach the controls through the window, as a person's would.
    UIView* hit = window.HitTest(playPause);
    ASSERT_NE(nullptr, hit);
    UITouch touch;
    touch.location = playPause;
    touch.view = hit;
    // The same touch is delivered twice: the first pauses and the second resumes. Both take effect
    // at once, without serving the run loop.
    hit->TouchesEnded(UITouchSet{&touch}, UIEvent());
    EXPECT_TRUE(player.IsPaused());
    hit->TouchesEnded(UITouchSet{&touch}, UIEvent());
    EXPECT_FALSE(player.IsPaused());
    EXPECT_EQ(kMovieControlNothing, player.TouchControls(100, 100));
    // The Done touch goes straight to the player instead of through the window, and it ends the
    // movie.
    EXPECT_EQ(kMovieControlDone, player.TouchControls((layout.done.left + layout.done.right) / 2,
                                                      (layout.done.top + layout.done.bottom) / 2));
    ServeUntilFinished(2.0);
    EXPECT_TRUE(finished);
    EXPECT_EQ(nullptr, window.HitTest(playPause)) << "the controls left with the movie";
    // Fewer than the 50 pictures of the movie, so the touch ended it and not its last picture.
    EXPECT_LT(player.GetShownPictureCount(), 50);
}
