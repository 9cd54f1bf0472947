// The sample bundle's scene as the player plays it at a fixed frame time: the
// script moves the textured sprite "Mover", the camera draws it, and two saved
// frames show it where the stored speed, the frame time, the coroutine's turn
// after one second and the camera's orthographic size put it. Both render
// loops (forward, and vertex-lit on the OpenGL ES 1.1 device) draw it alike;
// a bundle without the script's assembly still draws.
#include "PNGFile.h"
#include "PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
const int kWidth = 480, kHeight = 320; // the sample's landscape phone
const double kFrameTime = 0.0333333;
const int kFirstShot = 1, kSecondShot = 45;

// What the scene's description stores for the mover and the camera.
struct SampleScene
{
    double startX = NAN;
    double speed = NAN;
    double cameraX = NAN, cameraY = NAN;
    double orthographicSize = NAN;
};

const nlohmann::json* ObjectWithID(const nlohmann::json& objects, int localID)
{
    for (const nlohmann::json& object : objects)
        if (object["localID"] == localID)
            return &object;
    return nullptr;
}

// The transform of the game object that owns component.
const nlohmann::json* TransformOf(const nlohmann::json& objects, const nlohmann::json& component)
{
    const nlohmann::json* owner = ObjectWithID(objects, component["fields"]["m_GameObject"]["localID"]);
    if (owner == nullptr)
        return nullptr;
    for (const nlohmann::json& entry : (*owner)["fields"]["m_Component"])
        if (entry["first"] == 4)
            return ObjectWithID(objects, entry["second"]["localID"]);
    return nullptr;
}

SampleScene ReadSampleScene()
{
    SampleScene scene;
    std::ifstream file(TestPath(ORREX_SAMPLE_DESCRIPTION));
    const nlohmann::json description = nlohmann::json::parse(file);
    const nlohmann::json& objects = description["files"][0]["objects"];
    for (const nlohmann::json& object : objects)
    {
        const nlohmann::json* transform =
            object.contains("fields") && object["fields"].contains("m_GameObject") ? TransformOf(objects, object)
                                                                                    : nullptr;
        if (object["class"] == "MonoBehaviour" && object["fields"].contains("speed") && transform != nullptr)
        {
            scene.speed = object["fields"]["speed"];
            scene.startX = (*transform)["fields"]["m_LocalPosition"]["x"];
        }
        if (object["class"] == "Camera" && transform != nullptr)
        {
            scene.orthographicSize = object["fields"]["orthographic size"];
            scene.cameraX = (*transform)["fields"]["m_LocalPosition"]["x"];
            scene.cameraY = (*transform)["fields"]["m_LocalPosition"]["y"];
        }
    }
    return scene;
}

// The mover's x after frame n: each frame's Update moves it by speed times
// the frame time; the coroutine started in frame 1 turns it back in the
// first frame at least one second of game time later, after that frame's
// Update. The two updates of the start-up, before the first repaint, move it
// by two more frame times (a sixth of a unit, 5 pixels); the points checked
// lie well inside the sprite's body for that.
double MoverXAfterFrame(const SampleScene& scene, int frame)
{
    double x = scene.startX, speed = scene.speed;
    bool turned = false;
    for (int k = 1; k <= frame; ++k)
    {
        x += speed * kFrameTime;
        if (!turned && (k - 1) * kFrameTime >= 1.0 - 1e-4)
        {
            speed = -speed;
            turned = true;
        }
    }
    return x;
}

// The PNG pixel (y from the top) of a point of the sprite's plane.
void PixelOf(const SampleScene& scene, double x, double y, int* px, int* py)
{
    const double pixelsPerUnit = kHeight / (2.0 * scene.orthographicSize);
    *px = int(std::lround(kWidth / 2.0 + (x - scene.cameraX) * pixelsPerUnit));
    *py = int(std::lround(kHeight / 2.0 - (y - scene.cameraY) * pixelsPerUnit));
}

struct Color
{
    int r, g, b;
};

Color ColorAt(const PNGImage& image, int x, int y)
{
    const uint8_t* p = &image.rows[y][x * 3];
    return {p[0], p[1], p[2]};
}

// content/Sprite.png: the orange body four texels below the sprite's centre
// (tools/sprite-png draws row 20 as 255, 200 - 3 * 20, 40 + 20); the clear
// colour of content/SampleGame.json's camera, (0.15, 0.2, 0.3), as the
// sample's 16-bit (RGB 565) drawing surface holds it.
const Color kBody = {255, 140, 60};
const Color kClear = {41, 52, 74};

