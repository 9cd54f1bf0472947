// A full-screen movie over the sample game, as a person runs the player: a
// subprocess on a copy of the sample bundle with a movie made at test time,
// its service calls scripted, judged by its console and its saved frames.
#include "PNGFile.h"
#include "PlayerSubprocess.h"
#include "Platform/soundkit/Support/SoundTestFiles.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
const uint8_t kMovieColour[3] = {230, 40, 200};

bool MakeMovie(const std::string& path, int width, int height, int fps, int frames, const std::string& options = "")
{
    const std::string command = std::string("'") + TestPath(ORREX_MAKE_MOVIE_PATH) + "' " + options + " '" + path + "' " +
                                std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(fps) +
                                " " + std::to_string(frames) + " E628C8";
    return std::system(command.c_str()) == 0;
}

// The RGB of a pixel, (0, 0) the top left.
std::array<int, 3> Pixel(const PNGImage& image, int x, int y)
{
    const int channels = image.colorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    const uint8_t* p = &image.rows[size_t(y)][size_t(x) * channels];
    return {p[0], p[1], p[2]};
}

bool Near(const std::array<int, 3>& pixel, const uint8_t colour[3], int tolerance)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(pixel[i] - colour[i]) > tolerance)
            return false;
    return true;
}

class MoviePlayerProcess : public testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::copy(std::string(TestPath(ORREX_SAMPLE_BUNDLE_DIR)) + "/Data", bundle / "Data",
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(bundle / "Data/Raw");
        ASSERT_TRUE(MakeMovie(bundle / "Data/Raw/clip.mp4", 64, 48, 5, 40));
        std::ofstream(work / "phone.json")
            << R"({"screenWidth": 320, "screenHeight": 480, "screenScale": 1, "systemVersion": "6.0",
                   "model": "iPhone5,1", "mediaPlayer": true,
                   "cameras": [{"name": "Cam", "front": true, "frames": "frames"}, {"name": "Cam", "frames": "frames"}]})";
        std::filesystem::create_directories(work / "frames");
    }

    PlayerRun Run(const std::string& calls, const std::string& options)
    {
        std::ofstream(work / "calls.txt") << calls;
        return RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH),
                                   "--bundle '" + bundle.Path() + "' --device '" + (work / "phone.json") +
                                       "' --input '" + (work / "calls.txt") + "' " + options);
    }

    TemporaryFolder bundle;
    TemporaryFolder work;
};

