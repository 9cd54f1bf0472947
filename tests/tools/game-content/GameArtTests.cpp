// game-art over the game's own sheets and over small bad recipes: frames
// inside a power-of-two atlas, apart by the padding, their flat colours
// where the recipes put them, in the full and the half-size atlas.
#include "tools/game-art/SheetAtlas.h"
#include "tools/game-art/SheetRecipe.h"
#include "tests/Runtime/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace
{
const std::string kContent = TestPath(ORREX_GAME_CONTENT_DIR);

Palette GamePalette()
{
    Palette palette;
    std::string error;
    EXPECT_TRUE(ReadPalette(kContent + "/palette.json", "palette.json", &palette, &error)) << error;
    return palette;
}

SheetRecipe GameSheet(const Palette& palette, const std::string& name)
{
    SheetRecipe sheet;
    std::string error;
    EXPECT_TRUE(ReadSheetRecipe(kContent + "/sprites/" + name + ".json", "sprites/" + name + ".json", palette, &sheet,
                                &error))
        << error;
    return sheet;
}

bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

const uint8_t* Texel(const AtlasPicture& picture, int x, int y)
{
    return &picture.rgba[(size_t(y) * size_t(picture.width) + size_t(x)) * 4];
}

// The texel at a frame's centre, in the full or the half atlas.
const uint8_t* CentreTexel(const AtlasPicture& picture, const AtlasRect& rect)
{
    return Texel(picture, rect.x + rect.width / 2, rect.y + rect.height / 2);
}

int FrameIndex(const SheetRecipe& sheet, const std::string& frame)
{
    for (size_t i = 0; i < sheet.frames.size(); ++i)
        if (sheet.frames[i].name == frame)
            return int(i);
    return -1;
}
} // namespace

TEST(GameArt, EverySheetPacksItsFramesApartInsideAPowerOfTwoAtlas)
{
    const Palette palette = GamePalette();
    for (const auto& entry : std::filesystem::directory_iterator(kContent + "/sprites"))
    {
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        const SheetRecipe sheet = GameSheet(palette, name);
        SheetAtlas atlas;
        std::string error;
        ASSERT_TRUE(BuildSheetAtlas(sheet, &atlas, &error)) << error;
        EXPECT_TRUE(IsPowerOfTwo(atlas.full.width) && IsPowerOfTwo(atlas.full.height));
        EXPECT_EQ(atlas.full.width / 2, atlas.half.width);
        EXPECT_EQ(atlas.full.height / 2, atlas.half.height);
        ASSERT_EQ(sheet.frames.size(), atlas.rects.size());
        for (size_t i = 0; i < atlas.rects.size(); ++i)
        {
            const AtlasRect& r = atlas.rects[i];
            EXPECT_EQ(sheet.frames[i].width, r.width);
            EXPECT_EQ(sheet.frames[i].height, r.height);
            EXPECT_GE(r.x, kAtlasPadding);
            EXPECT_GE(r.y, kAtlasPadding);
            EXPECT_LE(r.x + r.width + kAtlasPadding, atlas.full.width);
            EXPECT_LE(r.y + r.height + kAtlasPadding, atlas.full.height);
            const AtlasRect& h = atlas.halfRects[i];
            EXPECT_EQ(r.x / 2, h.x);
            EXPECT_EQ(r.y / 2, h.y);
            EXPECT_EQ((r.width + 1) / 2, h.width);
            EXPECT_EQ((r.height + 1) / 2, h.height);
            // The texels just outside the frame are clear.
            EXPECT_EQ(0, Texel(atlas.full, r.x - 1, r.y + r.height / 2)[3]);
            EXPECT_EQ(0, Texel(atlas.full, r.x + r.width / 2, r.y + r.height)[3]);
            for (size_t j = i + 1; j < atlas.rects.size(); ++j)
            {
                const AtlasRect& o = atlas.rects[j];
                const bool apart = r.x + r.width + kAtlasPadding <= o.x || o.x + o.width + kAtlasPadding <= r.x ||
                                   r.y + r.height + kAtlasPadding <= o.y || o.y + o.height + kAtlasPadding <= r.y;
                EXPECT_TRUE(apart) << sheet.frames[i].name << " and " << sheet.frames[j].name;
            }
        }
    }
}

