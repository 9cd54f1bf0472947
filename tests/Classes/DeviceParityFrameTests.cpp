// The OpenGL ES 1.1 device draws what the 2.0 device draws: the same frames
// of the player, once with each (--gles1 for 1.1), compared pixel by pixel.
// The tolerance is what llvmpipe's two pipelines differ by (rounding of the
// fixed-function lighting and blending): at least 99% of the pixels within
// 8 per channel and a mean absolute difference of at most 2. Neither run may
// leave a GL error for the host's checks ("OpenGLES error").
#include "PNGFile.h"
#include "PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct Difference
{
    double withinShare = 0.0; // pixels whose every channel is within 8
    double meanAbsolute = 0.0; // over all channels of all pixels
};

const uint8_t* PixelAt(const PNGImage& image, int x, int y)
{
    const int channels = image.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 3;
    return &image.rows[size_t(y)][size_t(x) * channels];
}

Difference Compare(const PNGImage& a, const PNGImage& b)
{
    Difference result;
    long within = 0;
    double sum = 0.0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
        {
            const uint8_t* p = PixelAt(a, x, y);
            const uint8_t* q = PixelAt(b, x, y);
            int largest = 0;
            for (int c = 0; c < 3; ++c)
            {
                const int d = std::abs(int(p[c]) - int(q[c]));
                sum += d;
                largest = d > largest ? d : largest;
            }
            within += largest <= 8 ? 1 : 0;
        }
    const double pixels = double(a.width) * double(a.height);
    result.withinShare = double(within) / pixels;
    result.meanAbsolute = sum / (3.0 * pixels);
    return result;
}

void ExpectSameFrame(const PNGImage& gles2, const PNGImage& gles1)
{
    ASSERT_GT(gles2.width, 0);
    ASSERT_EQ(gles2.width, gles1.width);
    ASSERT_EQ(gles2.height, gles1.height);
    const Difference d = Compare(gles2, gles1);
    EXPECT_GE(d.withinShare, 0.99) << "mean absolute difference " << d.meanAbsolute;
    EXPECT_LE(d.meanAbsolute, 2.0) << "share within 8: " << d.withinShare;
}

struct DeviceRun
{
    std::string output;
    std::vector<PNGImage> frames; // in the order asked
};

// The player over the bundle with the arguments, on the 2.0 device or the
// 1.1 one, saving each of the frames.
DeviceRun RunOnDevice(bool gles1, const std::string& bundle, const std::string& arguments,
                      const std::vector<int>& frames)
{
    TemporaryFolder out;
    std::ostringstream command;
    command << "--bundle '" << bundle << "' " << arguments << (gles1 ? " --gles1" : "");
    for (int frame : frames)
        command << " --screenshot " << frame << ":'" << (out / (std::to_string(frame) + ".png")) << "'";
    const PlayerRun run = RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), command.str());
    EXPECT_EQ(0, run.status) << run.output;
    DeviceRun result;
    result.output = run.output;
    for (int frame : frames)
    {
        PNGImage image;
        EXPECT_TRUE(ReadPNG(out / (std::to_string(frame) + ".png"), &image)) << "frame " << frame << "\n" << run.output;
        result.frames.push_back(image);
    }
    return result;
}

void ExpectNoGLErrorLines(const DeviceRun& run, const char* device)
{
    EXPECT_EQ(std::string::npos, run.output.find("OpenGLES error")) << device << "\n" << run.output;
}

// The share of pixels for which the test holds.
template<class Test>
double ShareOf(const PNGImage& image, Test test)
{
    long count = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const uint8_t* p = PixelAt(image, x, y);
            count += test(int(p[0]), int(p[1]), int(p[2])) ? 1 : 0;
        }
    return double(count) / (double(image.width) * double(image.height));
}
} // namespace

// A perspective camera over a lit ground plane and ten boxes of the built-in
// "Diffuse" material (content/RenderChecks/LitBoxes.json).
TEST(DeviceParityFrameTest, TheLitBoxesSceneIsDrawnAlikeOnBothDevices)
{
    const std::string bundle = TestPath(ORREX_LIT_BOXES_BUNDLE_DIR);
    const std::string arguments = "--frames 3 --frame-time 0.0166667";
    const DeviceRun gles2 = RunOnDevice(false, bundle, arguments, {3});
    const DeviceRun gles1 = RunOnDevice(true, bundle, arguments, {3});
    ExpectNoGLErrorLines(gles2, "OpenGL ES 2.0");
    ExpectNoGLErrorLines(gles1, "OpenGL ES 1.1");
    ASSERT_EQ(1u, gles1.frames.size());
    ASSERT_EQ(1u, gles2.frames.size());

    // Both frames show the scene, not a cleared screen: the sky's clear
    // colour, the green ground and the grey lit boxes.
    for (const PNGImage* frame : {&gles2.frames[0], &gles1.frames[0]})
    {
        const bool one = frame == &gles1.frames[0];
        SCOPED_TRACE(one ? "OpenGL ES 1.1" : "OpenGL ES 2.0");
        EXPECT_GE(ShareOf(*frame, [](int r, int g, int b) {
                      return std::abs(r - 135) <= 8 && std::abs(g - 189) <= 8 && std::abs(b - 235) <= 8;
                  }),
                  0.25);
        EXPECT_GE(ShareOf(*frame, [](int r, int g, int b) { return g > r + 20 && g > b + 20; }), 0.30);
        EXPECT_GE(ShareOf(*frame,
                          [](int r, int g, int b) { return std::abs(r - g) <= 24 && std::abs(g - b) <= 24; }),
                  0.08);
    }
    ExpectSameFrame(gles2.frames[0], gles1.frames[0]);
}

