// The player on the camera render check: five cameras of a loaded level
// clear their viewports on the real device, read back from the saved frame.
#include "PNGFile.h"
#include "tests/Runtime/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace
{
struct Expected
{
    const char* what;
    int x, y; // PNG pixels, y from the top
    int r, g, b;
};
} // namespace

TEST(CameraRenderCheck, EachCameraClearsItsPartOfTheFrameInDepthOrder)
{
    TemporaryFolder out;
    const std::string path = out / "cameras.png";
    const std::string command = std::string("'") + ORREX_PLAYER_PATH + "' --bundle '" + ORREX_CAMERAS_BUNDLE_DIR +
                                "' --frames 3 --frame-time 0.0166667 --screenshot 3:'" + path + "' 2>&1 </dev/null";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    char buffer[4096];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, read);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

    PNGImage image;
    ASSERT_TRUE(ReadPNG(path, &image)) << output;
    ASSERT_EQ(480, image.width);
    ASSERT_EQ(320, image.height);
    ASSERT_EQ(PNG_COLOR_TYPE_RGB, image.colorType);
    // D (full screen, white) is disabled and E (on top) clears nothing.
    const Expected kPixels[] = {
        {"A, left half", 60, 160, 204, 51, 51},   {"A, top left", 200, 20, 204, 51, 51},
        {"B, right half", 420, 160, 51, 204, 51}, {"B, bottom right", 280, 300, 51, 204, 51},
        {"C, centre, over both", 240, 160, 51, 51, 204},
    };
    for (const Expected& e : kPixels)
    {
        const uint8_t* p = &image.rows[e.y][e.x * 3];
        SCOPED_TRACE(e.what);
        EXPECT_NEAR(e.r, p[0], 3);
        EXPECT_NEAR(e.g, p[1], 3);
        EXPECT_NEAR(e.b, p[2], 3);
    }
}
