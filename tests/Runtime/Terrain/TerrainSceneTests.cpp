// The terrain check bundles (content/TerrainChecks) played by the player,
// whose managed Terrain components draw them. Terrain.json: the orthographic
// camera above the terrain's centre shows 2.5 PNG pixels per unit with north
// (+z) up, world (x, z) at PNG pixel (240 + 2.5 (x - 64), 160 - 2.5 (z - 64)).
// Frame 3 is saved and read back: the red splat on the western half, the
// blue one on the eastern half, the clear colour beside the terrain, a near
// tree drawn as its box mesh and a far one as a billboard standing clear of
// the slope. TerrainScripted.json is the same scene with the two splats
// swapped by its script at Start.
//
// The seam bundle (TerrainSeam.json): two "ridges" terrains side by side,
// seen from above the western one looking east, so the western one draws
// finer at the seam than the eastern one. Named neighbours by their script,
// their seam is closed; without, the finer side's extra border vertices
// leave slits of the clear colour in the valleys.
#include "PNGFile.h"
#include "PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
struct ExpectedPixel
{
    const char* what;
    int x, y, r, g, b;
};

bool Near(const uint8_t* p, const ExpectedPixel& e)
{
    return std::abs(p[0] - e.r) <= 12 && std::abs(p[1] - e.g) <= 12 && std::abs(p[2] - e.b) <= 12;
}

bool IsClear(const uint8_t* p)
{
    return Near(p, ExpectedPixel{"clear", 0, 0, 20, 20, 20});
}

// Plays the bundle for three frames and reads frame 3 back.
void PlayThreeFrames(const char* bundle, PlayerRun& run, PNGImage& image)
{
    TemporaryFolder out;
    const std::string path = out / "frame.png";
    run = RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH),
                              "--bundle '" + std::string(bundle) + "' --frames 3 --screenshot 3:'" + path + "'");
    ASSERT_EQ(0, run.status) << run.output;
    ASSERT_TRUE(ReadPNG(path, &image)) << run.output;
    ASSERT_EQ(480, image.width);
    ASSERT_EQ(320, image.height);
}

void ExpectPixels(const PNGImage& image, const std::vector<ExpectedPixel>& pixels)
{
    for (const ExpectedPixel& e : pixels)
    {
        SCOPED_TRACE(e.what);
        const uint8_t* p = &image.rows[e.y][e.x * 3];
        EXPECT_TRUE(Near(p, e)) << "(" << e.x << ", " << e.y << ") is " << int(p[0]) << ", " << int(p[1]) << ", "
                                << int(p[2]);
    }
}

// The trees and the clear colour, the same in both splat layouts.
std::vector<ExpectedPixel> TreesAndClear(const ExpectedPixel& west, const ExpectedPixel& east)
{
    return {
        {"clear west of the terrain", 40, 160, 20, 20, 20},
        {"clear in the south-east corner", 460, 300, 20, 20, 20},
        {"near tree 1's box at its root", 265, 160, 40, 180, 60},
        {"the eastern splat 3 units north of tree 1", 265, 152, east.r, east.g, east.b},
        {"far tree 3's billboard 3 units north of its root", 120, 272, 40, 180, 60},
        {"the western splat at tree 3's root", 120, 280, west.r, west.g, west.b},
        {"the western splat", 140, 160, west.r, west.g, west.b},
        {"the eastern splat", 340, 160, east.r, east.g, east.b},
    };
}

const ExpectedPixel kRed{"red", 0, 0, 200, 60, 40};
const ExpectedPixel kBlue{"blue", 0, 0, 40, 80, 200};
const char kSwappedLine[] = "terrain-check alphamaps 64 x 64 x 2 swapped";
} // namespace

TEST(TerrainScene, SplatsDetailsAndTreesAreDrawnFromAbove)
{
    PlayerRun run;
    PNGImage image;
    ASSERT_NO_FATAL_FAILURE(PlayThreeFrames(TestPath(ORREX_TERRAIN_BUNDLE_DIR), run, image));
    ExpectPixels(image, TreesAndClear(kRed, kBlue));
    EXPECT_EQ(std::string::npos, run.output.find(kSwappedLine));
    EXPECT_EQ("", UnexpectedLogEntries(run.output)) << run.output;
}

TEST(TerrainScene, AScriptsAlphamapsSwapTheSplats)
{
    PlayerRun run;
    PNGImage image;
    ASSERT_NO_FATAL_FAILURE(PlayThreeFrames(TestPath(ORREX_TERRAIN_SCRIPTED_BUNDLE_DIR), run, image));
    ExpectPixels(image, TreesAndClear(kBlue, kRed));
    EXPECT_NE(std::string::npos, run.output.find(std::string(kSwappedLine) + "\n")) << run.output;
    EXPECT_EQ("", UnexpectedLogEntries(run.output)) << run.output;
}

TEST(TerrainScene, NeighbouringTerrainsMeetWithoutSlits)
{
    PlayerRun run;
    PNGImage image;
    ASSERT_NO_FATAL_FAILURE(PlayThreeFrames(TestPath(ORREX_TERRAIN_SEAM_BUNDLE_DIR), run, image));

    ExpectPixels(image, {
        {"the western terrain near the camera", 240, 300, 200, 60, 40},
        {"the eastern terrain beyond the seam", 240, 60, 40, 80, 200},
    });

    // A slit is the clear colour with terrain above and below it in its column.
    std::string slits;
    int slitCount = 0;
    for (int x = 0; x < image.width; ++x)
    {
        int top = -1, bottom = -1;
        for (int y = 0; y < image.height; ++y)
        {
            if (!IsClear(&image.rows[y][x * 3]))
            {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
        for (int y = top + 1; top >= 0 && y < bottom; ++y)
        {
            if (IsClear(&image.rows[y][x * 3]) && slitCount++ < 10)
                slits += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    }
    EXPECT_EQ(0, slitCount) << "slits at" << slits;

    EXPECT_EQ("", UnexpectedLogEntries(run.output)) << run.output;
}
