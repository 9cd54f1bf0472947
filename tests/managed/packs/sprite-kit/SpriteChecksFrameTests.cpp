// The player over the SpriteChecks bundle: every signature colour of the
// palette at the centre its sprite is computed to have from the check, the
// sheets' frame tables and the reference camera (320 x 480, a unit a
// pixel), over 8 x 8 pixels; and the animated Ticker one frame of its loop
// further two frames of 0.05 s later (its clip runs at 10 frames a second);
// the Label's white text, at least 24 pixels from its top to its bottom.
#include "tests/Classes/PNGFile.h"
#include "tests/Classes/PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace
{
using nlohmann::json;

json ReadJson(const std::string& path)
{
    std::ifstream in(path);
    return json::parse(in, nullptr, false);
}

struct Rgb
{
    int r = -1, g = -1, b = -1;
};

Rgb Colour(const json& palette, const std::string& name)
{
    const json& entry = palette["signature"].contains(name) ? palette["signature"][name] : palette["colours"][name];
    return Rgb{entry[0].get<int>(), entry[1].get<int>(), entry[2].get<int>()};
}

Rgb PixelAt(const PNGImage& image, int x, int y)
{
    const uint8_t* p = &image.rows[size_t(y)][size_t(x) * 3];
    return Rgb{p[0], p[1], p[2]};
}

// Whether the 8 x 8 pixels about (x, y) all have the colour.
bool FlatAround(const PNGImage& image, int x, int y, const Rgb& colour)
{
    for (int dy = -4; dy < 4; ++dy)
        for (int dx = -4; dx < 4; ++dx)
        {
            const Rgb p = PixelAt(image, x + dx, y + dy);
            if (p.r != colour.r || p.g != colour.g || p.b != colour.b)
                return false;
        }
    return true;
}

struct Placed
{
    int x = 0, y = 0; // PNG pixels, y from the top
};

// The centre of the sprite's shown frame: its position moved by the pivot
// over its size (the level's or the frame's).
Placed CentreOf(const json& object)
{
    const json& sprite = object["components"][0]["sprite"];
    const json table = ReadJson(std::string(TestPath(ORREX_GAME_ART_DIR)) + "/" + sprite["sheet"].get<std::string>() + ".frames.json");
    std::string frameName = sprite.value("frame", "");
    if (frameName.empty())
        for (const json& clip : table["clips"])
            if (clip["name"] == sprite["defaultClip"])
                frameName = clip["frames"][0].get<std::string>();
    for (const json& frame : table["frames"])
    {
        if (frame["name"] != frameName)
            continue;
        const double w = sprite.contains("size") ? sprite["size"][0].get<double>() : frame["size"][0].get<double>();
        const double h = sprite.contains("size") ? sprite["size"][1].get<double>() : frame["size"][1].get<double>();
        const double cx = object["position"][0].get<double>() + (0.5 - frame["pivot"][0].get<double>()) * w;
        const double cy = object["position"][1].get<double>() + (0.5 - frame["pivot"][1].get<double>()) * h;
        return Placed{int(std::floor(160 + cx)), int(std::floor(240 - cy))};
    }
    ADD_FAILURE() << "no frame " << frameName;
    return Placed{};
}

const json* Named(const json& check, const std::string& name)
{
    for (const json& object : check["objects"])
        if (object["name"] == name)
            return &object;
    return nullptr;
}

// A one-colour frame's fill, from its picture's first "#rrggbb".
Rgb PictureFill(const std::string& path)
{
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find("fill=\"#");
    if (at == std::string::npos || at + 13 > text.size())
        return Rgb{-1, -1, -1};
    const int value = std::stoi(text.substr(at + 7, 6), nullptr, 16);
    return Rgb{(value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff};
}

// The Ticker's frame index in the shot, from the tick frames' fill colours.
int TickerFrame(const PNGImage& image, const Placed& at)
{
    for (int i = 0; i < 3; ++i)
    {
        const std::string picture =
            std::string(TestPath(ORREX_GAME_CONTENT_DIR)) + "/sprites/kit/tick" + std::to_string(i) + ".svg";
        if (FlatAround(image, at.x, at.y, PictureFill(picture)))
            return i;
    }
    return -1;
}
} // namespace

// The rows within 60 pixels of row y that hold a white pixel: the first and the last.
std::pair<int, int> WhiteRows(const PNGImage& image, int y)
{
    std::pair<int, int> rows(-1, -1);
    for (int row = y - 60; row <= y + 60; ++row)
        for (int x = 0; x < image.width; ++x)
        {
            const Rgb p = PixelAt(image, x, row);
            if (p.r == 255 && p.g == 255 && p.b == 255)
            {
                if (rows.first < 0)
                    rows.first = row;
                rows.second = row;
                break;
            }
        }
    return rows;
}

TEST(SpriteChecksFrame, FrameTwentyShowsEverySignatureColourTheTickerAdvancesAndTheLabelIsWhite)
{
    TemporaryFolder out;
    const std::string first = out / "s.png", later = out / "t.png";
    const PlayerRun run = RunPlayerSubprocess(
        TestPath(ORREX_PLAYER_PATH), "--bundle '" + std::string(TestPath(ORREX_SPRITE_CHECKS_BUNDLE)) +
                               "' --frames 30 --frame-time 0.05 --screenshot 20:'" + first + "' --screenshot 22:'" + later + "'");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ("", UnexpectedLogEntries(run.output)) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Sprite ")) << "a kit sprite logged:\n" << run.output;

    const json check = ReadJson(std::string(TestPath(ORREX_GAME_CONTENT_DIR)) + "/checks/SpriteChecks.json");
    const json palette = ReadJson(std::string(TestPath(ORREX_GAME_CONTENT_DIR)) + "/palette.json");
    ASSERT_FALSE(check.is_discarded());
    ASSERT_FALSE(palette.is_discarded());
    PNGImage image, next;
    ASSERT_TRUE(ReadPNG(first, &image)) << run.output;
    ASSERT_TRUE(ReadPNG(later, &next)) << run.output;
    ASSERT_EQ(320, image.width);
    ASSERT_EQ(480, image.height);

    for (const auto& signature : palette["signature"].items())
    {
        SCOPED_TRACE(signature.key());
        const json* object = Named(check, signature.key());
        ASSERT_NE(nullptr, object) << "the check has a sprite for every signature colour";
        const Placed at = CentreOf(*object);
        const Rgb expected = Colour(palette, signature.key());
        const Rgb seen = PixelAt(image, at.x, at.y);
        EXPECT_TRUE(FlatAround(image, at.x, at.y, expected))
            << "at (" << at.x << ", " << at.y << "): " << seen.r << " " << seen.g << " " << seen.b;
    }

    const json* ticker = Named(check, "Ticker");
    ASSERT_NE(nullptr, ticker);
    const Placed at = CentreOf(*ticker);
    const int shown = TickerFrame(image, at);
    ASSERT_NE(-1, shown) << "frame 20 shows a tick frame";
    EXPECT_EQ((shown + 1) % 3, TickerFrame(next, at)) << "frame 22 shows the next";

    const json* label = Named(check, "Label");
    ASSERT_NE(nullptr, label);
    const std::pair<int, int> rows = WhiteRows(image, int(240 - (*label)["position"][1].get<double>()));
    ASSERT_NE(-1, rows.first) << "white label pixels";
    EXPECT_GE(rows.second - rows.first + 1, 24) << "rows " << rows.first << " to " << rows.second;
}
