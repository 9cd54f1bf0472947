// A level's Scene with occlusion data from our kit's writer, an occlusion
// area and a portal, built and dumped by the data tool through their own
// transfers: the data's bytes come back as written, and bytes the kit
// refuses are not stored.

#include "TextureTestContext.h"

#include "tests/Platform/occlusionkit/OcclusionKitFixtures.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "tools/data-builder/DataBuilder.h"
#include "tools/data-builder/SerializedFileDump.h"

#include <string>

namespace
{
// Describes a level of five objects with the given bytes as the scene's m_PVSData. The tests find
// the objects in the dump by position, so a change of order here has to be followed there.
std::string Description(const std::vector<uint8_t>& pvsData)
{
    // Starts as an explicit array, so that no bytes at all would give [] and not null.
    DataJSON bytes = DataJSON::array();
    for (uint8_t b : pvsData)
        bytes.push_back(b);
    DataJSON description = DataJSON::parse(R"({"files": [{"name": "level0", "objects": [
      {"class": "LineRenderer", "localID": 1, "fields": {}},
      {"class": "LineRenderer", "localID": 2, "fields": {}},
      {"class": "OcclusionPortal", "localID": 3, "fields": {"m_Open": false, "m_Center": {"x": 0, "y": 0, "z": 20},
        "m_Size": {"x": 2, "y": 2, "z": 1}}},
      {"class": "OcclusionArea", "localID": 4, "fields": {"m_Size": {"x": 20, "y": 10, "z": 40},
        "m_Center": {"x": 0, "y": 0, "z": 20}, "m_IsTargetVolume": false, "m_TargetResolution": 3}},
      {"class": "Scene", "localID": 5, "fields": {"m_QueryMode": 0,
        "m_PVSObjectsArray": [{"localID": 1}, {"localID": 2}], "m_PVSPortalsArray": [{"localID": 3}]}}]}]})");
    // Index 4 is the Scene, the last object in the text above. The bytes are added after parsing,
    // which saves writing them into the JSON text by hand.
    description["files"][0]["objects"][4]["fields"]["m_PVSData"] = bytes;
    return description.dump();
}

class OcclusionDataToolTest : public TextureTest
{
protected:
    // Builds the level around the given bytes and returns its dump. The checks are EXPECT because
    // an ASSERT returns without a value, which a function with a result does not allow.
    DataJSON BuildAndDump(const std::vector<uint8_t>& pvsData)
    {
        std::string error;
        EXPECT_TRUE(BuildDataFilesFromText(Description(pvsData), "occlusion.json", m_Folder.Path(), &error)) << error;
        DataJSON dump;
        EXPECT_TRUE(DumpSerializedFile(m_Folder / "level0", true, &dump, &error)) << error;
        return dump;
    }
    TemporaryFolder m_Folder;
};
} // namespace

TEST_F(OcclusionDataToolTest, TheSceneKeepsTheKitsBytesAndTheComponentsTheirFields)
{
    std::vector<uint8_t> pvsData;
    // The kit's own writer makes the bytes, so they are in a form the kit accepts when the scene
    // is built.
    ASSERT_TRUE(OcclusionWriteData(TwoRoomDescription(0, 1, 2), pvsData));
    const DataJSON dump = BuildAndDump(pvsData);
    // The five described, then the level managers the build adds to a level.
    ASSERT_EQ(5u + 4u, dump["objects"].size());

    const DataJSON& scene = dump["objects"][4];
    EXPECT_EQ("Scene", scene["class"]);
    // Compared byte for byte, so the data must pass through the build and the dump without being
    // rewritten.
    EXPECT_EQ(pvsData, scene["fields"]["m_PVSData"].get<std::vector<uint8_t>>());
    EXPECT_EQ(0, scene["fields"]["m_QueryMode"]);
    ASSERT_EQ(2u, scene["fields"]["m_PVSObjectsArray"].size());
    // The second reference is the one looked at, which shows that the array keeps its order as
    // well as its length.
    EXPECT_EQ(2, scene["fields"]["m_PVSObjectsArray"][1]["localID"]);
    EXPECT_EQ(3, scene["fields"]["m_PVSPortalsArray"][0]["localID"]);
    std::vector<std::string> names;
    for (auto it = scene["fields"].begin(); it != scene["fields"].end(); ++it)
        names.push_back(it.key());
    // Only the last four names are compared; fields the scene stores before them can change
    // without failing here.
    const std::vector<std::string> last(names.end() - 4, names.end());
    EXPECT_EQ((std::vector<std::string>{"m_PVSData", "m_QueryMode", "m_PVSObjectsArray", "m_PVSPortalsArray"}), last);

    const DataJSON& portal = dump["objects"][2]["fields"];
    EXPECT_EQ(false, portal["m_Open"]);
    EXPECT_EQ(20.0, portal["m_Center"]["z"]);
    EXPECT_EQ(2.0, portal["m_Size"]["x"]);
    const DataJSON& area = dump["objects"][3]["fields"];
    EXPECT_EQ(40.0, area["m_Size"]["z"]);
    EXPECT_EQ(20.0, area["m_Center"]["z"]);
    EXPECT_EQ(true, area["m_IsViewVolume"]) << "a field left out takes the reset value";
    EXPECT_EQ(false, area["m_IsTargetVolume"]);
    EXPECT_EQ(3, area["m_TargetResolution"]);
}

TEST_F(OcclusionDataToolTest, BytesTheKitRefusesAreNotStored)
{
    std::vector<uint8_t> pvsData;
    ASSERT_TRUE(OcclusionWriteData(TwoRoomDescription(), pvsData));
    // One byte short is the only damage, so the kit's refusal has to come from the data being
    // incomplete.
    pvsData.pop_back();
    const DataJSON dump = BuildAndDump(pvsData);
    // The five described, then the level managers the build adds to a level.
    ASSERT_EQ(5u + 4u, dump["objects"].size());
    // BuildAndDump has already required the build to succeed. Refused bytes therefore cost the
    // scene its m_PVSData and nothing more: the object is still there, with an empty array.
    EXPECT_TRUE(dump["objects"][4]["fields"]["m_PVSData"].empty());
}