// Frames 300 (the title), 700 and 1000 (the game) of the reference
// play-through (tests/game/play-through.txt).
TEST(DeviceParityFrameTest, TheGamesPlayThroughIsDrawnAlikeOnBothDevices)
{
    const std::string bundle = TestPath(ORREX_GAME_BUNDLE_DIR);
    const std::string arguments = std::string("--seed 7 --frame-time 0.05 --frames 1000 --input '") +
                                  TestPath(ORREX_PLAY_THROUGH_INPUT) + "'";
    const std::vector<int> frames = {300, 700, 1000};
    const DeviceRun gles2 = RunOnDevice(false, bundle, arguments, frames);
    const DeviceRun gles1 = RunOnDevice(true, bundle, arguments, frames);
    ExpectNoGLErrorLines(gles2, "OpenGL ES 2.0");
    ExpectNoGLErrorLines(gles1, "OpenGL ES 1.1");
    ASSERT_EQ(frames.size(), gles1.frames.size());
    ASSERT_EQ(frames.size(), gles2.frames.size());
    // The game's signature colours (content/game/palette.json): intro,
    // panel, first-run, backdrop, critter, creature.
    const int palette[][3] = {{232, 197, 71}, {123, 44, 191}, {255, 140, 0},
                              {42, 157, 143}, {138, 201, 38}, {106, 76, 147}};
    for (size_t i = 0; i < frames.size(); ++i)
    {
        SCOPED_TRACE("frame " + std::to_string(frames[i]));
        // Each frame shows the game, not a cleared screen, on both devices:
        // at least one of its colours as a flat block (the title after the
        // game at frame 1000 shows only its panel's).
        for (const PNGImage* frame : {&gles2.frames[i], &gles1.frames[i]})
        {
            int shown = 0;
            for (const int* colour : palette)
                shown += HasFlatBlock(*frame, colour[0], colour[1], colour[2]) ? 1 : 0;
            EXPECT_GE(shown, 1) << (frame == &gles1.frames[i] ? "OpenGL ES 1.1" : "OpenGL ES 2.0");
        }
        ExpectSameFrame(gles2.frames[i], gles1.frames[i]);
    }
}

// The game sorts a tall phone into its first quality tier, whose level asks
// for 4 samples (content/game/settings.json). The title at frame 300: on the
// 2.0 device multisampled (its geometry's edges differ from the same frame
// with anti-aliasing set to 0 just before, a small share of the pixels) and
// alike the 1.1 device's, which cannot multisample and says so once (about
// 18 s).
TEST(DeviceParityFrameTest, OnATallPhoneTheGameMultisamplesOn20AndThe11DeviceSaysItCannot)
{
    TemporaryFolder work;
    std::ofstream(work / "tall.json") << R"({"screenWidth": 320, "screenHeight": 568, "screenScale": 2,
                                            "model": "iPhone5,1"})";
    std::ofstream(work / "off.txt") << "frame 290\ncall QualitySettings::set_antiAliasing 0\n";
    const std::string arguments = "--seed 7 --frame-time 0.05 --frames 300 --device '" + (work / "tall.json") + "'";
    const std::string bundle = TestPath(ORREX_GAME_BUNDLE_DIR);
    const DeviceRun smooth = RunOnDevice(false, bundle, arguments, {300});
    const DeviceRun plain = RunOnDevice(false, bundle, arguments + " --input '" + (work / "off.txt") + "'", {300});
    const DeviceRun gles1 = RunOnDevice(true, bundle, arguments, {300});
    ExpectNoGLErrorLines(smooth, "OpenGL ES 2.0");
    ExpectNoGLErrorLines(gles1, "OpenGL ES 1.1");
    EXPECT_NE(std::string::npos, smooth.output.find("DeviceProfile: quality tier 1")) << smooth.output;
    const char* const none = "OpenGL ES 1.1 has no multisampling";
    EXPECT_EQ(std::string::npos, smooth.output.find(none));
    const size_t said = gles1.output.find(none);
    EXPECT_NE(std::string::npos, said) << gles1.output;
    EXPECT_EQ(std::string::npos, gles1.output.find(none, said + 1)) << "said once";
    ASSERT_EQ(1u, smooth.frames.size());
    ASSERT_EQ(1u, plain.frames.size());
    ASSERT_EQ(1u, gles1.frames.size());
    ASSERT_EQ(640, smooth.frames[0].width);
    ASSERT_EQ(1136, smooth.frames[0].height);
    ASSERT_EQ(640, plain.frames[0].width);

    const Difference edges = Compare(smooth.frames[0], plain.frames[0]);
    const double differing = (1.0 - edges.withinShare) * 640.0 * 1136.0;
    EXPECT_GE(differing, 200.0) << "the runs repeat exactly: only the samples tell them apart";
    EXPECT_LE(1.0 - edges.withinShare, 0.02) << "only edges differ";
    ExpectSameFrame(smooth.frames[0], gles1.frames[0]);
}
