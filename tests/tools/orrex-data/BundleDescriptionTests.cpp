// What the builder writes and checks for a bundle's description, one with
// mainData: the bundle's identifier beside it, no assembly record of an
// earlier build left behind by a build without the runtime, and the level
// managers in every level file.

#include "TextureTestContext.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Utilities/FileContents.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "tools/data-builder/DataBuilder.h"
#include "tools/data-builder/DataToolCommand.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{
// Both arguments are pasted in as raw JSON text. settingsFields fills the braces of "fields" and
// may be empty, while topLevel lands directly before "files", so a non-empty one has to end with
// its own comma, as in "bundleIdentifier": "com.orrex.player", followed by a space.
std::string MainData(const std::string& settingsFields, const std::string& topLevel = std::string())
{
    return R"({)" + topLevel + R"("files": [{"name": "mainData", "objects": [
      {"class": "PlayerSettings", "localID": 1, "fields": {)" + settingsFields + R"(}}]}]})";
}

// The read's result is not passed on, so a file that cannot be read shows up in the caller's
// comparison and not as an error here.
std::string ReadText(const std::string& path)
{
    std::string text;
    ReadStringFromFile(&text, path);
    return text;
}

class BundleDescriptionTest : public TextureTest
{
protected:
    // GoogleTest constructs a new fixture object for each test, so tests do not see each other's
    // output. Within one test the folder persists, which the tests that build twice into the same
    // place depend on.
    TemporaryFolder m_Folder;
};
} // namespace

// With both names given the result is com.company.product, lowercased, each run of characters
// other than letters and digits becoming one hyphen. "  Crate__Drop 2!" gives -crate-drop-2-, and
// "Äpfel & Co." gives -pfel-co-, since the non-ASCII letter counts as another character too. A
// product name without a company is not used: "Box Drop" alone in the folder "My Game" gives
// com.orrex.my-game.
TEST_F(BundleDescriptionTest, TheIdentifierComesFromTheDescriptionElseTheNamesElseTheBundleFolder)
{
    struct Case
    {
        const char* name;
        std::string description;
        const char* bundleFolder;
        // The whole content of the file, so the line break at its end is part of the expectation.
        const char* identifier;
    };
    const Case cases[] = {
        {"its own", MainData(R"("productName": "Box Drop", "companyName": "Me")", R"("bundleIdentifier": "com.orrex.player", )"),
         "boxdrop", "com.orrex.player\n"},
        {"the names", MainData(R"("productName": "Box Drop", "companyName": "Me")"), "boxdrop", "com.me.box-drop\n"},
        {"runs of other characters", MainData(R"("productName": "  Crate__Drop 2!", "companyName": "Äpfel & Co.")"),
         "boxdrop", "com.-pfel-co-.-crate-drop-2-\n"},
        {"no company", MainData(R"("productName": "Box Drop")"), "My Game", "com.orrex.my-game\n"},
        {"no names at all", MainData(""), "crates", "com.orrex.crates\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The fallback name is that of the folder holding Data, not of Data itself, so each case
        // chooses it through this path.
        const std::string data = m_Folder / (std::string(c.bundleFolder) + "/Data");
        std::string error;
        ASSERT_TRUE(BuildDataFilesFromText(c.description, "game.json", data, &error)) << error;
        EXPECT_EQ(c.identifier, ReadText(data + "/bundleIdentifier"));
        // Several cases build into "boxdrop". Removing it makes the next case read an identifier
        // its own build wrote and not one left from the case before.
        std::filesystem::remove_all(m_Folder / c.bundleFolder);
    }

    // Files of another description, the built-in resources, leave it alone.
    const std::string data = m_Folder / "boxdrop/Data";
    std::string error;
    ASSERT_TRUE(BuildDataFilesFromText(MainData(R"("productName": "Box Drop", "companyName": "Me")"), "game.json", data, &error));
    ASSERT_TRUE(BuildDataFilesFromText(R"({"files": [{"name": "resources.assets"}]})", "resources.json", data, &error)) << error;
    EXPECT_EQ("com.me.box-drop\n", ReadText(data + "/bundleIdentifier"));
}

TEST_F(BundleDescriptionTest, AnIdentifierThatIsNoneIsRefused)
{
    // Raw JSON values, quotes included, which lets the last one be a number. The strings are
    // refused for being empty, for an empty part in the middle, for a slash, for a leading dot and
    // for a trailing space.
    const char* const refused[] = {R"("")", R"("com..me")", R"("com.me/../x")", R"(".com.me")", R"("com.me ")", "7"};
    for (const char* identifier : refused)
    {
        SCOPED_TRACE(identifier);
        std::string error;
        EXPECT_FALSE(BuildDataFilesFromText(MainData("", std::string(R"("bundleIdentifier": )") + identifier + ", "),
                                            "game.json", m_Folder / "out/Data", &error));
        EXPECT_NE(error.find("game.json: \"bundleIdentifier\" must be dot-separated parts of letters, digits and '-'"),
                  std::string::npos)
            << error;
        // The identifier is checked before the output folder is created, so a refusal leaves not
        // even an empty folder.
        EXPECT_FALSE(std::filesystem::exists(m_Folder / "out/Data")) << "nothing written";
    }
}

TEST_F(BundleDescriptionTest, ABuildWithoutTheRuntimeTakesAnEarlierBuildsAssemblyRecordAway)
{
    const std::string data = m_Folder / "boxdrop/Data";
    // The record is put in place before any build has run, so its folder has to be made by hand.
    std::filesystem::create_directories(data);
    const std::string record = data + "/assemblies.crc";
    // 26 is the length of the text with its line break and without the terminating zero; it must
    // follow any change to the text.
    ASSERT_TRUE(WriteBytesToFile("BoxDrop.dll 3072 0123abcd\n", 26, record));

    // Files of another description leave it alone.
    std::string error;
    std::string notes;
    ASSERT_TRUE(BuildDataFilesFromText(R"({"files": [{"name": "resources.assets"}]})", "resources.json", data, &error,
                                       std::string(), &notes));
    EXPECT_TRUE(std::filesystem::exists(record));
    EXPECT_EQ("", notes);

    // This description holds mainData, which is what makes the build responsible for the record.
    // The one above held just resources.assets and left it in place.
    ASSERT_TRUE(BuildDataFilesFromText(MainData(""), "game.json", data, &error, std::string(), &notes)) << error;
    EXPECT_FALSE(std::filesystem::exists(record));
    EXPECT_EQ("removed \"" + record +
                  "\", the assembly record of an earlier build: this one was made without --managed, so the player "
                  "loads the assemblies unchecked\n",
              notes);
    EXPECT_TRUE(std::filesystem::exists(data + "/mainData"));

    // The same notes string still holds the removal message from the build before, so the empty
    // result also shows that a build resets the notes and does not append to them.
    ASSERT_TRUE(BuildDataFilesFromText(MainData(""), "game.json", data, &error, std::string(), &notes)) << error;
    EXPECT_EQ("", notes) << "nothing more to remove";
}

namespace
{
// mainData with build settings listing the scenes, and the other files.
std::string Scenes(const std::string& levels, const std::vector<std::string>& files)
{
    // levels is a raw JSON array. The text stays open after mainData, so that each further file
    // can be appended with a leading comma, and the return closes the list and the description.
    std::string text = R"({"files": [{"name": "mainData", "objects": [
      {"class": "BuildSettings", "localID": 12, "fields": {"levels": )" + levels + R"(}}]})";
    for (const std::string& file : files)
        text += R"(, {"name": ")" + file + R"(", "objects": [{"class": "GameObject", "localID": 1}]})";
    return text + "]}";
}
} // namespace