void ExpectColor(const Color& expected, const Color& seen, int tolerance, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(expected.r, seen.r, tolerance);
    EXPECT_NEAR(expected.g, seen.g, tolerance);
    EXPECT_NEAR(expected.b, seen.b, tolerance);
}

struct SavedFrames
{
    PlayerRun run;
    PNGImage first, second;
};

SavedFrames PlayWithShots(const std::string& bundle, const std::string& extra)
{
    TemporaryFolder out;
    SavedFrames frames;
    const std::string a = out / "a.png", b = out / "b.png";
    frames.run = RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), "--bundle '" + bundle + "' --frames 60 --frame-time 0.0333333 " +
                                                            "--screenshot " + std::to_string(kFirstShot) + ":'" + a +
                                                            "' --screenshot " + std::to_string(kSecondShot) + ":'" +
                                                            b + "' " + extra);
    EXPECT_TRUE(ReadPNG(a, &frames.first)) << frames.run.output;
    EXPECT_TRUE(ReadPNG(b, &frames.second)) << frames.run.output;
    return frames;
}

class SampleSceneTest : public testing::TestWithParam<const char*>
{
};
} // namespace

TEST_P(SampleSceneTest, TheMoverIsDrawnWhereItsSpeedFrameTimeAndTurnPutIt)
{
    const SampleScene scene = ReadSampleScene();
    ASSERT_FALSE(std::isnan(scene.speed) || std::isnan(scene.orthographicSize)) << "mover or camera not found";
    const SavedFrames frames = PlayWithShots(TestPath(ORREX_SAMPLE_BUNDLE_DIR), GetParam());
    const PlayerRun& run = frames.run;
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ("", UnexpectedLogEntries(run.output)) << run.output;
    // The scripting host's start-up finds every common class it looks up.
    EXPECT_EQ(std::string::npos, run.output.find("couldn't be found")) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "SampleMover reversed: speed ")) << run.output;
    ASSERT_EQ(kWidth, frames.first.width);
    ASSERT_EQ(kWidth, frames.second.width);

    const double firstX = MoverXAfterFrame(scene, kFirstShot), secondX = MoverXAfterFrame(scene, kSecondShot);
    const double pixelsPerUnit = kHeight / (2.0 * scene.orthographicSize);
    // The sprite is one unit wide: the two places must not overlap, or the
    // clear check below would prove nothing.
    ASSERT_GT(std::fabs(secondX - firstX) * pixelsPerUnit, 40.0);
    const double bodyY = -4.0 / pixelsPerUnit; // four pixels below the centre
    int x, y;
    PixelOf(scene, firstX, bodyY, &x, &y);
    ExpectColor(kBody, ColorAt(frames.first, x, y), 12, "frame 1, at the sprite");
    PixelOf(scene, secondX, bodyY, &x, &y);
    ExpectColor(kBody, ColorAt(frames.second, x, y), 12, "frame 45, at the sprite");
    PixelOf(scene, firstX, bodyY, &x, &y);
    ExpectColor(kClear, ColorAt(frames.second, x, y), 3, "frame 45, where the sprite was in frame 1");
    // Without the turn it would be here by frame 45.
    PixelOf(scene, scene.startX + scene.speed * kFrameTime * kSecondShot, bodyY, &x, &y);
    ExpectColor(kClear, ColorAt(frames.second, x, y), 3, "frame 45, where the sprite had it not turned");
    ExpectColor(kClear, ColorAt(frames.first, 2, 2), 3, "frame 1, top left corner");
    ExpectColor(kClear, ColorAt(frames.second, kWidth - 3, kHeight - 3), 3, "frame 45, bottom right corner");
}

// The player's default device renders forward; --gles1 leaves only the
// OpenGL ES 1.1 device, whose shader level makes every camera vertex-lit.
INSTANTIATE_TEST_SUITE_P(RenderLoops, SampleSceneTest, testing::Values("", "--gles1"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).empty() ? "Forward" : "VertexLit";
                         });

