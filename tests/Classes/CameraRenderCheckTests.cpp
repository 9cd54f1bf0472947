// The player on the render check bundles, read back from the saved frame:
// five cameras of a loaded level clearing their viewports on the real device,
// one textured quad drawn by a forward and a vertex-lit camera, quads whose
// textures and colours a script sets, a scene a script lights, meshes a
// script builds and a script's image effect and drawing.
#include "PNGFile.h"
#include "PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct Expected
{
    const char* what;
    int x, y; // PNG pixels, y from the top
    int r, g, b;
};

// Frame 3 of the bundle, saved by the player and read back; output, when
// given, gets the player's console.
PNGImage ThirdFrameOf(const std::string& bundle, std::string* output = nullptr)
{
    TemporaryFolder out;
    const std::string path = out / "frame.png";
    const PlayerRun run = RunPlayerSubprocess(
        TestPath(ORREX_PLAYER_PATH), "--bundle '" + bundle + "' --frames 3 --frame-time 0.0166667 --screenshot 3:'" + path + "'");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ("", UnexpectedLogEntries(run.output)) << run.output;
    PNGImage image;
    EXPECT_TRUE(ReadPNG(path, &image)) << run.output;
    if (output != nullptr)
        *output = run.output;
    return image;
}

void ExpectPixels(const PNGImage& image, const Expected* pixels, size_t count, int tolerance)
{
    ASSERT_EQ(480, image.width);
    ASSERT_EQ(320, image.height);
    ASSERT_EQ(PNG_COLOR_TYPE_RGB, image.colorType);
    for (size_t i = 0; i < count; ++i)
    {
        const Expected& e = pixels[i];
        const uint8_t* p = &image.rows[e.y][e.x * 3];
        SCOPED_TRACE(e.what);
        EXPECT_NEAR(e.r, p[0], tolerance);
        EXPECT_NEAR(e.g, p[1], tolerance);
        EXPECT_NEAR(e.b, p[2], tolerance);
    }
}
// The console lines that start with prefix are exactly these, each once.
void ExpectLinesOnce(const std::string& output, const std::string& prefix, std::initializer_list<const char*> expected)
{
    std::vector<std::string> found;
    std::istringstream lines(output);
    std::string text;
    while (std::getline(lines, text))
        if (text.compare(0, prefix.size(), prefix) == 0)
            found.push_back(text);
    EXPECT_EQ(expected.size(), found.size()) << output;
    for (const char* line : expected)
        EXPECT_EQ(1, std::count(found.begin(), found.end(), line)) << line << "\n" << output;
}
} // namespace

TEST(CameraRenderCheck, EachCameraClearsItsPartOfTheFrameInDepthOrder)
{
    // D (full screen, white) is disabled and E (on top) clears nothing.
    const Expected kPixels[] = {
        {"A, left half", 60, 160, 204, 51, 51},   {"A, top left", 200, 20, 204, 51, 51},
        {"B, right half", 420, 160, 51, 204, 51}, {"B, bottom right", 280, 300, 51, 204, 51},
        {"C, centre, over both", 240, 160, 51, 51, 204},
    };
    ExpectPixels(ThirdFrameOf(TestPath(ORREX_CAMERAS_BUNDLE_DIR)), kPixels, std::size(kPixels), 3);
}

// A 2 x 2 texture, left texels red and right green, on a 128-unit quad under
// two orthographic cameras of size 160: the left half renders forward (the
// texture as it is), the right half vertex-lit (its second subshader, at half
// brightness). Each half is 240 pixels wide, so the quad spans 56..184 and
// 296..424.
TEST(CameraRenderCheck, ATexturedQuadIsDrawnByTheForwardAndTheVertexLitLoop)
{
    const Expected kPixels[] = {
        {"forward, left texel", 88, 160, 255, 0, 0},
        {"forward, right texel", 152, 160, 0, 255, 0},
        {"forward, clear", 20, 20, 26, 26, 26},
        {"vertex-lit, left texel", 328, 160, 128, 0, 0},
        {"vertex-lit, right texel", 392, 160, 0, 128, 0},
        {"vertex-lit, clear", 460, 300, 26, 26, 26},
    };
    ExpectPixels(ThirdFrameOf(TestPath(ORREX_SPRITES_BUNDLE_DIR)), kPixels, std::size(kPixels), 12);
}

// A LOD group of size 1 with levels at 0.6 (a red 0.5-unit quad) and 0.3 (a
// green one at the same place): the left camera, orthographic size 0.5,
// selects level 0, the right one, size 1, level 1.
TEST(CameraRenderCheck, EachCameraDrawsTheLevelOfDetailItSelects)
{
    const Expected kPixels[] = {
        {"level 0, red", 120, 160, 255, 0, 0},
        {"level 1, green", 360, 160, 0, 255, 0},
        {"clear, top left", 10, 10, 0, 0, 0},
        {"clear, bottom right", 470, 310, 0, 0, 0},
    };
    ExpectPixels(ThirdFrameOf(TestPath(ORREX_LOD_BUNDLE_DIR)), kPixels, std::size(kPixels), 12);
}

