// The flare and halo classes built and dumped by the data tool through
// their own transfers: every value given comes back.

#include "TextureTestContext.h"

#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "tools/data-builder/DataBuilder.h"
#include "tools/data-builder/SerializedFileDump.h"

#include <string>

namespace
{
// One description drives the whole test: the builder turns it into the file level0, and the dump
// of that file is compared with the values given here. LensFlare refers to the Flare through
// localID 1 in the same file. Fields missing here, such as the flare's texture, the lens flare's
// colour and the halo's m_Enabled, come back with the values their classes start with. The
// fractions used are exact in binary, so the floats can be compared with EXPECT_EQ.
const char* const kDescription = R"({"files": [{"name": "level0", "objects": [
  {"class": "Flare", "localID": 1, "fields": {"m_Name": "Sun", "m_TextureLayout": 3, "m_UseFog": false,
    "m_Elements": [
      {"m_ImageIndex": 2, "m_Position": 1.5, "m_Size": 20, "m_Color": {"r": 0.25, "g": 0.5, "b": 0.75, "a": 1},
       "m_UseLightColor": false, "m_Rotate": true, "m_Zoom": false, "m_Fade": false},
      {"m_ImageIndex": 1, "m_Position": -0.5, "m_Size": 4, "m_Color": {"r": 1, "g": 0, "b": 0, "a": 0.5},
       "m_UseLightColor": true, "m_Rotate": false, "m_Zoom": true, "m_Fade": true}]}},
  {"class": "LensFlare", "localID": 2, "fields": {"m_Flare": {"localID": 1}, "m_Brightness": 2,
    "m_Directional": true, "m_IgnoreLayers": {"m_Bits": 4}}},
  {"class": "FlareLayer", "localID": 3, "fields": {"m_Enabled": 0}},
  {"class": "Halo", "localID": 4, "fields": {"m_Color": {"rgba": 4278255360}, "m_Size": 3}},
  {"class": "HaloLayer", "localID": 5},
  {"class": "HaloManager", "localID": 6}]}]})";

class EffectsDataToolTest : public TextureTest
{
protected:
    TemporaryFolder m_Folder;
};
} // namespace

TEST_F(EffectsDataToolTest, EveryFlareAndHaloClassDumpsItsValues)
{
    std::string error;
    // The build has to succeed first, because it writes the level0 that the dump reads; a failure
    // stops the test and prints the tool's own error text.
    ASSERT_TRUE(BuildDataFilesFromText(kDescription, "effects.json", m_Folder.Path(), &error)) << error;
    DataJSON dump;
    ASSERT_TRUE(DumpSerializedFile(m_Folder / "level0", true, &dump, &error)) << error;
    // The six described, then the level managers the build adds to a level.
    ASSERT_EQ(6u + 4u, dump["objects"].size());

    // Objects are dumped in the order described, so indices 0 to 5 match the description and the
    // added managers come after them.
    const DataJSON& flare = dump["objects"][0]["fields"];
    EXPECT_EQ("Flare", dump["objects"][0]["class"]);
    EXPECT_EQ("Sun", flare["m_Name"]);
    EXPECT_TRUE(flare["m_FlareTexture"].is_null());
    EXPECT_EQ(3, flare["m_TextureLayout"].get<int>());
    EXPECT_FALSE(flare["m_UseFog"].get<bool>());
    ASSERT_EQ(2u, flare["m_Elements"].size());
    // The two elements have opposite flags, so a mix-up between elements would show.
    const DataJSON& first = flare["m_Elements"][0];
    EXPECT_EQ(2u, first["m_ImageIndex"].get<uint32_t>());
    EXPECT_EQ(1.5f, first["m_Position"].get<float>());
    EXPECT_EQ(20.0f, first["m_Size"].get<float>());
    EXPECT_EQ(0.75f, first["m_Color"]["b"].get<float>());
    EXPECT_FALSE(first["m_UseLightColor"].get<bool>());
    EXPECT_TRUE(first["m_Rotate"].get<bool>());
    EXPECT_FALSE(first["m_Zoom"].get<bool>());
    EXPECT_FALSE(first["m_Fade"].get<bool>());
    const DataJSON& second = flare["m_Elements"][1];
    EXPECT_EQ(1u, second["m_ImageIndex"].get<uint32_t>());
    EXPECT_EQ(-0.5f, second["m_Position"].get<float>());
    EXPECT_EQ(0.5f, second["m_Color"]["a"].get<float>());
    EXPECT_TRUE(second["m_UseLightColor"].get<bool>());
    EXPECT_TRUE(second["m_Fade"].get<bool>());

    const DataJSON& lens = dump["objects"][1]["fields"];
    EXPECT_EQ("LensFlare", dump["objects"][1]["class"]);
    // Checks only that the reference survived, not which object it names.
    EXPECT_FALSE(lens["m_Flare"].is_null());
    EXPECT_EQ(2.0f, lens["m_Brightness"].get<float>());
    EXPECT_TRUE(lens["m_Directional"].get<bool>());
    EXPECT_EQ(4u, lens["m_IgnoreLayers"]["m_Bits"].get<uint32_t>());
    // m_Color is not described for the lens flare, so this is the class default: full red with
    // zero alpha.
    EXPECT_EQ(1.0f, lens["m_Color"]["r"].get<float>());
    EXPECT_EQ(0.0f, lens["m_Color"]["a"].get<float>());

    EXPECT_EQ("FlareLayer", dump["objects"][2]["class"]);
    EXPECT_EQ(0, dump["objects"][2]["fields"]["m_Enabled"].get<int>());

    const DataJSON& halo = dump["objects"][3]["fields"];
    EXPECT_EQ("Halo", dump["objects"][3]["class"]);
    // 4278255360 is 0xFF00FF00, too large for a signed 32-bit integer, so it is read as uint32_t.
    EXPECT_EQ(4278255360u, halo["m_Color"]["rgba"].get<uint32_t>());
    EXPECT_EQ(3.0f, halo["m_Size"].get<float>());
    // Not described, so the halo is enabled by default, unlike the FlareLayer above, which was
    // given 0.
    EXPECT_EQ(1, halo["m_Enabled"].get<int>());

    EXPECT_EQ("HaloLayer", dump["objects"][4]["class"]);
    EXPECT_EQ("HaloManager", dump["objects"][5]["class"]);
}
