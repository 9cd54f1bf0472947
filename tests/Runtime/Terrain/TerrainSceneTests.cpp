// The terrain check bundle (content/TerrainChecks/Terrain.json) played by
// terrain-scene-player: the orthographic camera above the terrain's centre
// shows 2.5 PNG pixels per unit with north (+z) up, world (x, z) at PNG
// pixel (240 + 2.5 (x - 64), 160 - 2.5 (z - 64)). Frame 3 is saved and read
// back: the red splat on the western half, the blue one on the eastern half,
// the clear colour beside the terrain, a near tree drawn as its box mesh and
// a far one as a billboard standing clear of the slope.
//
// The seam bundle (content/TerrainChecks/TerrainSeam.json): two "ridges"
// terrains side by side, seen from above the western one looking east, so
// the western one draws finer at the seam than the eastern one. As
// neighbours their seam is closed; without, the finer side's extra border
// vertices leave slits of the clear colour in the valleys.
#include "PNGFile.h"
#include "PlayerSubprocess.h"
#include "tests/Runtime/Utilities/TemporaryFolder.h"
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

// The line the player printed for that frame; empty when none.
std::string FrameLine(const std::string& output, int frame)
{
    const std::string start = "terrain-scene-player: frame " + std::to_string(frame) + ":";
    const size_t at = output.find(start);
    if (at == std::string::npos)
        return std::string();
    return output.substr(at, output.find('\n', at) - at);
}

// Plays the bundle for three frames and reads frame 3 back.
void PlayThreeFrames(const char* bundle, PlayerRun& run, PNGImage& image)
{
    TemporaryFolder out;
    const std::string path = out / "frame.png";
    run = RunPlayerSubprocess(TestPath(ORREX_TERRAIN_SCENE_PLAYER_PATH),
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
} // namespace

TEST(TerrainScene, SplatsDetailsAndTreesAreDrawnFromAbove)
{
    PlayerRun run;
    PNGImage image;
    ASSERT_NO_FATAL_FAILURE(PlayThreeFrames(TestPath(ORREX_TERRAIN_BUNDLE_DIR), run, image));

    ExpectPixels(image, {
        {"red splat", 140, 160, 200, 60, 40},
        {"blue splat", 340, 160, 40, 80, 200},
        {"clear west of the terrain", 40, 160, 20, 20, 20},
        {"clear in the south-east corner", 460, 300, 20, 20, 20},
        {"near tree 1's box at its root", 265, 160, 40, 180, 60},
        {"the blue splat 3 units north of tree 1", 265, 152, 40, 80, 200},
        {"far tree 3's billboard 3 units north of its root", 120, 272, 40, 180, 60},
        {"the red splat at tree 3's root", 120, 280, 200, 60, 40},
    });

    // Two splats make one pass; every frame has drawn the terrain. Frame 3
    // has the two grass patches, the two trees near the camera's point as
    // meshes and the four others in billboard batches.
    for (int frame = 1; frame <= 3; ++frame)
    {
        const std::string line = FrameLine(run.output, frame);
        SCOPED_TRACE(line);
        EXPECT_NE(std::string::npos, line.find(", passes 1, ")) << run.output;
        EXPECT_EQ(std::string::npos, line.find("patches 0,"));
    }
    EXPECT_NE(std::string::npos,
              FrameLine(run.output, 3).find(", passes 1, detail meshes 2, mesh trees 2, billboard trees 4"))
        << run.output;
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

    // Sixteen fine patches on the west, four coarser ones on the east.
    EXPECT_NE(std::string::npos, FrameLine(run.output, 3).find("patches 20, passes 2,")) << run.output;
    EXPECT_EQ("", UnexpectedLogEntries(run.output)) << run.output;
}