namespace
{
// A copy of the sample bundle in folder, without the managed files that
// leave out names.
void CopySampleBundle(const TemporaryFolder& folder, const std::string& leaveOut = std::string())
{
    namespace fs = std::filesystem;
    const fs::path sample(TestPath(ORREX_SAMPLE_BUNDLE_DIR));
    fs::create_directories(folder / "Data/Managed");
    for (const fs::directory_entry& entry : fs::directory_iterator(sample / "Data"))
        if (entry.is_regular_file())
            fs::copy_file(entry.path(), fs::path(folder / "Data") / entry.path().filename());
    for (const fs::directory_entry& entry : fs::directory_iterator(sample / "Data/Managed"))
        if (entry.path().filename() != leaveOut && entry.is_regular_file())
            fs::copy_file(entry.path(), fs::path(folder / "Data/Managed") / entry.path().filename());
}
} // namespace

// Without its record the bundle loads unchecked, but a script assembly of
// its list that does not load still ends the start-up, naming it, before
// any frame.
TEST(SampleScene, WithoutTheScriptsAssemblyTheStartUpEndsNamingIt)
{
    TemporaryFolder bundle;
    CopySampleBundle(bundle, "OrrexGame.dll");
    std::filesystem::remove(bundle / "Data/assemblies.crc");

    const PlayerRun run =
        RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), "--bundle '" + bundle.Path() + "' --frames 60 --frame-time 0.0333333");
    EXPECT_EQ(1, run.status) << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("Loading script assembly \"" + bundle.Path() + "/Data/Managed/OrrexGame.dll\" failed!"))
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find("   script assembly loading failed\n")) << run.output;
    EXPECT_EQ(0u, CountOf(run.output, "SampleMover start")) << run.output;
}

// The sample built from its description with garbage in place of the
// sprite's PNG: the builder names the file and writes the rest, and the
// player plays that data to the end, the script moving a quad whose texture
// has no pixels over the cleared screen.
TEST(SampleScene, WithAGarbageSpriteImageTheBuilderNamesItAndThePlayerStillDraws)
{
    namespace fs = std::filesystem;
    TemporaryFolder source, bundle;
    const fs::path content = fs::path(TestPath(ORREX_SAMPLE_DESCRIPTION)).parent_path();
    fs::copy_file(TestPath(ORREX_SAMPLE_DESCRIPTION), source / "SampleGame.json");
    fs::copy_file(content / "Sprite.shader", source / "Sprite.shader");
    fs::copy_file(content / "Tone440.wav", source / "Tone440.wav");
    std::ofstream(source / "Sprite.png", std::ios::binary) << "\x89PNG but garbage from here on";
    CopySampleBundle(bundle);

    const PlayerRun build = RunPlayerSubprocess(TestPath(ORREX_DATA_TOOL_PATH), "build '" + (source / "SampleGame.json") + "' '" +
                                                                          (bundle / "Data") + "' --managed '" +
                                                                          (bundle / "Data/Managed") + "'");
    EXPECT_EQ(1, build.status) << build.output;
    EXPECT_NE(std::string::npos, build.output.find("the image \"" + (source / "Sprite.png") +
                                                   "\" is neither a JPEG nor a PNG file the engine reads"))
        << build.output;
    EXPECT_EQ(1u, CountOf(build.output, "orrex-data: ")) << build.output;

    const SampleScene scene = ReadSampleScene();
    const SavedFrames frames = PlayWithShots(bundle.Path(), "");
    EXPECT_EQ(0, frames.run.status) << frames.run.output;
    EXPECT_EQ(1u, CountOf(frames.run.output, "SampleMover reversed: speed ")) << frames.run.output;
    ASSERT_EQ(kWidth, frames.second.width);
    ExpectColor(kClear, ColorAt(frames.first, 2, 2), 3, "frame 1, top left corner");
    ExpectColor(kClear, ColorAt(frames.second, kWidth - 3, kHeight - 3), 3, "frame 45, bottom right corner");
    int x, y;
    PixelOf(scene, MoverXAfterFrame(scene, kFirstShot), -4.0 * 2.0 * scene.orthographicSize / kHeight, &x, &y);
    // The quad is still drawn, but not in the picture's colours.
    const Color sprite = ColorAt(frames.first, x, y);
    EXPECT_FALSE(std::abs(sprite.r - kBody.r) <= 12 && std::abs(sprite.g - kBody.g) <= 12)
        << "the broken texture drew the sprite's own colours";
    EXPECT_FALSE(std::abs(sprite.r - kClear.r) <= 3 && std::abs(sprite.b - kClear.b) <= 3) << "no quad was drawn";
}
