// A full-screen movie over the sample game, as a person runs the player: a
// subprocess on a copy of the sample bundle with a movie made at test time,
// its service calls scripted, judged by its console and its saved frames.
#include "PNGFile.h"
#include "PlayerSubprocess.h"
#include "tests/Runtime/Utilities/TemporaryFolder.h"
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

bool MakeMovie(const std::string& path, int width, int height, int fps, int frames)
{
    const std::string command = std::string("'") + TestPath(ORREX_MAKE_MOVIE_PATH) + "' '" + path + "' " +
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
} // namespace