TEST_F(MoviePlayerProcess, AMovieCoversTheGameUntilATouchAfterHalfASecondEndsIt)
{
    const PlayerRun run = Run("frame 2\n"
                              "call iPhone::get_generation\n"
                              "call GUIUtility::get_systemCopyBuffer\n"
                              "call GUIUtility::set_systemCopyBuffer \"copied \\\"text\\\"\"\n"
                              "call GUIUtility::get_systemCopyBuffer\n"
                              "frame 3\n"
                              "call WebCamTexture::get_devices\n"
                              "call WebCamTexture::Internal_CreateWebCamTexture \"Nope\" 0 0 30\n"
                              "call WebCamTexture::INTERNAL_CALL_Play @1\n"
                              "call WebCamTexture::get_isPlaying @1\n"
                              "frame 10\n"
                              "call Handheld::INTERNAL_CALL_PlayFullScreenMovie \"clip.mp4\" (0,0,0,1) 2 1\n"
                              "frame 12\n"
                              "touch 1 began 100 100\n"
                              "frame 13\n"
                              "touch 1 ended\n"
                              "frame 90\n"
                              "touch 2 began 100 100\n"
                              "frame 91\n"
                              "touch 2 ended\n",
                              "--frames 160 --screenshot 40:'" + (work / "during.png") + "' --screenshot 140:'" +
                                  (work / "after.png") + "'");
    EXPECT_EQ(0, run.status) << run.output;
    for (const char* line :
         {"call iPhone::get_generation -> 13\n", "call GUIUtility::get_systemCopyBuffer -> \"\"\n",
          "call GUIUtility::get_systemCopyBuffer -> \"copied \\\"text\\\"\"\n",
          "call WebCamTexture::get_devices -> [(\"Cam\",1), (\"Cam 1\",0)]\n",
          "call WebCamTexture::Internal_CreateWebCamTexture -> @1\n", "Cannot find webcam device Nope.\n",
          "call WebCamTexture::get_isPlaying -> true\n", "call Handheld::INTERNAL_CALL_PlayFullScreenMovie -> true\n"})
        EXPECT_NE(std::string::npos, run.output.find(line)) << line << "\n" << run.output;
    // The camera's refusal is the only log entry of the services.
    const std::string unexpected = UnexpectedLogEntries(run.output);
    EXPECT_EQ(1u, std::count(unexpected.begin(), unexpected.end(), '\n')) << unexpected;
    EXPECT_NE(std::string::npos, unexpected.find("VideoTexture.cpp")) << unexpected;

    PNGImage during;
    ASSERT_TRUE(ReadPNG(work / "during.png", &during)) << run.output;
    const int width = during.width;
    const int height = during.height;
    // A 4 : 3 picture fitted whole: bars at the sides of a landscape screen,
    // above and below on a portrait one.
    const bool barsAtSides = width * 3 > height * 4;
    const int band = barsAtSides ? (width - height * 4 / 3) / 2 : (height - width * 3 / 4) / 2;
    ASSERT_GT(band, 4);
    const uint8_t black[3] = {0, 0, 0};
    EXPECT_TRUE(Near(Pixel(during, width / 2, height / 2), kMovieColour, 12));
    EXPECT_TRUE(Near(Pixel(during, barsAtSides ? band + 3 : width / 2, barsAtSides ? height / 2 : band + 3),
                     kMovieColour, 12));
    EXPECT_TRUE(Near(Pixel(during, barsAtSides ? band - 3 : width / 2, barsAtSides ? height / 2 : band - 3), black, 0));
    EXPECT_TRUE(Near(Pixel(during, barsAtSides ? width - band + 2 : width / 2,
                           barsAtSides ? height / 2 : height - band + 2),
                     black, 0));

    PNGImage after;
    ASSERT_TRUE(ReadPNG(work / "after.png", &after));
    int movieColoured = 0;
    for (int y = 0; y < after.height; y += 8)
        for (int x = 0; x < after.width; x += 8)
            movieColoured += Near(Pixel(after, x, y), kMovieColour, 12) ? 1 : 0;
    EXPECT_EQ(0, movieColoured) << "the game's frame, not the movie";
}

// What a tenth of a second of the mix (left channel) holds.
enum MixBlock
{
    kSilent,
    kMovieTone, // the movie's 1000 Hz
    kOtherSound, // the sample game's own 440 Hz, or a block that changes
};

std::vector<MixBlock> ClassifyMix(const std::vector<float>& mix)
{
    std::vector<MixBlock> blocks;
    const size_t frames = 4410;
    for (size_t first = 0; (first + frames) * 2 <= mix.size(); first += frames)
    {
        const double rms = ChannelRMS(mix, 2, 0, first, frames);
        if (rms < 1e-3)
            blocks.push_back(kSilent);
        else if (rms > 0.3 && std::abs(MeasureFrequency(mix, 2, 0, 44100, first, first + frames) - 1000.0) < 20.0)
            blocks.push_back(kMovieTone);
        else
            blocks.push_back(kOtherSound);
    }
    return blocks;
}