TEST(GameArt, SignatureSpritesAreTheirPaletteColourAtTheirCentre)
{
    struct Case
    {
        const char* sheet;
        const char* frame;
        const char* colour;
    };
    const Case cases[] = {
        {"intro", "intro", "intro"},    {"intro", "bar", "bar"},       {"title", "logo", "logo"},
        {"title", "panel", "titlePanel"}, {"play", "backdrop", "backdrop"}, {"critters", "critter0", "critter"},
    };
    const Palette palette = GamePalette();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.sheet) + "/" + c.frame);
        const SheetRecipe sheet = GameSheet(palette, c.sheet);
        SheetAtlas atlas;
        std::string error;
        ASSERT_TRUE(BuildSheetAtlas(sheet, &atlas, &error)) << error;
        const int index = FrameIndex(sheet, c.frame);
        ASSERT_GE(index, 0);
        const PaletteColour& expected = palette.colours.at(c.colour);
        for (const uint8_t* texel : {CentreTexel(atlas.full, atlas.rects[size_t(index)]),
                                     CentreTexel(atlas.half, atlas.halfRects[size_t(index)])})
        {
            EXPECT_EQ(expected.rgba[0], texel[0]);
            EXPECT_EQ(expected.rgba[1], texel[1]);
            EXPECT_EQ(expected.rgba[2], texel[2]);
            EXPECT_EQ(255, texel[3]);
        }
    }
}

TEST(GameArt, ABadRecipeIsOneLineNamingTheFileAndTheFrame)
{
    TemporaryFolder folder;
    const std::string palettePath = folder.Write("palette.json", R"({"signature": {"logo": [242, 95, 92]},
        "colours": {"ink": [32, 28, 40]}})");
    Palette palette;
    std::string error;
    ASSERT_TRUE(ReadPalette(palettePath, "palette.json", &palette, &error)) << error;

    struct Case
    {
        const char* recipe;
        const char* line;
    };
    const char* const frame = R"({"frames": [{"name": "a", "size": [8, 8], "draw": [%s]}]})";
    const Case cases[] = {
        {R"({"shape": "rect", "at": [0, 0, 8, 8], "fill": "nope"})",
         "sprites/bad.json: frame \"a\": shape 0 (rect): \"nope\" is not a colour of the palette"},
        {R"({"shape": "rect", "at": [0, 0, 8, 8], "fill": "ink", "radius": 2})",
         "sprites/bad.json: frame \"a\": shape 0 (rect): unknown key \"radius\""},
        {R"({"shape": "blob", "at": [0, 0, 8, 8], "fill": "ink"})", "sprites/bad.json: frame \"a\": shape 0: unknown shape \"blob\""},
        {R"({"shape": "roundRect", "at": [0, 0, 8, 8], "fill": "ink", "radius": 5})",
         "sprites/bad.json: frame \"a\": shape 0 (roundRect): \"radius\" must be from 0 to half the shorter side"},
        {R"({"shape": "ring", "at": [0, 0, 8, 8]})", "sprites/bad.json: frame \"a\": shape 0 (ring): needs a \"fill\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.recipe);
        char text[512];
        std::snprintf(text, sizeof(text), frame, c.recipe);
        SheetRecipe sheet;
        EXPECT_FALSE(ReadSheetRecipe(folder.Write("sprites/bad.json", text), "sprites/bad.json", palette, &sheet, &error));
        EXPECT_EQ(c.line, error);
    }

    // A colour of the palette must keep its distance from every signature colour.
    const std::string near = folder.Write("near.json", R"({"signature": {"logo": [242, 95, 92]},
        "colours": {"salmon": [230, 100, 80]}})");
    Palette refused;
    EXPECT_FALSE(ReadPalette(near, "palette.json", &refused, &error));
    EXPECT_EQ(std::string::npos, error.find('\n'));
    EXPECT_NE(std::string::npos, error.find("palette.json")) << error;
    EXPECT_NE(std::string::npos, error.find("salmon")) << error;
}