// Quads of 128 units at (-160, 40), (0, 40) and (160, 40) under an
// orthographic camera of size 160: a texture painted orange by the script, an
// off-screen camera's render texture cleared blue, and a white material
// tinted green by a property block the script let go of.
TEST(CameraRenderCheck, ScriptsPaintTexturesRenderIntoTexturesAndTintThroughPropertyBlocks)
{
    std::string output;
    const PNGImage image = ThirdFrameOf(TestPath(ORREX_SCRIPT_TEXTURES_BUNDLE_DIR), &output);
    const Expected kPixels[] = {
        {"painted texture", 80, 120, 255, 128, 0},
        {"render texture", 240, 120, 0, 64, 255},
        {"property block", 400, 120, 0, 255, 0},
        {"clear", 240, 260, 26, 26, 26},
    };
    ExpectPixels(image, kPixels, std::size(kPixels), 4);
    ExpectLinesOnce(output, "TextureCheck: ", {"TextureCheck: read back 0 255 0", "TextureCheck: PNG round trip 16 of 16 pixels",
                                               "TextureCheck: shared colour 1 1 1"});
}

// Quads of 100 units at (-120, 40) on layer 8 and (120, 40) on layer 9 under
// an orthographic camera of size 160, lit per vertex: the script's red
// directional light lights layer 8 only and the ambient is black. The "Sky"
// camera in the top right quarter draws the script's magenta skybox, and the
// script's green line runs across at y = -120.
TEST(CameraRenderCheck, ScriptsLightTheSceneAndSetTheSkyLineAndQualityLevel)
{
    std::string output;
    const PNGImage image = ThirdFrameOf(TestPath(ORREX_SCRIPT_LIGHTING_BUNDLE_DIR), &output);
    ASSERT_EQ(480, image.width);
    ASSERT_EQ(320, image.height);
    const uint8_t* lit = &image.rows[120][120 * 3];
    EXPECT_GE(lit[0], 100) << "the lit quad is red";
    EXPECT_LE(lit[1], 12);
    EXPECT_LE(lit[2], 12);
    const uint8_t* unlit = &image.rows[120][360 * 3];
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_LE(unlit[channel], 12) << "outside the light's mask, with the ambient black: channel " << channel;
    const Expected kPixels[] = {
        {"skybox", 420, 40, 255, 0, 255},
        {"line", 240, 280, 0, 255, 0},
        {"clear", 240, 300, 26, 26, 26},
    };
    ExpectPixels(image, kPixels, std::size(kPixels), 4);
    ExpectLinesOnce(output, "LightCheck: ", {"LightCheck: intensity 8 range 0 spot 179",
                                             "LightCheck: directional lights on layer 8: 1, on layer 9: 0",
                                             "LightCheck: quality 2 of Low,Medium,High, saved 2"});
}

// Under an orthographic camera of size 160: a magenta square built from
// arrays, two yellow squares combined into one mesh, a cyan square skinned
// to a bone moved to (150, 90) (the origin it left stays clear), a blue cube
// primitive of scale 80 at (0, -80) and two white quads batched under
// "BatchRoot". The bundle is given relative to the working folder, as on the
// command line, and still finds its built-in resources.
TEST(CameraRenderCheck, ScriptsBuildCombineSkinAndBatchMeshes)
{
    TemporaryFolder out;
    const std::string path = out / "frame.png";
    const PlayerRun run = RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH),
                                              "--bundle ScriptMeshes --frames 3 --frame-time 0.0166667 --screenshot 3:'" +
                                                  path + "'",
                                              std::string("cd '") + TestPath(ORREX_RENDER_CHECKS_DIR) + "' &&");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ("", UnexpectedLogEntries(run.output)) << run.output;
    PNGImage image;
    ASSERT_TRUE(ReadPNG(path, &image)) << run.output;
    const Expected kPixels[] = {
        {"built square", 70, 70, 255, 0, 255},     {"combined, left", 210, 70, 255, 255, 0},
        {"combined, right", 270, 70, 255, 255, 0}, {"between the combined", 240, 70, 26, 26, 26},
        {"where the skin was", 240, 160, 26, 26, 26}, {"skinned square", 390, 70, 0, 255, 255},
        {"cube", 240, 240, 0, 0, 255},             {"batched, left", 80, 280, 255, 255, 255},
        {"batched, right", 400, 280, 255, 255, 255},
    };
    ExpectPixels(image, kPixels, std::size(kPixels), 4);
    ExpectLinesOnce(run.output, "MeshCheck: ",
                    {"MeshCheck: built 4 vertices, 6 indices, bounds (-170.0, 90.0, 0.0)", "MeshCheck: cube mesh True",
                     "MeshCheck: static batch shares one mesh of 8 vertices: True"});
}

// Two orthographic cameras of size 160 over a white 80 x 80 quad at the
// origin: "Effect" (the left half) tints its frame red through a script's
// OnRenderImage; for "Plain" (the right half) a script queues a cyan 40 x 40
// quad at (0, 100) and draws a yellow immediate-mode quad over the
// viewport's (0.8, 0.05)-(0.95, 0.2).
TEST(CameraRenderCheck, ScriptsTintThroughImageEffectsAndDrawMeshesAndImmediateQuads)
{
    std::string output;
    const PNGImage image = ThirdFrameOf(TestPath(ORREX_SCRIPT_DRAWING_BUNDLE_DIR), &output);
    const Expected kPixels[] = {
        {"tinted quad", 120, 160, 255, 0, 0},   {"tinted clear", 120, 60, 26, 0, 0},
        {"plain quad", 360, 160, 255, 255, 255}, {"queued mesh", 360, 60, 0, 255, 255},
        {"immediate quad", 450, 280, 255, 255, 0}, {"plain clear", 300, 200, 26, 26, 26},
    };
    ExpectPixels(image, kPixels, std::size(kPixels), 4);
    ExpectLinesOnce(output, "DrawCheck: ", {"DrawCheck: planes 6, quad seen True, box behind seen False"});
}