// Full controls over a ten-second movie with a 1000 Hz sound track: its
// sound is in the mix, a touch on play/pause pauses both and another resumes
// them, and a touch on Done ends the movie and its sound.
TEST_F(MoviePlayerProcess, AMoviesSoundIsMixedAndItsControlsPauseResumeAndEndIt)
{
    ASSERT_TRUE(MakeMovie(bundle / "Data/Raw/tone.mp4", 64, 48, 10, 100, "--tone 1000"));
    // The GL view is 480 x 320 points: the bar is its bottom 40, the Done
    // button at x 7 to 87, play/pause at 94 to 134.
    const PlayerRun run = Run("frame 10\n"
                              "call Handheld::INTERNAL_CALL_PlayFullScreenMovie \"tone.mp4\" (0,0,0,1) 0 1\n"
                              "frame 40\n"
                              "touch 1 began 114 300\n"
                              "frame 41\n"
                              "touch 1 ended\n"
                              "frame 70\n"
                              "touch 2 began 114 300\n"
                              "frame 71\n"
                              "touch 2 ended\n"
                              "frame 90\n"
                              "touch 3 began 47 300\n"
                              "frame 91\n"
                              "touch 3 ended\n",
                              "--frames 130 --audio-out '" + (work / "mix.wav") + "' --screenshot 30:'" +
                                  (work / "playing.png") + "' --screenshot 55:'" + (work / "paused.png") +
                                  "' --screenshot 125:'" + (work / "after.png") + "'");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ("", UnexpectedLogEntries(run.output)) << run.output;

    PNGImage playing, paused, after;
    ASSERT_TRUE(ReadPNG(work / "playing.png", &playing)) << run.output;
    ASSERT_TRUE(ReadPNG(work / "paused.png", &paused));
    ASSERT_TRUE(ReadPNG(work / "after.png", &after));
    ASSERT_EQ(480, playing.width);
    ASSERT_EQ(320, playing.height);
    const uint8_t bar[3] = {28, 28, 28}, button[3] = {84, 84, 84}, mark[3] = {236, 236, 236};
    EXPECT_TRUE(Near(Pixel(playing, 240, 140), kMovieColour, 12)) << "the movie above the bar";
    EXPECT_TRUE(Near(Pixel(playing, 2, 318), bar, 0)) << "the bar";
    EXPECT_TRUE(Near(Pixel(playing, 12, 300), button, 0)) << "the Done button";
    // Pause's two bars leave the glyph's middle clear; play's triangle fills it.
    EXPECT_TRUE(Near(Pixel(playing, 114, 300), button, 0));
    EXPECT_TRUE(Near(Pixel(paused, 113, 300), mark, 0));
    EXPECT_FALSE(Near(Pixel(after, 240, 140), kMovieColour, 12)) << "the game again after Done";

    const std::vector<MixBlock> blocks = ClassifyMix(ReadWavFloats(work / "mix.wav"));
    // The movie's tone, then the pause's silence, then the tone again; after
    // Done it does not come back (the movie would play for ten seconds).
    const auto first = std::find(blocks.begin(), blocks.end(), kMovieTone);
    ASSERT_NE(blocks.end(), first) << "no movie sound in the mix";
    const auto pause = std::find(first, blocks.end(), kSilent);
    ASSERT_NE(blocks.end(), pause);
    const auto resumed = std::find(pause, blocks.end(), kMovieTone);
    ASSERT_NE(blocks.end(), resumed) << "the sound did not resume";
    EXPECT_GE(std::count(first, pause, kMovieTone), 3);
    const auto last = std::find(blocks.rbegin(), blocks.rend(), kMovieTone).base();
    EXPECT_GE(blocks.end() - last, 3) << "the sound went on after Done";
    EXPECT_LT(std::count(blocks.begin(), blocks.end(), kMovieTone), 60);
}
// With a fixed frame time the game's clock stands still while the movie
// plays: its sound is mixed by the movie's own clock, so the mix holds it.
TEST_F(MoviePlayerProcess, AMoviesSoundIsMixedByItsOwnClockInAFixedFrameTimeRun)
{
    ASSERT_TRUE(MakeMovie(bundle / "Data/Raw/tone.mp4", 64, 48, 10, 20, "--tone 1000"));
    const PlayerRun run = Run("frame 10\n"
                              "call Handheld::INTERNAL_CALL_PlayFullScreenMovie \"tone.mp4\" (0,0,0,1) 3 1\n",
                              "--frames 240 --frame-time 0.02 --audio-out '" + (work / "mix.wav") + "'");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ("", UnexpectedLogEntries(run.output)) << run.output;
    const std::vector<MixBlock> blocks = ClassifyMix(ReadWavFloats(work / "mix.wav"));
    // Two seconds of tone in blocks of 0.1 s; the first and the last may be
    // cut by a picture's step.
    EXPECT_GE(std::count(blocks.begin(), blocks.end(), kMovieTone), 17) << run.output;
    EXPECT_LE(std::count(blocks.begin(), blocks.end(), kMovieTone), 21);
}
} // namespace
