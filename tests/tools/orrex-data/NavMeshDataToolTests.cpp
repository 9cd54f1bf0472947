// The navigation classes built and dumped by the data tool through their own
// transfers; a NavMesh's bytes come from a polygon soup beside the fields.

#include "tools/navmesh-soup-builder/NavMeshSoupBuilder.h"

#include "Runtime/Core/Utilities/FileContents.h"
#include "tests/Runtime/BaseClasses/GameObjectTestContext.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "tools/data-builder/DataBuilder.h"
#include "tools/data-builder/SerializedFileDump.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// One flat square of 2 by 2 at height 0, the same size as a tile. The text is used twice: written
// to a file for the data tool, and handed straight to the soup builder to get the bytes to expect.
const char* const kSoup = R"({"tileSize": [2, 2], "agent": {"height": 2, "radius": 0.25, "climb": 0.5},
  "polygons": [{"vertices": [[0, 0, 0], [2, 0, 0], [2, 0, 2], [0, 0, 2]]}]})";

// The soup is named beside "fields", not inside them. Local IDs count per file: both files have an
// object 1, and the settings' reference to 1 means the mesh in level0, not the layers in mainData.
const char* const kDescription = R"({"files": [
  {"name": "mainData", "objects": [
    {"class": "NavMeshLayers", "localID": 1, "fields": {"User Layer 0": {"name": "Water", "cost": 3, "editType": 3}}}]},
  {"name": "level0", "objects": [
    {"class": "NavMesh", "localID": 1, "navMeshSoup": "floor.json", "fields": {"m_Name": "Floor",
      "m_Heightmaps": [{"position": {"x": 1, "y": 2, "z": 3}, "terrainData": null}]}},
    {"class": "NavMeshSettings", "localID": 2, "fields": {"m_NavMesh": {"localID": 1}}},
    {"class": "NavMeshAgent", "localID": 3, "fields": {"m_Radius": 0.25, "m_Speed": 5, "m_AutoRepath": false,
      "m_WalkableMask": 5, "m_ObstacleAvoidanceType": 2}},
    {"class": "OffMeshLink", "localID": 4, "fields": {"m_DtPolyRef": 77, "m_CostOverride": 2.5, "m_Activated": false}}]}]})";

// Lists the keys in the order the object yields them, so comparing the result with a vector checks
// names, count and stored order at once.
std::vector<std::string> KeysOf(const DataJSON& object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

class NavMeshDataToolTest : public WorldTest
{
protected:
    TemporaryFolder m_Folder;
};
} // namespace