// Scene 0 lives in mainData and scene i in level<i-1>, so three scenes need level0 and level1. The
// check runs both ways: a listed scene needs its file, and a level file needs a listed scene. An
// empty list still counts as one scene, and sharedassets2.assets passes because it is not a level
// file.
TEST_F(BundleDescriptionTest, AScenesFileThePlayerWouldNotOpenIsRefusedNamingTheFileAndTheNameExpected)
{
    struct Case
    {
        const char* name;
        std::string description;
        const char* message; // empty: built
    };
    const Case cases[] = {
        {"the second scene in level0", Scenes(R"(["Assets/One.level", "Assets/Two.level"])", {"level0"}), ""},
        {"three scenes", Scenes(R"(["A", "B", "C"])", {"level0", "level1", "sharedassets2.assets"}), ""},
        {"the second scene in level1", Scenes(R"(["Assets/One.level", "Assets/Two.level"])", {"level1"}),
         R"(game.json: file "level1": file "mainData", object 12 (BuildSettings) lists 2 scenes, and the player opens )"
         R"(scene 1 ("Assets/Two.level") from the file "level0" (scene i from "level<i-1>"); name it "level0")"},
        {"a scene without a file", Scenes(R"(["A", "B", "C"])", {"level0"}),
         R"(game.json: file "mainData", object 12 (BuildSettings) lists 3 scenes, and the player opens scene 2 ("C") )"
         R"(from the file "level1", which the description does not hold)"},
        {"a file of no scene", Scenes(R"(["A", "B"])", {"level0", "level1"}),
         R"(game.json: file "level1": file "mainData", object 12 (BuildSettings) lists 2 scenes, opened from )"
         R"("mainData" to "level0" (scene i from "level<i-1>"); no scene is opened from "level1")"},
        {"one scene and a level file", Scenes("[]", {"level0"}),
         R"(lists 1 scene, opened from "mainData" (scene i from "level<i-1>"); no scene is opened from "level0")"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        std::string error;
        const bool built = BuildDataFilesFromText(c.description, "game.json", folder / "Data", &error);
        // An empty message stands for a build that must succeed. The search below then passes by
        // itself, since an empty string is found at position 0.
        EXPECT_EQ(std::string(c.message).empty(), built) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }

    // The command's status for it.
    const std::string description = m_Folder.Write("game.json", Scenes(R"(["A", "B"])", {"level1"}));
    const std::string out = m_Folder / "Data";
    const char* argv[] = {"orrex-data", "build", description.c_str(), out.c_str()};
    EXPECT_EQ(1, RunDataToolCommand(4, argv, stdout));
    // The status alone would not show whether a refused command had already created its output
    // folder.
    EXPECT_FALSE(std::filesystem::exists(out));
}

namespace
{
// Each object's class by local ID, from the file's object table.
std::map<int, int> ClassesByLocalID(const std::string& path)
{
    SerializedFile file;
    ResourceImage* images[kResourceImageGroupCount] = {};
    std::map<int, int> classes;
    // A file that cannot be read gives an empty map, which differs from the expectations below, so
    // a failed read cannot pass for a file without managers.
    if (file.InitializeReadFromFile(path, images, kPersistentFileBlockSize, 4, 0))
        for (const ObjectInfo& info : file.GetObjects())
            classes[info.localID] = info.classID;
    return classes;
}
} // namespace

// The player tells a level file by its level managers: the build writes the
// ones a level's description leaves out, after its highest local ID, and
// keeps a described one; mainData and assets files get none.
TEST_F(BundleDescriptionTest, EveryLevelFileHoldsTheLevelManagersAndNoOtherFileGetsThem)
{
    // The descriptions are chosen for their IDs. In level0 the highest, 9, is neither last in the
    // list nor a GameObject's, and in level1 the single object already has the largest 32-bit ID,
    // leaving no room after it.
    const std::string description = R"({"files": [
      {"name": "mainData", "objects": [{"class": "BuildSettings", "localID": 12, "fields": {"levels": ["A", "B", "C"]}},
                                       {"class": "GameObject", "localID": 100}]},
      {"name": "level0", "objects": [{"class": "GameObject", "localID": 1},
                                     {"class": "RenderSettings", "localID": 9, "fields": {"m_FogDensity": 0.5}},
                                     {"class": "GameObject", "localID": 2}]},
      {"name": "level1", "objects": [{"class": "GameObject", "localID": 2147483647}]},
      {"name": "sharedassets1.assets", "objects": [{"class": "GameObject", "localID": 1}]}]})";
    const std::string data = m_Folder / "Data";
    std::string error;
    ASSERT_TRUE(BuildDataFilesFromText(description, "game.json", data, &error)) << error;

    const int scene = Object::GetClassIDByName("Scene");
    const int render = Object::GetClassIDByName("RenderSettings");
    const int halo = Object::GetClassIDByName("HaloManager");
    const int lightmaps = Object::GetClassIDByName("LightmapSettings");
    const int navMesh = Object::GetClassIDByName("NavMeshSettings");
    const int gameObject = Object::GetClassIDByName("GameObject");
    // The described RenderSettings keeps ID 9 and is not written a second time. The four managers
    // left out follow from 10 to 13 in the order scene, halo, lightmaps, navigation mesh.
    EXPECT_EQ((std::map<int, int>{{1, gameObject}, {2, gameObject}, {9, render}, {10, scene}, {11, halo},
                                  {12, lightmaps}, {13, navMesh}}),
              ClassesByLocalID(data + "/level0"));
    // No ID past the largest: the lowest free ones.
    EXPECT_EQ((std::map<int, int>{{1, scene}, {2, render}, {3, halo}, {4, lightmaps}, {5, navMesh},
                                  {2147483647, gameObject}}),
              ClassesByLocalID(data + "/level1"));
    // The counts equal the numbers of described objects, two and one, so nothing was added to
    // either file. That mainData holds a scene as well does not earn it managers.
    EXPECT_EQ(2u, ClassesByLocalID(data + "/mainData").size());
    EXPECT_EQ(1u, ClassesByLocalID(data + "/sharedassets1.assets").size());
}
