// game-art over the game's own sheets and over small bad sheets: frames
// inside a power-of-two atlas, apart by the padding, their pictures' flat
// colours where the pictures put them, in the full and the half-size atlas;
// unchanged sheets taken from the cache.
#include "tools/game-art/FramePicture.h"
#include "tools/game-art/LaunchImages.h"
#include "tools/game-art/SheetAtlas.h"
#include "tools/game-art/SheetCache.h"
#include "tools/game-art/SheetRecipe.h"
#include "tests/Classes/PNGFile.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// Drives the game-art functions in-process, in the order one depends on the next: a palette is
// read first, a sheet recipe is read against it, and the recipe's frames are then packed into an
// atlas or drawn singly. The functions under test return false and fill an error string, so the
// tests check both the result and the exact text. Some tests read the real content under kContent,
// which they only read; the others write small sources into a temporary folder. Helpers that
// return a value report failures with EXPECT and carry on, while the test bodies use ASSERT where
// later steps would index or read a missing result.
const std::string kContent = TestPath(ORREX_GAME_CONTENT_DIR);

// A failed read marks the running test as failed, yet the palette is still returned as it stands,
// because gtest's ASSERT macros cannot be used in a function that returns a value.
Palette GamePalette()
{
    Palette palette;
    std::string error;
    EXPECT_TRUE(ReadPalette(kContent + "/palette.json", "palette.json", &palette, &error)) << error;
    return palette;
}

// The file is opened by its full path, while sheet.source is the short path that error messages
// carry. Both must name the same recipe.
SheetRecipe GameSheet(const Palette& palette, const std::string& name)
{
    SheetRecipe sheet;
    sheet.name = name;
    sheet.source = "sprites/" + name + ".json";
    std::string error;
    EXPECT_TRUE(ReadSheetRecipe(kContent + "/sprites/" + name + ".json", sheet.source, palette, &sheet, &error))
        << error;
    return sheet;
}

bool IsPowerOfTwo(int value)
{
    // Subtracting 1 flips the lowest set bit and the zeros below it, so the AND is zero only when
    // one bit was set: 8 & 7 is 0, but 12 & 11 is 8. Zero would pass that mask, hence the test for
    // a positive value, which comes first and also keeps negatives from the subtraction.
    return value > 0 && (value & (value - 1)) == 0;
}

const uint8_t* Texel(const AtlasPicture& picture, int x, int y)
{
    // Rows are stored top to bottom without gaps, four bytes to a texel with alpha last. In a
    // picture 64 wide, (3, 2) starts at byte (2 * 64 + 3) * 4 = 524. There is no range check, so
    // the caller must keep x and y inside the picture; a negative one would wrap in the conversion
    // to size_t.
    return &picture.rgba[(size_t(y) * size_t(picture.width) + size_t(x)) * 4];
}

// The texel at a frame's centre, in the full or the half atlas.
const uint8_t* CentreTexel(const AtlasPicture& picture, const AtlasRect& rect)
{
    return Texel(picture, rect.x + rect.width / 2, rect.y + rect.height / 2);
}

// Gives the first match, or -1 when no frame has the name. The result also indexes the atlas's
// rects, which follow the order of the recipe's frames; check it before converting it to size_t.
int FrameIndex(const SheetRecipe& sheet, const std::string& frame)
{
    for (size_t i = 0; i < sheet.frames.size(); ++i)
        if (sheet.frames[i].name == frame)
            return int(i);
    return -1;
}

std::string ReadText(const std::string& path)
{
    // Binary mode keeps the bytes unaltered, which the comparison of cached PNG files relies on. A
    // file that cannot be opened reads as an empty string.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The small pictures below name these colours in hex: #f25f5c is logo (242, 95, 92) and #201c28 is
// ink (32, 28, 40). Changing a number here means changing the pictures too.
const char kSmallPalette[] = R"({"signature": {"logo": [242, 95, 92]}, "colours": {"ink": [32, 28, 40]}})";
} // namespace

