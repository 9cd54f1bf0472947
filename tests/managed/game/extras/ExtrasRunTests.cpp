// The player over the ExtrasChecks bundle with a fixed frame time: at frame
// 80 the quad moves left at 200 units a second with its four ghosts behind
// it at falling alpha (linear fade), the frame-rate text and label show
// their first values and the status overlay its three lines.
#include "tests/Classes/PNGFile.h"
#include "tests/Classes/PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// The background and the quad's colour (content/game/palette.json).
const int kBackground[3] = {16, 16, 24};
const int kQuad[3] = {42, 157, 143};

const uint8_t* Pixel(const PNGImage& image, int x, int y)
{
    return &image.rows[size_t(y)][size_t(x) * 3];
}

// How much of the quad's colour lies over the background there, from the
// green channel (the one they differ most in).
float QuadAlpha(const PNGImage& image, int x, int y)
{
    return float(Pixel(image, x, y)[1] - kBackground[1]) / float(kQuad[1] - kBackground[1]);
}

// Pixels of the region that differ from the background.
int Drawn(const PNGImage& image, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const uint8_t* p = Pixel(image, x, y);
            if (p[0] != kBackground[0] || p[1] != kBackground[1] || p[2] != kBackground[2])
                ++count;
        }
    return count;
}

// Runs of rows of the region with something drawn, one a line of text.
int TextLines(const PNGImage& image, int x0, int y0, int x1, int y1)
{
    int lines = 0;
    bool inLine = false;
    for (int y = y0; y < y1; ++y)
    {
        const bool drawn = Drawn(image, x0, y, x1, y + 1) > 0;
        if (drawn && !inLine)
            ++lines;
        inLine = drawn;
    }
    return lines;
}
} // namespace

TEST(ExtrasRun, TheTrailFadesBehindTheQuadAndTheDisplaysAreShown)
{
    TemporaryFolder folder;
    const std::string shot = folder / "frame80.png";
    const PlayerRun run = RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH),
                                              std::string("--bundle '") + TestPath(ORREX_EXTRAS_CHECKS_BUNDLE) +
                                                  "' --seed 3 --frame-time 0.0333333 --frames 90 --screenshot 80:'" + shot + "'");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    PNGImage image;
    ASSERT_TRUE(ReadPNG(shot, &image));
    ASSERT_EQ(480, image.height) << "the default phone's screen";
    const float unit = float(image.height) / 480.0f;

    // The quad's row (world y -120) and its left edge, the first full-colour pixel.
    const int row = int(std::lround((240.0f + 120.0f) * unit));
    int left = -1;
    for (int x = 0; x < image.width && left < 0; ++x)
        if (QuadAlpha(image, x, row) > 0.95f)
            left = x;
    ASSERT_GE(left, 0) << "the quad on its row";
    const float centre = float(left) + 4.0f * unit;
    // The ghosts lie 12.5 units apart behind it (the newest overlaps it),
    // each a quarter fainter; gaps of background between the older ones.
    struct Expect
    {
        float offset, alpha;
        const char* what;
    };
    const Expect expected[] = {
        {0.0f, 1.0f, "the quad"},        {14.0f, 0.75f, "ghost 1"}, {19.0f, 0.0f, "the gap after ghost 1"},
        {25.0f, 0.5f, "ghost 2"},        {31.0f, 0.0f, "the gap after ghost 2"},
        {37.5f, 0.25f, "ghost 3"},       {45.0f, 0.0f, "nothing past the trail"},
    };
    for (const Expect& e : expected)
    {
        const int x = int(std::lround(centre + e.offset * unit));
        ASSERT_LT(x, image.width);
        EXPECT_NEAR(e.alpha, QuadAlpha(image, x, row), 0.06f) << e.what << " at x " << x;
    }

    // The frame-rate text at the bottom right and the label at world (-100, -200).
    EXPECT_GT(Drawn(image, image.width * 3 / 4, image.height * 9 / 10, image.width, image.height), 10)
        << "the frame-rate text";
    EXPECT_GT(Drawn(image, int(20 * unit), int(420 * unit), int(100 * unit), int(460 * unit)), 10)
        << "the frame-rate label";

    // The overlay's area from (5, 4.5) in GUI pixels, its extra line off:
    // the aspect, the state and the importer's lines.
    EXPECT_EQ(3, TextLines(image, int(5 * unit), 0, image.width, int(200 * unit))) << "the overlay's lines";
}
