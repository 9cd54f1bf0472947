// The classes a description's references name: a game object's components
// by class ID or name, each checked against the component it names; every
// reference against its field's class; the built-in resources by local ID
// or by name, checked against the engine's table.

#include "TextureTestContext.h"

#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "tools/data-builder/DataBuilder.h"
#include "tools/data-builder/DescriptionReference.h"
#include "tools/data-builder/SerializedFileDump.h"

#include <string>

namespace
{
// A camera object and a cube; CAMERA_ENTRY, FATHER, MESH and MATERIAL are
// replaced by each case.
const char* const kScene = R"({"files": [{"name": "level0", "objects": [
  {"class": "GameObject", "localID": 1, "fields": {"m_Name": "Camera", "m_IsActive": 1, "m_Component": [
    {"first": "Transform", "second": {"localID": 2}}, CAMERA_ENTRY]}},
  {"class": "Transform", "localID": 2, "fields": {"m_GameObject": {"localID": 1}}},
  {"class": "Camera", "localID": 3, "fields": {"m_GameObject": {"localID": 1}}},
  {"class": "GameObject", "localID": 4, "fields": {"m_Name": "Cube", "m_IsActive": 1, "m_Component": [
    {"first": 4, "second": {"localID": 5}}, {"first": "MeshFilter", "second": {"localID": 6}},
    {"first": "MeshRenderer", "second": {"localID": 7}}]}},
  {"class": "Transform", "localID": 5, "fields": {"m_GameObject": {"localID": 4}, "m_Father": FATHER}},
  {"class": "MeshFilter", "localID": 6, "fields": {"m_GameObject": {"localID": 4}, "m_Mesh": MESH}},
  {"class": "MeshRenderer", "localID": 7, "fields": {"m_GameObject": {"localID": 4}, "m_Materials": [MATERIAL]}}
]}]})";

// The defaults make up a valid scene, so a test changes one member and leaves the rest alone, and
// whatever the build then refuses comes from that change. The members are raw JSON text and not
// owned, so they have to point at literals or at storage that outlives the Parts.
struct Parts
{
    const char* cameraEntry = R"({"first": "Camera", "second": {"localID": 3}})";
    const char* father = "null";
    // The mesh spells the resource file in lower case and the material below spells it with
    // capitals, so a single build of the default scene covers both spellings.
    const char* mesh = R"({"file": "library/orrex default resources", "name": "Cube.fbx"})";
    const char* material = R"({"file": "Library/Orrex Default Resources", "name": "Default-Diffuse.mat"})";
};

// Fills the four placeholders of kScene and returns the text for the build. The search is
// case-sensitive, which is why MESH does not hit "m_Mesh" or "MeshFilter", nor FATHER "m_Father".
std::string Scene(const Parts& parts)
{
    std::string text = kScene;
    const std::pair<const char*, const char*> replacements[] = {
        {"CAMERA_ENTRY", parts.cameraEntry}, {"FATHER", parts.father}, {"MESH", parts.mesh},
        {"MATERIAL", parts.material}};
    // The replacements run in array order and each takes the first match in the text as it then
    // stands, so an inserted part must not contain the token of a later one. A token missing from
    // kScene would make find return npos and replace throw std::out_of_range.
    for (const auto& replacement : replacements)
        text.replace(text.find(replacement.first), std::string(replacement.first).size(), replacement.second);
    return text;
}

// Looks an object up by its local ID, not by its position in the dump. The result refers into the
// dump, so the dump has to outlive it; an unknown ID yields an empty value.
const DataJSON& Fields(const DataJSON& dump, int localID)
{
    for (const DataJSON& object : dump["objects"])
        if (object["localID"] == localID)
            return object["fields"];
    // Static because the function returns a reference: an ordinary local would be gone by the time
    // the caller reads it.
    static const DataJSON none;
    return none;
}

class DescriptionClassTest : public TextureTest
{
protected:
    // GoogleTest constructs a new fixture for each test, so a test starts with a folder of its own
    // and sees no output of another.
    TemporaryFolder m_Folder;
};
} // namespace

TEST_F(DescriptionClassTest, ComponentsByNameAndBuiltinResourcesByNameAreStoredByID)
{
    std::string error;
    ASSERT_TRUE(BuildDataFilesFromText(Scene(Parts()), "scene.json", m_Folder.Path(), &error)) << error;
    DataJSON dump;
    ASSERT_TRUE(DumpSerializedFile(m_Folder / "level0", true, &dump, &error)) << error;
    const DataJSON& camera = Fields(dump, 1)["m_Component"];
    // The scene wrote "Transform" here, so the 4 shows that the name was turned into the class ID.
    // Likewise "Camera" becomes 20 and "MeshFilter" 33 below.
    EXPECT_EQ(camera[0]["first"], 4);
    EXPECT_EQ(camera[1]["first"], 20);
    EXPECT_EQ(Fields(dump, 4)["m_Component"][1]["first"], 33);
    // Comparing the whole reference, not just its ID, also shows that the "name" key is gone from
    // what was stored: "Cube.fbx" survives only as 10202.
    EXPECT_EQ(Fields(dump, 6)["m_Mesh"], DataJSON::parse(R"({"file": "library/orrex default resources", "localID": 10202})"));
    // The file keeps the name as written; the engine finds it in any case.
    EXPECT_EQ(Fields(dump, 7)["m_Materials"][0]["localID"], 10302);

    // The same scene written with the numbers that the names resolved to above: 20, 10202 and
    // 10302. Both ways of writing have to be accepted, and the separate folder keeps the first
    // build's output out of this one.
    Parts byID;
    byID.cameraEntry = R"({"first": 20, "second": {"localID": 3}})";
    byID.mesh = R"({"file": "library/orrex default resources", "localID": 10202})";
    byID.material = R"({"file": "library/orrex default resources", "localID": 10302})";
    TemporaryFolder second;
    ASSERT_TRUE(BuildDataFilesFromText(Scene(byID), "scene.json", second.Path(), &error)) << error;
}

