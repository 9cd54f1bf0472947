// The data tool's "ttf" key: DejaVu Sans (Debian's fonts-dejavu-core)
// rendered into a rectangle font and its Alpha8 atlas, dynamic fonts that
// keep the file, and the descriptions it refuses.

#include "tools/data-builder/DataBuilder.h"
#include "tools/data-builder/SerializedFileDump.h"

#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Image/TextureFormat.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace
{
class FontDataToolTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The device is a member of the fixture, so it lives through the test body and TearDown,
        // which unsets it before the member is destroyed.
        SetGfxDevice(&m_Device);
        std::filesystem::create_directory(m_Folder.Path() + "/Fonts");
        // The "ttf" key takes a relative path, so the font is copied to a Fonts folder beside the
        // fonts.json that Build writes.
        std::filesystem::copy_file(TestPath(ORREX_DEJAVU_SANS), m_Folder.Path() + "/Fonts/DejaVuSans.ttf");
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before a test reads it.
        std::ofstream(m_Folder.Path() + "/Fonts/garbage.ttf") << "this is no font";
    }
    void TearDown() override { SetGfxDevice(nullptr); }

    // A Font (local ID 1, its keys and fields given) and its atlas texture (2).
    bool Build(const std::string& fontKeys, const std::string& fontFields, std::string* error,
               const std::string& textureFields = "{\"m_Name\": \"Atlas\"}")
    {
        // The pieces are pasted in as raw JSON. fontKeys holds one or more "key": value pairs
        // without braces or a trailing comma, while fontFields and textureFields are complete
        // objects.
        const std::string description = "{\"files\": [{\"name\": \"fonts\", \"objects\": [{\"class\": \"Font\", "
                                         "\"localID\": 1, " +
                                         fontKeys + ", \"fields\": " + fontFields +
                                         "}, {\"class\": \"Texture2D\", \"localID\": 2, \"fields\": " +
                                         textureFields + "}]}]}";
        // Writing through a temporary stream closes the file before BuildDataFiles opens it on the
        // next line; a named stream could still hold unwritten text.
        std::ofstream(m_Folder.Path() + "/fonts.json") << description;
        return BuildDataFiles(m_Folder.Path() + "/fonts.json", m_Folder.Path() + "/out", error);
    }
    // Reads back what a successful Build wrote and returns the object array by value, since the
    // dump itself is local. Callers take index 0 as the font and index 1 as the atlas.
    DataJSON Dump()
    {
        DataJSON dump;
        std::string error;
        // EXPECT_TRUE rather than ASSERT_TRUE, because a GoogleTest assertion that returns early
        // can only stand in a function returning void.
        EXPECT_TRUE(DumpSerializedFile(m_Folder.Path() + "/out/fonts", true, &dump, &error)) << error;
        return dump["objects"];
    }

    TemporaryFolder m_Folder;
    RecordingGfxDevice m_Device;
};

// The texture reference must name local ID 2, the ID that Build gives the atlas object.
const char* const kFontFields = "{\"m_Name\": \"DejaVuSans16\", \"m_FontSize\": 16, \"m_Texture\": {\"localID\": 2}}";
} // namespace

TEST_F(FontDataToolTest, ATrueTypeFileBecomesARectangleFontWithAnInkedAtlas)
{
    std::string error;
    ASSERT_TRUE(Build("\"ttf\": \"Fonts/DejaVuSans.ttf\"", kFontFields, &error)) << error;
    // Kept as a value for the whole test: font, rects and atlas below are references into it.
    const DataJSON objects = Dump();
    const DataJSON& font = objects[0]["fields"];
    EXPECT_EQ(false, font["m_GridFont"]);
    EXPECT_EQ(16, font["m_FontSize"]);
    EXPECT_EQ(DataJSON::parse("[\"DejaVu Sans\"]"), font["m_FontNames"]);
    EXPECT_EQ(19, font["m_LineSpacing"]);
    EXPECT_LT(0, font["m_Ascent"].get<float>());
    const DataJSON& rects = font["m_CharacterRects"];
    // One record per character of the set, codes 32..126, none for the codes below.
    ASSERT_EQ(95u, rects.size());
    for (size_t code = 32; code <= 126; ++code)
    {
        SCOPED_TRACE(code);
        // The records run in code order without gaps, so the index is the code minus 32: 'A', code
        // 65, is record 33.
        const DataJSON& rect = rects[code - 32];
        EXPECT_EQ(code, rect["index"].get<size_t>());
        const float width = rect["width"].get<float>();
        // The advance has to be a whole number, which holds when rounding it down changes nothing.
        EXPECT_EQ(std::floor(width), width);
        EXPECT_LT(0.0f, width);
        // A space has an advance but draws nothing, so its drawn rectangle is left out of the
        // check.
        if (code != ' ')
        {
            EXPECT_LT(0.0f, rect["vert"]["width"].get<float>());
        }
    }
    // The face's pairs among these characters, by signed low bytes.
    ASSERT_FALSE(font["m_KerningValues"].empty());

    const DataJSON& atlas = objects[1]["fields"];
    EXPECT_EQ(kTexFormatAlpha8, atlas["m_TextureFormat"]);
    const int width = atlas["m_Width"], height = atlas["m_Height"];
    // A power of two shares no bit with the number below it: 256 & 255 is 0, while 192 & 191 is
    // 128. Zero would pass as well, but an empty atlas fails the ink count below.
    EXPECT_EQ(0, width & (width - 1));
    EXPECT_EQ(0, height & (height - 1));
    size_t ink = 0;
    // The comparison adds 1 for each texel that is not zero, so an atlas of the right size left
    // blank would fail.
    for (const DataJSON& texel : atlas["image data"])
        ink += texel.get<int>() != 0;
    EXPECT_LT(1000u, ink);
}