TEST(GameArt, EverySheetPacksItsFramesApartInsideAPowerOfTwoAtlas)
{
    const Palette palette = GamePalette();
    for (const auto& entry : std::filesystem::directory_iterator(kContent + "/sprites"))
    {
        // The folders holding the sheets' pictures lie beside the recipes, and the iterator does
        // not descend into them. The extension test leaves just the recipes.
        if (entry.path().extension() != ".json")
            continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        const SheetRecipe sheet = GameSheet(palette, name);
        SheetAtlas atlas;
        std::string error;
        ASSERT_TRUE(BuildSheetAtlas(sheet, &atlas, &error)) << error;
        EXPECT_TRUE(IsPowerOfTwo(atlas.full.width) && IsPowerOfTwo(atlas.full.height));
        EXPECT_EQ(atlas.full.width / 2, atlas.half.width);
        EXPECT_EQ(atlas.full.height / 2, atlas.half.height);
        // This must stop the test on a mismatch, since the loop uses one index for the frames, the
        // full rects and the half rects.
        ASSERT_EQ(sheet.frames.size(), atlas.rects.size());
        for (size_t i = 0; i < atlas.rects.size(); ++i)
        {
            const AtlasRect& r = atlas.rects[i];
            EXPECT_EQ(sheet.frames[i].width, r.width);
            EXPECT_EQ(sheet.frames[i].height, r.height);
            // The padding is also owed to the atlas's own edges, not just between frames: these
            // two lines check the left and top, the next two the right and bottom.
            EXPECT_GE(r.x, kAtlasPadding);
            EXPECT_GE(r.y, kAtlasPadding);
            EXPECT_LE(r.x + r.width + kAtlasPadding, atlas.full.width);
            EXPECT_LE(r.y + r.height + kAtlasPadding, atlas.full.height);
            // Positions are halved rounding down and sizes rounding up, so an odd frame keeps its
            // last column or row: a width of 7 becomes 4, where plain halving would give 3.
            const AtlasRect& h = atlas.halfRects[i];
            EXPECT_EQ(r.x / 2, h.x);
            EXPECT_EQ(r.y / 2, h.y);
            EXPECT_EQ((r.width + 1) / 2, h.width);
            EXPECT_EQ((r.height + 1) / 2, h.height);
            // The texels just outside the frame are clear.
            EXPECT_EQ(0, Texel(atlas.full, r.x - 1, r.y + r.height / 2)[3]);
            // A rect's far edge is exclusive, so r.y + r.height is already the first row below the
            // frame. Index 3 is the alpha byte.
            EXPECT_EQ(0, Texel(atlas.full, r.x + r.width / 2, r.y + r.height)[3]);
            // Starting at i + 1 compares each pair once and never a frame with itself.
            for (size_t j = i + 1; j < atlas.rects.size(); ++j)
            {
                const AtlasRect& o = atlas.rects[j];
                // A gap on one axis is enough, so the four tests are joined by "or". A frame at x
                // 10 with width 20 ends at 30, and a right-hand neighbour must start at 30 plus
                // the padding or later, unless the two are that far apart vertically.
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
    // The third name is a key of the palette and need not equal the frame's name: the title's
    // panel is looked up as titlePanel.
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
        // at() throws on a key the palette lacks, which gtest reports as a failure of this test,
        // rather than adding an empty colour.
        const PaletteColour& expected = palette.colours.at(c.colour);
        // The same colour is expected in the half atlas, because averaging texels of one flat
        // colour leaves it unchanged. The pointers look into the atlas's own pixels, so they are
        // valid just as long as it is.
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

TEST(GameArt, APictureIsDrawnSmoothWithItsFlatColoursExact)
{
    TemporaryFolder folder;
    Palette palette;
    std::string error;
    ASSERT_TRUE(ReadPalette(folder.Write("palette.json", kSmallPalette), "palette.json", &palette, &error)) << error;
    // The disc takes its colour from a fill attribute and the square from a style rule, so both
    // ways of colouring are covered. The disc spans 1 to 11 on both axes; the square spans x 12 to
    // 20 and y 2 to 10.
    folder.Write("sprites/s/disc.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="12">
        <style>.ink { fill: #201c28 }</style>
        <circle cx="6" cy="6" r="5" fill="#f25f5c"/><rect class="ink" x="12" y="2" width="8" height="8"/></svg>)");
    SheetRecipe sheet;
    sheet.name = "s";
    sheet.source = "sprites/s.json";
    ASSERT_TRUE(ReadSheetRecipe(folder.Write("sprites/s.json", R"({"frames": [{"name": "disc", "pivot": [0, 1]}]})"),
                                sheet.source, palette, &sheet, &error))
        << error;
    ASSERT_EQ(1u, sheet.frames.size());
    // The recipe states no size: 20 by 12 comes from the picture's own width and height.
    EXPECT_EQ(20, sheet.frames[0].width);
    EXPECT_EQ(12, sheet.frames[0].height);
    EXPECT_EQ(0, sheet.frames[0].pivot[0]);
    FramePixels pixels;
    ASSERT_TRUE(DrawFrame(sheet.frames[0], &pixels, &error)) << error;
    const uint8_t* centre = pixels.At(6, 6);
    EXPECT_EQ((std::vector<int>{242, 95, 92, 255}), (std::vector<int>{centre[0], centre[1], centre[2], centre[3]}));
    const uint8_t* square = pixels.At(15, 5);
    EXPECT_EQ((std::vector<int>{32, 28, 40, 255}), (std::vector<int>{square[0], square[1], square[2], square[3]}));
    // The disc's rim is smoothed: partly covered, not cut to whole pixels.
    const uint8_t* rim = pixels.At(6, 1);
    // The circle's top touches y = 1 at x = 6 and has dropped to about 1.1 at x = 7, so pixel (6,
    // 1) is mostly but not wholly covered. Pixel (0, 0) lies entirely outside the radius of 5 and
    // stays clear.
    EXPECT_GT(rim[3], 0);
    EXPECT_LT(rim[3], 255);
    EXPECT_EQ(0, pixels.At(0, 0)[3]);
}

TEST(GameArt, ABadSheetIsOneLineNamingTheFile)
{
    TemporaryFolder folder;
    Palette palette;
    std::string error;
    ASSERT_TRUE(ReadPalette(folder.Write("palette.json", kSmallPalette), "palette.json", &palette, &error)) << error;

    struct Case
    {
        const char* recipe;
        const char* picture; // sprites/bad/a.svg; null: none
        const char* line;
    };
    const char* const good = R"({"frames": [{"name": "a"}]})";
    // A printf format: each case's text replaces %s as attributes of the rectangle. A percent sign
    // added elsewhere in it would have to be doubled.
    const char* const square = R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" %s/></svg>)";
    const Case cases[] = {
        {good, "fill=\"#123456\"", "sprites/bad/a.svg: fill \"#123456\" is not a colour of the palette"},
        {good, "style=\"stroke: red\"", "sprites/bad/a.svg: stroke \"red\" is not a colour of the palette"},
        {good, "fill=\"#201c28\" stroke=\"none\"", nullptr},
        {R"({"frames": [{"name": "a", "size": [8, 8]}]})", "fill=\"#201c28\"",
         "sprites/bad.json: frame \"a\": unknown key \"size\""},
        {R"({"frames": [{"name": "b"}]})", "fill=\"#201c28\"", "sprites/bad/b.svg: cannot be read"},
        {R"({"frames": [{"name": "a", "pivot": [2, 0]}]})", "fill=\"#201c28\"",
         "sprites/bad.json: frame \"a\": \"pivot\" must be [x, y], each from 0 to 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.picture);
        char text[512];
        std::snprintf(text, sizeof(text), square, c.picture);
        folder.Write("sprites/bad/a.svg", text);
        SheetRecipe sheet;
        // The string is shared by all cases, and the one that succeeds expects it to be empty.
        error.clear();
        const bool read = ReadSheetRecipe(folder.Write("sprites/bad.json", c.recipe), "sprites/bad.json", palette, &sheet, &error);
        EXPECT_EQ(c.line == nullptr, read);
        // The whole string is compared, so a trailing newline or a second message would fail the
        // case.
        EXPECT_EQ(c.line == nullptr ? "" : c.line, error);
    }

    // Pictures librsvg cannot read or whose size is not whole pixels.
    const Case pictures[] = {
        {good, "<svg", "sprites/bad/a.svg: not a picture librsvg reads"},
        {good, R"(<svg xmlns="http://www.w3.org/2000/svg" width="7.5" height="8"/>)",
         "sprites/bad/a.svg: the picture's width and height must be whole pixels, 1 to 2048"},
        {good, R"(<svg xmlns="http://www.w3.org/2000/svg" width="4096" height="8"/>)",
         "sprites/bad/a.svg: the picture's width and height must be whole pixels, 1 to 2048"},
    };
    for (const Case& c : pictures)
    {
        SCOPED_TRACE(c.picture);
        // Here the case's text is the entire picture file, not attributes put into the square.
        folder.Write("sprites/bad/a.svg", c.picture);
        SheetRecipe sheet;
        EXPECT_FALSE(ReadSheetRecipe(folder.Write("sprites/bad.json", c.recipe), "sprites/bad.json", palette, &sheet, &error));
        // rfind with position 0 can match only at the start, making this a prefix test: details
        // may follow the expected text, as long as they stay on the same line.
        EXPECT_EQ(0u, error.rfind(c.line, 0)) << error;
        EXPECT_EQ(std::string::npos, error.find('\n')) << error;
    }

    // A colour of the palette must keep its distance from every signature colour.
    const std::string near = folder.Write("near.json", R"({"signature": {"logo": [242, 95, 92]},
        "colours": {"salmon": [230, 100, 80]}})");
    // The salmon colour differs from logo by just 12, 5 and 12 in its channels, which is too close
    // to be accepted.
    Palette refused;
    EXPECT_FALSE(ReadPalette(near, "palette.json", &refused, &error));
    EXPECT_EQ(std::string::npos, error.find('\n'));
    // The message must carry the label passed as the second argument; the file on disk is
    // near.json.
    EXPECT_NE(std::string::npos, error.find("palette.json")) << error;
    EXPECT_NE(std::string::npos, error.find("salmon")) << error;
}

TEST(GameArt, AnUnchangedSheetComesFromTheCacheAndAChangedOneDoesNot)
{
    TemporaryFolder folder;
    Palette palette;
    std::string error;
    ASSERT_TRUE(ReadPalette(folder.Write("palette.json", kSmallPalette), "palette.json", &palette, &error)) << error;
    const std::string recipe = R"({"frames": [{"name": "a"}]})";
    const std::string recipePath = folder.Write("sprites/s.json", recipe);
    // Each call overwrites the same picture with the given fill and reads the recipe afresh, so
    // two calls with one fill give equal sources from separately written files.
    auto read = [&](const char* fill) {
        folder.Write("sprites/s/a.svg", std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill=")") +
                                            fill + "\"/></svg>");
        SheetRecipe sheet;
        sheet.name = "s";
        sheet.source = "sprites/s.json";
        EXPECT_TRUE(ReadSheetRecipe(recipePath, sheet.source, palette, &sheet, &error)) << error;
        return sheet;
    };
    const std::string cache = folder / "cache", out = folder / "out", again = folder / "again";
    std::filesystem::create_directories(out);
    std::filesystem::create_directories(again);

    const SheetRecipe first = read("#201c28");
    const std::string key = SheetCacheKey(first, recipe);
    // Nothing has been stored yet and the cache folder does not even exist, so this must be a
    // plain miss and not an error.
    EXPECT_FALSE(CopyCachedSheet(cache, first, key, out));
    SheetAtlas atlas;
    ASSERT_TRUE(BuildSheetAtlas(first, &atlas, &error)) << error;
    ASSERT_TRUE(WriteSheetAtlas(first, atlas, out, &error)) << error;
    // The atlas has to be written first, as the cache is filled from the files in out.
    StoreCachedSheet(cache, first, key, out);

    EXPECT_EQ(key, SheetCacheKey(read("#201c28"), recipe));
    // This folder was empty until now, so the files compared below can only have come from the
    // cache.
    ASSERT_TRUE(CopyCachedSheet(cache, first, key, again));
    for (const char* file : {"/s.png", "/s.half.png", "/s.frames.json"})
        EXPECT_EQ(ReadText(out + file), ReadText(again + file)) << file;

    const SheetRecipe changed = read("#f25f5c");
    EXPECT_NE(key, SheetCacheKey(changed, recipe));
    // The cache does hold an entry for a sheet of this name, but under the other key; the name
    // alone must not produce a hit.
    EXPECT_FALSE(CopyCachedSheet(cache, changed, SheetCacheKey(changed, recipe), again));
    // The recipe's text is part of the key as well, so changing it counts even when the sheet
    // passed in is the same.
    EXPECT_NE(key, SheetCacheKey(first, R"({"frames": [{"name": "a", "pivot": [0, 0]}]})"));
}

// The launch images: the intro's first look (the clear colour, the logo,
// the sun, the bar's track) drawn from the sheets' own pictures, the
// reference screen fitted whole and centred on each image's size.
TEST(GameArt, TheLaunchImagesAreTheIntroDrawnFromTheGamesPictures)
{
    const Palette palette = GamePalette();
    LaunchRecipe recipe;
    std::string error;
    ASSERT_TRUE(ReadLaunchRecipe(kContent, palette, &recipe, &error)) << error;
    TemporaryFolder out;
    ASSERT_TRUE(DrawLaunchImages(kContent, palette, recipe, out.Path(), &error)) << error;
    struct Case
    {
        const char* name;
        int width, height;
    };
    const Case cases[] = {{"Default", 320, 480},          {"Default@2x", 640, 960},
                          {"Default-568h@2x", 640, 1136}, {"Default-Portrait", 768, 1024},
                          {"Default-Portrait@2x", 1536, 2048}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PNGImage image;
        ASSERT_TRUE(ReadPNG((out / (std::string(c.name) + ".png")).c_str(), &image));
        ASSERT_EQ(c.width, image.width);
        ASSERT_EQ(c.height, image.height);
        // The smaller ratio lets the whole 320 by 480 reference fit, and the space left over is
        // split evenly. For 640 by 1136 the ratios are 2 and about 2.37, so the scale is 2, left
        // is 0 and top is (1136 - 960) / 2 = 88.
        const double scale = std::min(c.width / 320.0, c.height / 480.0);
        const double left = (c.width - 320 * scale) / 2, top = (c.height - 480 * scale) / 2;
        const size_t channels = image.colorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
        // Reference points (from the top left) and the colour there.
        const struct
        {
            const char* what;
            double x, y;
            int r, g, b;
        } pixels[] = {{"the clear colour", 160, 240, 16, 16, 24},
                      {"the logo", 100, 30, 242, 95, 92},
                      {"the sun", 290, 30, 232, 197, 71},
                      {"a corner", 2, 478, 16, 16, 24}};
        for (const auto& p : pixels)
        {
            SCOPED_TRACE(p.what);
            // Maps a reference point into this image: on 640 by 1136 the logo's (100, 30) lands at
            // x 200, y 88 + 60 = 148.
            const int x = int(left + p.x * scale), y = int(top + p.y * scale);
            const unsigned char* texel = &image.rows[size_t(y)][size_t(x) * channels];
            EXPECT_NEAR(p.r, texel[0], 2);
            EXPECT_NEAR(p.g, texel[1], 2);
            EXPECT_NEAR(p.b, texel[2], 2);
        }
    }

    // A bad recipe is one line naming launch.json.
    TemporaryFolder bad;
    // Each pair is a recipe and its full error text. An image's name becomes the name of its PNG
    // file, so one such as "../Default" would lead out of the output folder.
    const char* const recipes[][2] = {
        {R"({"reference": [320, 480], "background": "nocolour", "pieces": [], "images": [{"name": "Default", "size": [8, 8]}]})",
         "launch.json: \"background\" must name a colour of the palette"},
        {R"({"reference": [320, 480], "background": "ink", "pieces": [], "images": [{"name": "../Default", "size": [8, 8]}]})",
         "launch.json: an image's name must be a plain file name"},
        {R"({"reference": [320, 480], "background": "ink", "pieces": [], "images": [], "extra": 1})",
         "launch.json: unknown key \"extra\""},
    };
    for (const auto& c : recipes)
    {
        SCOPED_TRACE(c[0]);
        bad.Write("launch.json", c[0]);
        LaunchRecipe read;
        error.clear();
        EXPECT_FALSE(ReadLaunchRecipe(bad.Path(), palette, &read, &error));
        EXPECT_EQ(c[1], error);
    }
}