TEST_F(DescriptionClassTest, ReferencesOfAClassThatDoesNotFitTheFieldAreRefusedNamingObjectAndField)
{
    struct Case
    {
        const char* name;
        Parts parts;
        // A fragment that the error must contain, not the whole error. The first case spells out
        // the description, file, object and field; later ones begin further in, where their own
        // part starts.
        const char* message;
    };
    // Applies one change to a default Parts and returns the copy, so a case differs from the valid
    // scene in a single member. The pointers set inside the lambdas stay good because string
    // literals live as long as the program.
    auto with = [](auto change) {
        Parts parts;
        change(parts);
        return parts;
    };
    // The camera entry follows the Transform in the component list of object 1, hence the index 1
    // in "m_Component[1].first". In the first case 108 is a known class, yet the entry points at
    // object 3, a Camera, so it is the mismatch that is reported; 1080 in the next case matches no
    // class at all.
    const Case cases[] = {
        {"a light's ID for a camera", with([](Parts& p) { p.cameraEntry = R"({"first": 108, "second": {"localID": 3}})"; }),
         R"(scene.json: file "level0", object 1 (GameObject): field "m_Component[1].first": class 108 (Light) does not match object 3, a Camera)"},
        {"an unknown ID", with([](Parts& p) { p.cameraEntry = R"({"first": 1080, "second": {"localID": 3}})"; }),
         R"(object 1 (GameObject): field "m_Component[1].first": no class has the ID 1080)"},
        {"an unknown name", with([](Parts& p) { p.cameraEntry = R"({"first": "Camra", "second": {"localID": 3}})"; }),
         R"(object 1 (GameObject): field "m_Component[1].first": no class is named "Camra"; the nearest class names are "Camera")"},
        {"a manager as a component", with([](Parts& p) { p.cameraEntry = R"({"first": "TimeManager", "second": {"localID": 3}})"; }),
         R"(field "m_Component[1].first": class 5 (TimeManager) is not a component)"},
        {"a camera where a transform is expected", with([](Parts& p) { p.father = R"({"localID": 3})"; }),
         R"(file "level0", object 5 (Transform): field "m_Father": object 3 is a Camera, where a Transform is expected)"},
        {"a built-in material's ID for a mesh",
         with([](Parts& p) { p.mesh = R"({"file": "library/orrex default resources", "localID": 10302})"; }),
         R"(object 6 (MeshFilter): field "m_Mesh": built-in resource 10302 is the Material "Default-Diffuse.mat", where a Mesh is expected)"},
        {"a mistyped built-in name",
         with([](Parts& p) { p.mesh = R"({"file": "library/orrex default resources", "name": "Cube.fb"})"; }),
         R"(field "m_Mesh": the built-in resources have no Mesh named "Cube.fb"; the nearest names are "Cube.fbx")"},
        {"a built-in name of another class",
         with([](Parts& p) { p.mesh = R"({"file": "library/orrex default resources", "name": "Default-Diffuse.mat"})"; }),
         R"(field "m_Mesh": the built-in resources have no Mesh named "Default-Diffuse.mat")"},
        {"a name in another file", with([](Parts& p) { p.mesh = R"({"file": "sharedassets0.assets", "name": "Cube"})"; }),
         R"(field "m_Mesh": only the built-in resources ("library/orrex default resources") are named by "name")"},
        {"a name beside a local ID",
         with([](Parts& p) { p.mesh = R"({"file": "library/orrex default resources", "name": "Cube.fbx", "localID": 1})"; }),
         R"(field "m_Mesh": a reference holds a "localID" or a "name", not both)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so nothing a previous case left behind can affect what
        // this build finds or reports.
        TemporaryFolder folder;
        std::string error;
        EXPECT_FALSE(BuildDataFilesFromText(Scene(c.parts), "scene.json", folder / "out", &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// A built-in object the table lists but the built-in resources lack would
// be null at run time: refused where the build knows that file, the one it
// describes or the one already in its output folder (a bundle's Data
// folder, where the player opens it).
TEST_F(DescriptionClassTest, ABuiltinObjectTheBuiltResourcesLackIsRefusedNamingIt)
{
    // Built-in resources of the cube alone, and the material the scene names.
    const std::string resources = R"({"name": "orrex default resources", "objects": [
        {"class": "Mesh", "localID": 10202, "fields": {"m_Name": "Cube"}},
        {"class": "Material", "localID": 10302, "fields": {"m_Name": "Default-Diffuse"}}]})";
    std::string error;
    // Built into m_Folder on purpose: the scenes below go to the same folder, so their builds find
    // this file there and can check references against the objects it really holds.
    ASSERT_TRUE(BuildDataFilesFromText(R"({"files": [)" + resources + "]}", "resources.json", m_Folder.Path(), &error))
        << error;
    Parts sphere;
    sphere.mesh = R"({"file": "library/orrex default resources", "name": "New-Sphere.fbx"})";
    // The shared start of the message. What follows it says where the build looked: the path of a
    // file in the output folder, or a file described alongside the scene. The sphere is written by
    // name here, yet the message also gives 10207, the ID found for it.
    const std::string lacking = "field \"m_Mesh\": the built-in resources hold no object of local ID 10207 (Mesh "
                                "\"New-Sphere.fbx\"): ";
    // The default scene uses 10202 and 10302, both present in the small resources file, so it must
    // still build. This shows that the refusals below come from the missing sphere and not from
    // the resources file being there.
    EXPECT_TRUE(BuildDataFilesFromText(Scene(Parts()), "scene.json", m_Folder.Path(), &error)) << error;
    EXPECT_FALSE(BuildDataFilesFromText(Scene(sphere), "scene.json", m_Folder.Path(), &error));
    EXPECT_NE(error.find(lacking + "\"" + (m_Folder / "orrex default resources") + "\" lacks it"), std::string::npos)
        << error;
    // Asking for 10207 directly must give the same message, name included, so writing the ID does
    // not get round the check.
    Parts byID;
    byID.mesh = R"({"file": "library/orrex default resources", "localID": 10207})";
    EXPECT_FALSE(BuildDataFilesFromText(Scene(byID), "scene.json", m_Folder.Path(), &error));
    EXPECT_NE(error.find(lacking), std::string::npos) << error;

    // Described with the scene.
    std::string both = Scene(sphere);
    // The searched text, {"files": [, is 11 characters long, so the insertion point lies just
    // behind the bracket. The resources become the first file, and the added comma separates them
    // from level0.
    both.replace(both.find("{\"files\": [") + 11, 0, resources + ",");
    // This folder starts empty, so the resources described in the same text are what the build has
    // to check against, and the message must name them as such.
    TemporaryFolder described;
    EXPECT_FALSE(BuildDataFilesFromText(both, "scene.json", described.Path(), &error));
    EXPECT_NE(error.find(lacking + "the described file \"orrex default resources\" lacks it"), std::string::npos)
        << error;

    // Without the file the table is trusted.
    TemporaryFolder alone;
    EXPECT_TRUE(BuildDataFilesFromText(Scene(sphere), "scene.json", alone.Path(), &error)) << error;
}

// Every class the reference lists as one a description may name has its
// fields there, so no class is left to a guess.
TEST_F(DescriptionClassTest, TheReferenceGivesTheFieldsOfEveryClassADescriptionMayName)
{
    const std::string reference = MakeDescriptionReference();
    // Cuts the reference off before the managers heading, so the loop collects rows from the class
    // list alone. The field sections are looked up in the full text further down.
    const std::string classes = reference.substr(0, reference.find("\n## The managers"));
    size_t listed = 0;
    // A table row starts with a line break, a bar and a space. Searching again from at + 1 moves
    // on to the next row without skipping one.
    for (size_t at = classes.find("\n| "); at != std::string::npos; at = classes.find("\n| ", at + 1))
    {
        const size_t idEnd = classes.find(" | `", at);
        // The heading row and the dashes under it start like class rows, so they are recognised by
        // their first characters. Without this they would be read as classes with odd IDs.
        if (idEnd == std::string::npos || classes.compare(at, 5, "\n| ID") == 0 || classes.compare(at, 6, "\n| ---") == 0)
            continue;
        // For a row such as "| 20 | `Camera` |", at + 3 skips the line break, bar and space and
        // gives "20"; idEnd + 4 skips the separator and the opening backtick and gives "Camera".
        // The section then looked for is headed "### Camera (20)" and must go straight on to its
        // field table.
        const std::string id = classes.substr(at + 3, idEnd - at - 3);
        const size_t nameEnd = classes.find('`', idEnd + 4);
        const std::string name = classes.substr(idEnd + 4, nameEnd - idEnd - 4);
        ++listed;
        EXPECT_NE(reference.find("### " + name + " (" + id + ")\n\n| field | type |"), std::string::npos) << name;
    }
    // If the table's layout changed, the loop could match no rows and check nothing. The lower
    // bound turns that into a failure.
    EXPECT_GT(listed, 100u);
    for (const char* note : {"viewport units", "\"OnCollisionEnter\"", "`\"Arial.ttf\"` (Font, local ID 10102)"})
        EXPECT_NE(reference.find(note), std::string::npos) << note;
}
