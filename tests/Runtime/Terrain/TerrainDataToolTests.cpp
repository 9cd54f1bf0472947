/*
 * Runs the data builder on JSON descriptions of a terrain and checks the serialized file by
 * dumping it back to JSON. Description writes the input, BuildDataFilesFromText turns it and the
 * picture into a file, and DumpFields reads that file's first object. The good case is compared
 * with a Heightmap computed here from the same samples, the refused ones by their error text and
 * the absence of an output file. Each test works in its own temporary folder.
 */
#include "Runtime/Heightmap/Heightmap.h"
#include "Support/LogCapture.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "tools/heightmap-png/HeightmapPictures.h"
#include "tools/data-builder/DataBuilder.h"
#include "tools/data-builder/SerializedFileDump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace
{
// Describes one TerrainData whose heights come from the picture. heightmapFields is spliced in
// right after m_Scale inside m_Heightmap, so a non-empty value has to begin with a comma.
std::string Description(const std::string& picture, const std::string& heightmapFields = "")
{
    return R"({"files": [{"name": "sharedassets0.assets", "objects": [
      {"class": "TerrainData", "localID": 1, "heightmap": ")" +
           picture + R"(", "fields": {"m_Name": "Hills", "m_Heightmap": {"m_Scale": {"x": 2.0, "y": 16.0, "z": 2.0})" +
           heightmapFields + R"(}, "m_SplatDatabase": {"m_AlphamapResolution": 256}}}]}]})";
}

DataJSON DumpFields(const std::string& path)
{
    DataJSON dump;
    std::string error;
    // EXPECT rather than ASSERT, because a gtest ASSERT can only return from a void function and
    // this one returns a value.
    EXPECT_TRUE(DumpSerializedFile(path, true, &dump, &error)) << error;
    return dump["objects"][0]["fields"];
}
} // namespace

TEST(TerrainDataToolTest, BuildsTheHeightmapFromAGreyPicture)
{
    TemporaryFolder folder;
    const std::string picture = folder.Path() + "/hills65.png";
    ASSERT_TRUE(WriteGreyHeightmapPng(picture, "hills", 65, 16));
    std::string error;
    ASSERT_TRUE(BuildDataFilesFromText(Description(picture), "terrain", folder.Path() + "/out", &error)) << error;
    const DataJSON fields = DumpFields(folder.Path() + "/out/sharedassets0.assets");
    const DataJSON& map = fields["m_Heightmap"];
    EXPECT_EQ(fields["m_Name"], "Hills");
    EXPECT_EQ(fields["m_SplatDatabase"]["m_AlphamapResolution"], 256);
    EXPECT_EQ(map["m_Width"], 65);
    EXPECT_EQ(map["m_Height"], 65);
    EXPECT_EQ(map["m_Levels"], 2);
    EXPECT_EQ(map["m_Scale"]["y"], 16.0);

    // The engine's own grid from the same samples, column c and row r from the bottom.
    Heightmap expected(nullptr);
    expected.SetResolution(65);
    // The size is the scale times the 64 cells, not the 65 samples: 2 * 64 = 128 across. The
    // vertical scale is the full height, 16, as it stands.
    expected.SetSize(Vector3f(128.0f, 16.0f, 128.0f));
    std::vector<float> values(65 * 65);
    for (int r = 0; r < 65; ++r)
        for (int c = 0; c < 65; ++c)
        {
            // Dividing by 64 puts the first sample at 0 and the last at exactly 1.
            const float value = GreyHeightmapValue("hills", c / 64.0f, r / 64.0f);
            // Repeats the rounding of the 16-bit picture: 0.5 becomes 32767.5, is stored as 32768
            // and reads back as 32768 / 65535. Without this step some raw heights could differ by
            // one from the file's.
            values[r * 65 + c] = std::lround(value * 65535.0f) / 65535.0f;
        }
    expected.SetHeights(0, 0, 65, 65, values.data(), false);
    ASSERT_EQ(map["m_Heights"].size(), 65u * 65u);
    for (size_t i = 0; i < 65u * 65u; ++i)
        ASSERT_EQ(map["m_Heights"][i].get<int>(), expected.GetRawHeights()[i]) << i;
    ASSERT_EQ(map["m_PrecomputedError"].size(), 21u);
    for (size_t i = 0; i < 21; ++i)
    {
        // The first 16 entries are the 4 x 4 patches at full detail, which leave out no sample and
        // so have no error. The last 5 are the coarser patches, where skipped samples of the hills
        // must show as an error.
        if (i < 16)
            EXPECT_EQ(map["m_PrecomputedError"][i].get<float>(), 0.0f);
        else
            EXPECT_GT(map["m_PrecomputedError"][i].get<float>(), 0.0f);
        EXPECT_FLOAT_EQ(map["m_PrecomputedError"][i].get<float>(), expected.GetPrecomputedError()[i]);
    }
    // A minimum and a maximum for each of the 21 patches.
    ASSERT_EQ(map["m_MinMaxPatchHeights"].size(), 42u);
    for (size_t i = 0; i < 42; ++i)
        EXPECT_FLOAT_EQ(map["m_MinMaxPatchHeights"][i].get<float>(), expected.GetMinMaxPatchHeights()[i]);
}

TEST(TerrainDataToolTest, RefusesPicturesOfAnotherSizeAndFieldsThePictureGives)
{
    TemporaryFolder folder;
    const std::string bad = folder.Path() + "/bad64.png";
    const std::string good = folder.Path() + "/flat33.png";
    const std::string rgba = folder.Path() + "/rgba33.png";
    ASSERT_TRUE(WriteGreyHeightmapPng(bad, "ramp", 64, 8));
    ASSERT_TRUE(WriteGreyHeightmapPng(good, "flat", 33, 8));
    ASSERT_TRUE(WriteRgbaPicturePng(rgba, "split", 33, 33));
    // The sides that must not cause a refusal are 33 = (16 << 1) + 1, so the field and colour
    // cases fail for their own reason; 64 is one short of 65.
    const struct
    {
        const char* name;
        std::string description;
        std::string reason;
    } cases[] = {
        {"64 x 64", Description(bad), "64 x 64 pixels; it must be (16 << k) + 1 pixels square"},
        {"m_Width given", Description(good, R"(, "m_Width": 33)"), "\"m_Heightmap.m_Width\" is given by the heightmap"},
        {"colour picture", Description(rgba), "8- or 16-bit grey PNG"},
        {"missing picture", Description(folder.Path() + "/none33.png"),
         "cannot read the heightmap \"" + folder.Path() + "/none33.png\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string error;
        // A folder per case, so the check for a leftover file cannot see the output of another
        // case.
        const std::string out = folder.Path() + "/out-" + std::string(c.name);
        EXPECT_FALSE(BuildDataFilesFromText(c.description, "terrain", out, &error));
        EXPECT_NE(error.find("TerrainData"), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // A refusal must come before anything is written under the final name.
        EXPECT_FALSE(std::filesystem::exists(out + "/sharedassets0.assets"));
    }
}

TEST(TerrainDataToolTest, AnInconsistentStoredHeightmapDumpsAsTheFlatGrid)
{
    // Without a picture the fields are read as given, 65 wide with 3 heights,
    // through the engine's reading transfer: that names the asset once.
    TemporaryFolder folder;
    // 65 x 65 calls for 4225 heights and only 3 are given, which is what makes the stored grid
    // inconsistent.
    const std::string description = R"({"files": [{"name": "sharedassets0.assets", "objects": [
      {"class": "TerrainData", "localID": 1, "fields": {"m_Name": "Broken", "m_Heightmap": {
        "m_Width": 65, "m_Height": 65, "m_Levels": 2, "m_Heights": [1, 2, 3],
        "m_Scale": {"x": 2.0, "y": 16.0, "z": 2.0}}}}]}]})";
    std::string error;
    // Capture starts before the build and the count is taken after the dump, so the single message
    // covers both: the file already holds the replaced grid, and reading it back must not complain
    // again.
    LogCapture log;
    ASSERT_TRUE(BuildDataFilesFromText(description, "terrain", folder.Path() + "/out", &error)) << error;
    const DataJSON map = DumpFields(folder.Path() + "/out/sharedassets0.assets")["m_Heightmap"];
    EXPECT_EQ(log.CountContaining("Terrain data 'Broken' has a broken heightmap (65 x 65 samples, 2 levels, 3 heights)"),
              1u);
    for (const CapturedLogEntry& entry : log.Entries())
        EXPECT_EQ(entry.mode, kErrorMode) << entry.message;
    EXPECT_EQ(map["m_Width"], 33);
    EXPECT_EQ(map["m_Height"], 33);
    EXPECT_EQ(map["m_Levels"], 1);
    // The scale is kept from the description; only the grid and what is computed from it are
    // replaced.
    EXPECT_EQ(map["m_Scale"]["y"], 16.0);
    ASSERT_EQ(map["m_Heights"].size(), 33u * 33u);
    for (const auto& h : map["m_Heights"])
        ASSERT_EQ(h.get<int>(), 0);
    // 32 cells make 2 x 2 patches and one coarser patch: 5 errors, and 2 * 5 = 10 minimum and
    // maximum heights.
    EXPECT_EQ(map["m_PrecomputedError"].size(), 5u);
    EXPECT_EQ(map["m_MinMaxPatchHeights"].size(), 10u);
}