TEST_F(FontDataToolTest, ADynamicFontKeepsTheFileAndItsFamilyName)
{
    std::string error;
    // With m_ConvertCase at -2 the font needs neither m_FontSize nor m_Texture, both of which are
    // demanded of a rendered font in the failure cases below.
    ASSERT_TRUE(Build("\"ttf\": \"Fonts/DejaVuSans.ttf\"", "{\"m_ConvertCase\": -2}", &error)) << error;
    // Copied rather than bound to a reference, because the array that Dump returns is destroyed at
    // the end of this statement.
    const DataJSON font = Dump()[0]["fields"];
    EXPECT_EQ(DataJSON::parse("[\"DejaVu Sans\"]"), font["m_FontNames"]);
    // The dump holds one element per byte, so equal counts mean that the font file was stored at
    // its full length.
    EXPECT_EQ(std::filesystem::file_size(TestPath(ORREX_DEJAVU_SANS)), font["m_FontData"].size());
    EXPECT_TRUE(font["m_CharacterRects"].empty());
}

TEST_F(FontDataToolTest, BrokenDescriptionsFailNamingTheFont)
{
    struct Case
    {
        const char* name;
        std::string keys;
        std::string fields;
        std::string textureFields;
        const char* reason;
    };
    // Apart from the first two, the cases point at a real font or at a path whose form is the
    // fault. "Fonts/../Fonts/DejaVuSans.ttf" leads to the copied file, so it is refused for its
    // ".." and not for being missing. The "characters" case gives the number 5 where text is
    // expected.
    const Case cases[] = {
        {"garbage", "\"ttf\": \"Fonts/garbage.ttf\"", kFontFields, "{}", "FreeType cannot open the face"},
        {"missing file", "\"ttf\": \"Fonts/none.ttf\"", kFontFields, "{}", "cannot read the TrueType file"},
        {"absolute path", "\"ttf\": \"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\"", kFontFields, "{}",
         "relative"},
        {"parent folder", "\"ttf\": \"Fonts/../Fonts/DejaVuSans.ttf\"", kFontFields, "{}", "\"..\""},
        {"no size", "\"ttf\": \"Fonts/DejaVuSans.ttf\"", "{\"m_Texture\": {\"localID\": 2}}", "{}", "m_FontSize"},
        {"no texture", "\"ttf\": \"Fonts/DejaVuSans.ttf\"", "{\"m_FontSize\": 16}", "{}", "m_Texture"},
        {"texture size given", "\"ttf\": \"Fonts/DejaVuSans.ttf\"", kFontFields, "{\"m_Width\": 4}", "m_Width"},
        {"characters not UTF-8", "\"ttf\": \"Fonts/DejaVuSans.ttf\", \"characters\": 5", kFontFields, "{}",
         "characters"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears the output of the previous case, so the check at the end of the loop speaks for
        // this build alone. Removing a folder that does not exist is no error.
        std::filesystem::remove_all(m_Folder.Path() + "/out");
        std::string error;
        EXPECT_FALSE(Build(c.keys, c.fields, &error, c.textureFields));
        EXPECT_NE(std::string::npos, error.find("object 1 (Font)")) << error;
        EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
        // A refused description must not leave a file behind that could be taken for a finished
        // one.
        EXPECT_FALSE(std::filesystem::exists(m_Folder.Path() + "/out/fonts"));
    }
}

TEST_F(FontDataToolTest, CharactersChooseTheGlyphs)
{
    std::string error;
    ASSERT_TRUE(Build("\"ttf\": \"Fonts/DejaVuSans.ttf\", \"characters\": \"AV\\u00e9\"", kFontFields, &error))
        << error;
    // A record for each chosen character, in code order, and none between.
    const DataJSON rects = Dump()[0]["fields"]["m_CharacterRects"];
    // ASSERT, because the loop indexes three records and must not run past a shorter list.
    ASSERT_EQ(3u, rects.size());
    const unsigned codes[] = {'A', 'V', 0xE9};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(codes[i], rects[i]["index"].get<unsigned>());
        EXPECT_LT(0.0f, rects[i]["width"].get<float>());
    }
}