TEST_F(NavMeshDataToolTest, LayersMeshAndSettingsDumpAsGiven)
{
    // Both files must exist before the build, as the description names floor.json. Taking the
    // length from strlen leaves the terminating zero out of them.
    ASSERT_TRUE(WriteBytesToFile(kSoup, std::strlen(kSoup), m_Folder / "floor.json"));
    ASSERT_TRUE(WriteBytesToFile(kDescription, std::strlen(kDescription), m_Folder / "navigation.json"));
    std::string error;
    ASSERT_TRUE(BuildDataFiles(m_Folder / "navigation.json", m_Folder.Path(), &error)) << error;

    DataJSON global;
    ASSERT_TRUE(DumpSerializedFile(m_Folder / "mainData", true, &global, &error)) << error;
    const DataJSON& layers = global["objects"][0]["fields"];
    const std::vector<std::string> names = KeysOf(layers);
    // Three built-in layers and User Layer 0 to 28 make 3 + 29 = 32. A user layer therefore sits
    // at its own number plus 3, which puts User Layer 28 at index 31.
    ASSERT_EQ(32u, names.size());
    EXPECT_EQ("Built-in Layer 0", names[0]);
    EXPECT_EQ("User Layer 0", names[3]);
    EXPECT_EQ("User Layer 28", names[31]);
    // The description gives User Layer 0 alone, so this built-in layer shows the values a new
    // object has.
    EXPECT_EQ(DataJSON::parse(R"({"name": "Jump", "cost": 2.0, "editType": 2})"), layers["Built-in Layer 2"]);
    EXPECT_EQ(DataJSON::parse(R"({"name": "Water", "cost": 3.0, "editType": 3})"), layers["User Layer 0"]);
    // A layer nobody described is still stored with all three of its fields.
    EXPECT_EQ((std::vector<std::string>{"name", "cost", "editType"}), KeysOf(layers["User Layer 28"]));

    DataJSON level;
    ASSERT_TRUE(DumpSerializedFile(m_Folder / "level0", true, &level, &error)) << error;
    const DataJSON& mesh = level["objects"][0]["fields"];
    // The exact list shows that navMeshSoup leaves no field of its own behind: its result is found
    // in m_MeshData.
    EXPECT_EQ((std::vector<std::string>{"m_Name", "m_MeshData", "m_Heightmaps"}), KeysOf(mesh));
    std::vector<uint8_t> blob;
    // The expected bytes come from running the builder again on the same text, not from a stored
    // copy. The blob format may change without touching this test, but two runs on one soup must
    // give identical bytes.
    ASSERT_TRUE(BuildNavMeshBlobFromText(kSoup, "floor.json", &blob, &error)) << error;
    EXPECT_EQ(blob, mesh["m_MeshData"].get<std::vector<uint8_t>>());
    EXPECT_EQ(DataJSON::parse(R"([{"position": {"x": 1.0, "y": 2.0, "z": 3.0}, "terrainData": null}])"), mesh["m_Heightmaps"]);
    // The whole object is compared, so a further field in the settings would fail here.
    EXPECT_EQ(DataJSON::parse(R"({"m_NavMesh": {"localID": 1}})"), level["objects"][1]["fields"]);

    // The agent's own fields after the behaviour's, in stored order; those
    // left out take a new agent's values.
    const DataJSON& agent = level["objects"][2]["fields"];
    std::vector<std::string> agentKeys = KeysOf(agent);
    // Drops the inherited fields by cutting everything before m_Radius, so they may change without
    // breaking this list. Were m_Radius missing, find would return the end, the whole list would
    // be erased and the comparison would fail.
    agentKeys.erase(agentKeys.begin(), std::find(agentKeys.begin(), agentKeys.end(), "m_Radius"));
    EXPECT_EQ((std::vector<std::string>{"m_Radius", "m_Speed", "m_Acceleration", "m_AngularSpeed", "m_StoppingDistance",
                                        "m_AutoTraverseOffMeshLink", "m_AutoRepath", "m_Height", "m_BaseOffset",
                                        "m_WalkableMask", "m_ObstacleAvoidanceType"}),
              agentKeys);
    EXPECT_EQ(0.25, agent["m_Radius"]);
    // This value, m_AutoTraverseOffMeshLink and m_Height are not in the description and come from
    // a new agent; the others checked here were given.
    EXPECT_EQ(120.0, agent["m_AngularSpeed"]);
    EXPECT_EQ(false, agent["m_AutoRepath"]);
    EXPECT_EQ(true, agent["m_AutoTraverseOffMeshLink"]);
    EXPECT_EQ(2.0, agent["m_Height"]);
    EXPECT_EQ(5, agent["m_WalkableMask"]);
    EXPECT_EQ(2, agent["m_ObstacleAvoidanceType"]);

    const DataJSON& link = level["objects"][3]["fields"];
    std::vector<std::string> linkKeys = KeysOf(link);
    // The same cut as for the agent, with m_Start as the first field of the link itself.
    linkKeys.erase(linkKeys.begin(), std::find(linkKeys.begin(), linkKeys.end(), "m_Start"));
    EXPECT_EQ((std::vector<std::string>{"m_Start", "m_End", "m_DtPolyRef", "m_CostOverride", "m_BiDirectional", "m_Activated"}),
              linkKeys);
    EXPECT_EQ(77, link["m_DtPolyRef"]);
    // Not given, so it comes from a new link, while m_Activated next to it was given as false.
    // Together they show that the two flags are not mixed up.
    EXPECT_EQ(true, link["m_BiDirectional"]);
    EXPECT_EQ(false, link["m_Activated"]);
}

TEST_F(NavMeshDataToolTest, ASoupIsOnlyForNavMeshesAndMustBuild)
{
    // This parses as JSON, but its polygon has two corners and so encloses no area. It must be
    // refused when the mesh is built, not when the file is read.
    const std::string broken = R"({"tileSize": [2, 2], "polygons": [{"vertices": [[0, 0, 0], [1, 0, 0]]}]})";
    ASSERT_TRUE(WriteBytesToFile(broken.data(), broken.size(), m_Folder / "broken.json"));
    // One object for the level, and a piece of text its error must contain.
    struct Case
    {
        const char* object;
        const char* error;
    };
    // The first case names a file that exists but cannot be built, and still expects the complaint
    // about the class. The last two ask only that the error name the file, whatever the builder
    // says about it.
    const Case cases[] = {
        {R"({"class": "NavMeshSettings", "localID": 1, "navMeshSoup": "broken.json"})", "only for NavMesh objects"},
        {R"({"class": "NavMesh", "localID": 1, "navMeshSoup": 3})", "must name a file"},
        {R"({"class": "NavMesh", "localID": 1, "navMeshSoup": "missing.json"})", "missing.json"},
        {R"({"class": "NavMesh", "localID": 1, "navMeshSoup": "broken.json"})", "broken.json"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.object);
        // Wraps the case's object in a level of its own. d.json is written anew for each case, so
        // every build sees exactly one object.
        const std::string description = std::string(R"({"files": [{"name": "level0", "objects": [)") + c.object + "]}]}";
        ASSERT_TRUE(WriteBytesToFile(description.data(), description.size(), m_Folder / "d.json"));
        std::string error;
        EXPECT_FALSE(BuildDataFiles(m_Folder / "d.json", m_Folder.Path(), &error));
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
    }
}
