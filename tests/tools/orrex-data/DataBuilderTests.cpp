/*
 * Turns JSON descriptions into serialized files in a temporary folder and reads them back through
 * the dump, so that builder and reader are checked against each other. Tests that need the exact
 * reason for a refusal call the builder directly with the description's text; those that need the
 * exit status go through RunCommand, where 0 is success, 1 refused input and 2 wrong arguments.
 * The fixture classes are registered once, before the first test, and are the state the tests
 * share; files live in a folder of each test's or case's own. Refusals are checked twice, for
 * their message and for leaving no output behind.
 */
#include "tools/data-builder/DataBuilder.h"
#include "tools/data-builder/DataToolCommand.h"
#include "tools/data-builder/SerializedFileDump.h"

#include "Runtime/Core/Utilities/FileContents.h"
#include "Support/LogCapture.h"
#include "tests/Runtime/Serialize/Fixtures/SerializeFixtureClasses.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

namespace
{
class DataBuilderEnvironment : public testing::Environment
{
public:
    // The descriptions name AllTypesFixture by its class name, so the class has to be registered
    // before a build looks it up.
    void SetUp() override { InitializeSerializeFixtureClasses(); }
};
// Registration happens during static initialization, in time for GoogleTest to run SetUp before
// the tests. GoogleTest takes ownership of the environment and deletes it, so it must not be
// deleted here.
testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new DataBuilderEnvironment);

// Every field of AllTypesFixture in the shared file, references within and
// across files in the level.
const char* const kDescription = R"({
  "files": [
    {
      "name": "sharedassets0.assets",
      "objects": [
        {
          "class": "AllTypesFixture",
          "localID": 1,
          "fields": {
            "m_Name": "shared",
            "m_Float": 0.1, "m_Double": -1e-300, "m_Int": -2147483648, "m_UInt32": 4294967295,
            "m_SInt16": -32768, "m_UInt16": 65535, "m_UInt64": 18446744073709551615,
            "m_Bool": true, "m_UInt8": 255, "m_Char": -5,
            "m_Vector2": {"x": 1.5, "y": -2},
            "m_Vector3": {"x": 1, "y": 2, "z": 3},
            "m_Vector4": {"x": 1, "y": 2, "z": 3, "w": 4},
            "m_Rotation": {"x": 0, "y": 0, "z": 0.70710677, "w": 0.70710677},
            "m_Rect": {"x": 1, "y": 2, "width": 3, "height": 4},
            "m_Color": {"r": 0.25, "g": 0.5, "b": 0.75, "a": 1},
            "m_Color32": {"rgba": 4278255360},
            "m_Bounds": {"m_Center": {"x": 0, "y": 1, "z": 2}, "m_Extent": {"x": 3, "y": 4, "z": 5}},
            "m_Matrix": {"e00": 1, "e01": 2, "e02": 3, "e03": 4, "e10": 5, "e11": 6, "e12": 7, "e13": 8,
                         "e20": 9, "e21": 10, "e22": 11, "e23": 12, "e30": 13, "e31": 14, "e32": 15, "e33": 16},
            "m_Text": "h\u00e9llo",
            "m_Ints": [1, -2, 3],
            "m_Words": ["", "abc", "abcde"],
            "m_Bytes": [0, 127, 255],
            "m_Counts": [{"first": "a", "second": 1}, {"first": "b", "second": 2}],
            "m_Tags": [{"first": 1, "second": "x"}, {"first": 1, "second": "y"}],
            "m_Numbers": [2, 3, 5],
            "m_Pair": {"first": 7, "second": 0.5},
            "m_Target": {"localID": 1},
            "m_Targets": [null, {"localID": 1}]
          }
        }
      ]
    },
    {
      "name": "level0",
      "objects": [
        {
          "class": "AllTypesFixture",
          "localID": 2,
          "fields": {
            "m_Name": "level",
            "m_Target": {"file": "sharedassets0.assets", "localID": 1},
            "m_Targets": [{"localID": 3}, {"file": "library/orrex default resources", "localID": 10},
                          {"file": "sharedassets0.assets", "localID": 1}]
          }
        },
        {"class": "AllTypesFixture", "localID": 3, "fields": {"m_Name": "third", "m_Int": 12}}
      ]
    }
  ]
})";

// Runs the command line in this process; the dump comes back as JSON.
int RunCommand(std::initializer_list<std::string> arguments, DataJSON* output = nullptr)
{
    // The first entry stands for the program's name, as in a real command line. The others point
    // into the caller's strings, which outlive the call below.
    std::vector<const char*> argv = {"orrex-data"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    FILE* out = std::tmpfile();
    int status = RunDataToolCommand(int(argv.size()), argv.data(), out);
    // The command leaves the position at the end of what it wrote. Rewinding is also required by C
    // between writing to a stream and reading from it.
    std::rewind(out);
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), out)) > 0;)
        text.append(buffer, n);
    std::fclose(out);
    // Output is parsed just for a successful command, since a failed one need not have printed
    // JSON. The caller's value then stays as it was, so check the status before using it.
    if (output != nullptr && status == 0)
        *output = DataJSON::parse(text);
    return status;
}

// The result points into the dump and is valid only as long as the dump lives unchanged. It is
// null when no object has the ID.
const DataJSON* FindObject(const DataJSON& dump, int localID)
{
    for (const DataJSON& object : dump["objects"])
        if (object["localID"] == localID)
            return &object;
    return nullptr;
}

// A folder that does not exist counts as 0, so "nothing written" holds whether or not the output
// folder was created. Subfolders count as one entry each and are not entered.
size_t FileCount(const std::string& folder)
{
    std::error_code ignored;
    if (!std::filesystem::exists(folder, ignored))
        return 0;
    size_t count = 0;
    for (auto it = std::filesystem::directory_iterator(folder, ignored); it != std::filesystem::directory_iterator(); ++it)
        ++count;
    return count;
}
} // namespace

// The description serves as its own expectation: each field it gives is looked up in the dump and
// compared, so a value added to the description is checked without further code.
TEST(DataBuilderTest, BuildThenDumpRoundTripsEveryBasicTypeAndCrossFileReferences)
{
    TemporaryFolder folder;
    const std::string description = folder.Write("data.json", kDescription);
    const std::string out = folder / "Data";
    ASSERT_EQ(RunCommand({"build", description, out}), 0);
    // Two files are described and neither is mainData, so no bundleIdentifier joins them.
    EXPECT_EQ(FileCount(out), 2u);

    const DataJSON given = DataJSON::parse(kDescription);
    for (const DataJSON& file : given["files"])
    {
        const std::string name = file["name"].get<std::string>();
        SCOPED_TRACE(name);
        DataJSON dump;
        ASSERT_EQ(RunCommand({"dump", out + "/" + name, "--objects"}, &dump), 0);
        EXPECT_EQ(dump["header"]["version"], 9);
        EXPECT_EQ(dump["engineVersion"], "3.5.7f6");
        EXPECT_EQ(dump["targetPlatform"], 9);
        for (const DataJSON& object : file["objects"])
        {
            // Objects are matched by local ID and not by position, so the test does not depend on
            // the order in which the file stores them.
            const DataJSON* dumped = FindObject(dump, object["localID"].get<int>());
            ASSERT_NE(dumped, nullptr);
            EXPECT_EQ((*dumped)["class"], object["class"]);
            // Only the given fields are compared, because the dump also lists those left at their
            // defaults. The given 0.1 is a double here while m_Float is stored as a float, so
            // equality needs the dump to print the short decimal and not the widened
            // 0.10000000149.
            for (auto field = object["fields"].begin(); field != object["fields"].end(); ++field)
                EXPECT_EQ((*dumped)["fields"][field.key()], field.value()) << field.key();
        }
    }

    DataJSON level;
    ASSERT_EQ(RunCommand({"dump", out + "/level0", "--objects"}, &level), 0);
    // Externals in order of first use.
    ASSERT_EQ(level["externals"].size(), 2u);
    // Object 2 refers to sharedassets0.assets in m_Target, then to the default resources in
    // m_Targets, then to sharedassets0.assets again. The repeated use adds no third entry, and the
    // reference to object 3 in the same file needs none.
    EXPECT_EQ(level["externals"][0]["pathName"], "sharedassets0.assets");
    EXPECT_EQ(level["externals"][1]["pathName"], "library/orrex default resources");
    // Fields left out keep the class's defaults.
    const DataJSON& fields = (*FindObject(level, 2))["fields"];
    // Object 2 gives neither a rotation nor a matrix. The ones show that omitted fields come from
    // a constructed object, with identity values, and not from zeroed memory.
    EXPECT_EQ(fields["m_Rotation"]["w"], 1.0);
    EXPECT_EQ(fields["m_Matrix"]["e00"], 1.0);
    EXPECT_EQ(fields["m_Ints"], DataJSON::array());

    DataJSON tableOnly;
    ASSERT_EQ(RunCommand({"dump", out + "/level0"}, &tableOnly), 0);
    // Without --objects the dump lists the object table alone: IDs and classes are there, field
    // values are not.
    EXPECT_FALSE((*FindObject(tableOnly, 2)).contains("fields"));
    EXPECT_EQ((*FindObject(tableOnly, 3))["classID"], AllTypesFixture::kClassID);
}

// The packed form's longer heads: texts of 32, 256 and 65,536 bytes and
// more, arrays of 16 and 65,536 elements and more.
TEST(DataBuilderTest, LongTextsAndArraysBuildAsGiven)
{
    DataJSON ints = DataJSON::array();
    // Alternating signs, 0, -1, 2, -3 and on to -69999, bring in positive and negative numbers of
    // different sizes, and 70,000 elements go past the 65,536 mark.
    for (int i = 0; i < 70000; ++i)
        ints.push_back(i % 2 == 0 ? i : -i);
    // 31 and 32 bytes stand on either side of the first change of head, 300 is past 256, and
    // 70,000 is past 65,536. A length cut to 16 bits would give 4,464 for the last one.
    const DataJSON words = {std::string(31, 'a'), std::string(32, 'b'), std::string(300, 'c'), std::string(70000, 'd')};
    // m_Numbers has exactly 16 elements, the smallest array that needs a longer head.
    const DataJSON fields = {{"m_Text", std::string(40, 'e')}, {"m_Ints", ints}, {"m_Words", words},
                             {"m_Numbers", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}}};
    // array() makes the single object the element of a JSON array, which is what "objects" must
    // be. Dumping it gives text that can be pasted into the description below.
    const std::string objects = DataJSON::array({{{"class", "AllTypesFixture"}, {"localID", 1}, {"fields", fields}}}).dump();
    TemporaryFolder folder;
    const std::string description =
        folder.Write("data.json", R"({"files": [{"name": "mainData", "objects": )" + objects + "}]}");
    ASSERT_EQ(RunCommand({"build", description, folder / "Data"}), 0);
    DataJSON dump;
    ASSERT_EQ(RunCommand({"dump", folder / "Data/mainData", "--objects"}, &dump), 0);
    const DataJSON& built = (*FindObject(dump, 1))["fields"];
    for (auto field = fields.begin(); field != fields.end(); ++field)
        EXPECT_EQ(built[field.key()], field.value()) << field.key();
}

// The cases share one frame: file "a" is valid and comes first, and the fault is in what follows.
// An empty output folder therefore also shows that a good file is not written ahead of a bad one.
TEST(DataBuilderTest, DescriptionErrorsNameTheFileObjectAndFieldAndWriteNothing)
{
    struct Case
    {
        const char* name;
        const char* objects; // the objects of file "b"; file "a" is valid
        // A part of the message, enough to pin the place and the reason.
        const char* message;
    };
    // The two integers just outside the 64-bit ranges are held as doubles, which is why their
    // messages show them rounded, as in 1.8446744073709552e+19. The path sub/../../x.txt goes down
    // one folder and up two, so it ends above the description's folder although it starts inside.
    // The case of the control character in a file name closes file "b" early and opens a third
    // file.
    const Case cases[] = {
        {"unknown class", R"([{"class": "Nope", "localID": 1}])", R"(file "b", object 1 (Nope): unknown class "Nope")"},
        {"abstract class", R"([{"class": "NamedObject", "localID": 1}])", R"(class "NamedObject" is abstract)"},
        {"unknown field", R"([{"class": "AllTypesFixture", "localID": 1, "fields": {"m_Nope": 1}}])",
         R"(file "b", object 1 (AllTypesFixture): field "m_Nope": no such field in AllTypesFixture)"},
        {"unknown nested field", R"([{"class": "AllTypesFixture", "localID": 1, "fields": {"m_Vector3": {"w": 1}}}])",
         R"(field "m_Vector3.w": no such field in Vector3f)"},
        {"string for int", R"([{"class": "AllTypesFixture", "localID": 1, "fields": {"m_Int": "7"}}])",
         R"(field "m_Int": expected an integer, got a string)"},
        {"integer below -2^63", R"([{"class": "AllTypesFixture", "localID": 1, "fields": {"m_UInt64": -9223372036854775809}}])",
         R"(field "m_UInt64": -9.223372036854776e+18 is out of range for UInt64)"},
        {"integer above 2^64", R"([{"class": "AllTypesFixture", "localID": 1, "fields": {"m_Int": 18446744073709551616}}])",
         R"(field "m_Int": 1.8446744073709552e+19 is out of range for int)"},
        {"control character in a name", R"([{"class": "AllTypesFixture", "localID": 1, "fields": {"m_Name": "a\u0000b"}}])",
         R"(field "m_Name": a name may not hold control characters; this one holds \u0000)"},
        {"control character in a file name", R"([]}, {"name": "c\u0001", "objects": [])", R"("c\u0001" is not a plain file name)"},
        {"fraction for int", R"([{"class": "AllTypesFixture", "localID": 1, "fields": {"m_Int": 1.5}}])",
         R"(field "m_Int": expected an integer, got a fractional number)"},
        {"out of range", R"([{"class": "AllTypesFixture", "localID": 1, "fields": {"m_UInt8": 256}}])",
         R"(field "m_UInt8": 256 is out of range for UInt8)"},
        {"number for bool", R"([{"class": "AllTypesFixture", "localID": 1, "fields": {"m_Bool": 1}}])",
         R"(field "m_Bool": expected a bool, got an integer)"},
        {"wrong element", R"([{"class": "AllTypesFixture", "localID": 1, "fields": {"m_Words": ["a", 1]}}])",
         R"(field "m_Words[1]": expected a string, got an integer)"},
        {"incomplete element", R"([{"class": "AllTypesFixture", "localID": 1, "fields": {"m_Counts": [{"first": "a"}]}}])",
         R"(field "m_Counts[0].second": missing)"},
        {"object for array", R"([{"class": "AllTypesFixture", "localID": 1, "fields": {"m_Ints": {}}}])",
         R"(field "m_Ints": expected an array, got an object)"},
        {"text file above the folder",
         R"([{"class": "AllTypesFixture", "localID": 1, "fields": {"m_Words": [{"textFile": "sub/../../x.txt"}]}}])",
         R"(field "m_Words[0]": "textFile" must name a file inside the description's folder)"},
        {"absolute text file", R"([{"class": "AllTypesFixture", "localID": 1, "fields": {"m_Words": [{"textFile": "/etc/hostname"}]}}])",
         R"(field "m_Words[0]": "textFile" must name a file inside the description's folder)"},
        {"missing text file", R"([{"class": "AllTypesFixture", "localID": 1, "fields": {"m_Words": [{"textFile": "none.txt"}]}}])",
         R"(field "m_Words[0]": cannot read the text file)"},
        {"byte file above the folder", R"([{"class": "AllTypesFixture", "localID": 1, "fields": {"m_Bytes": {"file": "../x.bin"}}}])",
         R"(field "m_Bytes": "file" must name a file inside the description's folder)"},
        {"missing byte file", R"([{"class": "AllTypesFixture", "localID": 1, "fields": {"m_Bytes": {"file": "none.bin"}}}])",
         R"(field "m_Bytes": cannot read the byte file)"},

        {"dangling reference", R"([{"class": "AllTypesFixture", "localID": 1, "fields": {"m_Target": {"localID": 9}}}])",
         R"(field "m_Target": this file has no object with local ID 9)"},
        {"dangling cross-file reference",
         R"([{"class": "AllTypesFixture", "localID": 1, "fields": {"m_Target": {"file": "a", "localID": 9}}}])",
         R"(field "m_Target": file "a" has no object with local ID 9)"},
        {"malformed reference", R"([{"class": "AllTypesFixture", "localID": 1, "fields": {"m_Target": {"path": 1}}}])",
         R"(field "m_Target": a reference holds "file" and "localID" (or "name"), not "path")"},
        {"repeated local ID", R"([{"class": "AllTypesFixture", "localID": 1}, {"class": "AllTypesFixture", "localID": 1}])",
         R"(file "b", object 1 (AllTypesFixture): another object has the same local ID)"},
        {"local ID 0", R"([{"class": "AllTypesFixture", "localID": 0}])", R"(needs a "localID": a non-zero 32-bit integer)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        // The case's text is pasted in unescaped, so it can supply more than the object list as
        // long as the closing brackets added here still fit.
        const std::string text = std::string(R"({"files": [{"name": "a", "objects": [{"class": "AllTypesFixture", "localID": 1}]},)") +
                                 R"({"name": "b", "objects": )" + c.objects + "}]}";
        std::string error;
        EXPECT_FALSE(BuildDataFilesFromText(text, "described.json", folder / "out", &error));
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the description's name.
        EXPECT_EQ(error.rfind("described.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(FileCount(folder / "out"), 0u);
    }

    struct DescriptionCase
    {
        const char* text;
        const char* message;
    };
    // These faults lie outside any object. 1e400 is beyond the range of a double, so parsing
    // itself fails; that happens even under "scale", a key the builder does not know, because keys
    // are looked at only after the whole text has parsed.
    const DescriptionCase broken[] = {
        {"{\"files\": [", "the description is not valid JSON"},
        {R"({"files": [{"name": "x", "objects": [{"class": "AllTypesFixture", "localID": 1, "fields": {"m_Float": 1e400}}]}]})",
         "the description is not valid JSON"},
        {R"({"files": [], "scale": 1e400})", "the description is not valid JSON"},
        {R"({"file": []})", R"(the description must be an object with a "files" array)"},
        {R"({"files": [{"name": "../x"}]})", R"("../x" is not a plain file name)"},
        {R"({"files": [{"name": "x"}, {"name": "x"}]})", R"(file "x" is described twice)"},
        {R"({"files": [{"name": "x", "object": []}]})", R"(file "x": unknown key "object")"},
    };
    for (const DescriptionCase& c : broken)
    {
        SCOPED_TRACE(c.text);
        TemporaryFolder folder;
        std::string error;
        EXPECT_FALSE(BuildDataFilesFromText(c.text, "described.json", folder / "out", &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(FileCount(folder / "out"), 0u);
    }
}

// A key given twice anywhere is refused, naming the object (or file) and
// the key with where it is; nothing is written.
TEST(DataBuilderTest, AKeyGivenTwiceIsRefusedNamingTheObjectAndTheKey)
{
    // The file and object in the messages are named by the later value: file "b" after "a", object
    // 2 after 1. The repetition is also what gets reported when the second value is wrong in
    // itself, such as the string for m_Int or the byte file that does not exist.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"files": [], "files": []})", R"(the key "files" is given twice in the description)"},
        {R"({"files": [{"name": "a", "objects": [], "name": "b"}]})", R"(file "b": the key "name" is given twice)"},
        {R"({"files": [{"name": "a", "objects": [{"class": "AllTypesFixture", "localID": 1, "localID": 2}]}]})",
         R"(file "a", object 2 (AllTypesFixture): the key "localID" is given twice)"},
        {R"({"files": [{"name": "a", "objects": [{"class": "AllTypesFixture", "localID": 1, "fields": {"m_Int": 7, "m_Int": "7"}}]}]})",
         R"(file "a", object 1 (AllTypesFixture): the key "m_Int" of "fields" is given twice)"},
        {R"({"files": [{"name": "a", "objects": [{"class": "AllTypesFixture", "localID": 1,
            "fields": {"m_Counts": [{"first": "a", "second": 1}, {"first": "b", "second": 2, "first": "c"}]}}]}]})",
         R"(the key "first" of "fields.m_Counts[1]" is given twice)"},
        {R"({"files": [{"name": "a", "objects": [{"class": "AllTypesFixture", "localID": 1,
            "fields": {"m_Bytes": {"file": "a.bin", "file": "none.bin"}}}]}]})",
         R"(the key "file" of "fields.m_Bytes" is given twice)"},
        {R"({"files": [{"name": "a", "objects": [{"class": "AllTypesFixture", "localID": 1,
            "fields": {"m_Target": {"localID": 1, "localID": 1}}}]}]})",
         R"(the key "localID" of "fields.m_Target" is given twice)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        TemporaryFolder folder;
        std::string error;
        EXPECT_FALSE(BuildDataFilesFromText(c.first, "described.json", folder / "out", &error));
        EXPECT_NE(error.find(c.second), std::string::npos) << error;
        EXPECT_EQ(FileCount(folder / "out"), 0u);
    }
    // The same keys in different objects are no repetition.
    TemporaryFolder folder;
    std::string error;
    // "first" and "second" recur in both elements of m_Counts, and "class" and "localID" in both
    // objects, so repetition has to be judged within one JSON object at a time.
    EXPECT_TRUE(BuildDataFilesFromText(R"({"files": [{"name": "a", "objects": [
        {"class": "AllTypesFixture", "localID": 1, "fields": {"m_Counts": [{"first": "a", "second": 1}, {"first": "b", "second": 2}]}},
        {"class": "AllTypesFixture", "localID": 2, "fields": {"m_Name": "x"}}]}]})",
                                       "described.json", folder / "out", &error))
        << error;
}

// A key or value of megabytes is quoted by a short prefix and its length,
// and a string past the limit is refused before the text is parsed.
TEST(DataBuilderTest, LongKeysAndValuesAreQuotedShortAndAStringPastTheLimitIsRefused)
{
    // 4 << 20 is 4,194,304, the length the messages must report beside the first 48 characters.
    const std::string key(4 << 20, 'k');
    const std::string quoted = "\"" + std::string(48, 'k') + "...\" (4194304 bytes)";
    // The long text is tried as a key of the description, a class name, a key of an object and a
    // field name. A field is quoted as a path, so its message has the shortened name without the
    // length.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"files": [], ")" + key + R"(": 1})", "unknown key " + quoted + " in the description"},
        {R"({"files": [{"name": "a", "objects": [{"class": ")" + key + R"(", "localID": 1}]}]})", "unknown class " + quoted},
        {R"({"files": [{"name": "a", "objects": [{"class": "AllTypesFixture", "localID": 1, ")" + key + R"(": 1}]}]})",
         "unknown key " + quoted},
        {R"({"files": [{"name": "a", "objects": [{"class": "AllTypesFixture", "localID": 1, "fields": {")" + key + R"(": 1}}]}]})",
         "field \"" + std::string(48, 'k') + "...\": no such field in AllTypesFixture"},
    };
    for (const auto& c : cases)
    {
        // The trace uses the short expected message, since the description itself would print
        // megabytes on a failure.
        SCOPED_TRACE(c.second);
        TemporaryFolder folder;
        std::string error;
        EXPECT_FALSE(BuildDataFilesFromText(c.first, "described.json", folder / "out", &error));
        EXPECT_NE(error.find(c.second), std::string::npos) << error.substr(0, 400);
        // Finding the expected part does not rule out that the long text is repeated elsewhere in
        // the message; the bound on the whole message does.
        EXPECT_LT(error.size(), 400u);
    }

    // 2,000 bytes against a limit of 1,000: the value or the key, from the
    // text or from the file through the command line.
    TemporaryFolder folder;
    const std::string text = R"({"files": [{"name": "a", "objects": [{"class": "AllTypesFixture", "localID": 1,
        "fields": {"m_Text": ")" + std::string(2000, 'v') + R"("}}]}]})";
    const std::string refused = "described.json: line 2: a string longer than 1000 bytes, beginning \"" +
                                std::string(48, 'v') + "...\" (49 bytes), is refused (the limit is set with "
                                                       "--max-string-bytes N)";
    std::string error;
    EXPECT_FALSE(BuildDataFilesFromText(text, "described.json", folder / "out", &error, "", nullptr, 1000));
    EXPECT_EQ(error, refused);
    EXPECT_FALSE(BuildDataFilesFromText(R"({"files": [], ")" + std::string(2000, 'k') + R"(": 1})", "d.json",
                                        folder / "out", &error, "", nullptr, 1000));
    EXPECT_EQ(error.rfind("d.json: line 1: a string longer than 1000 bytes, beginning \"kkkk", 0), 0u) << error;
    // A string of exactly the limit is accepted: 2,000 bytes pass with a limit of 2,000.
    EXPECT_TRUE(BuildDataFilesFromText(text, "described.json", folder / "out", &error, "", nullptr, 2000)) << error;
    const std::string description = folder.Write("described.json", text);
    EXPECT_EQ(RunCommand({"build", description, folder / "limited", "--max-string-bytes", "1000"}), 1);
    // Checked before the next command, which succeeds and creates this folder.
    EXPECT_FALSE(std::filesystem::exists(folder / "limited"));
    EXPECT_EQ(RunCommand({"build", description, folder / "limited", "--max-string-bytes", "2000"}), 0);
    // A limit that is missing or negative is a wrong argument, status 2, unlike the string over
    // the limit above, which is refused input, status 1.
    EXPECT_EQ(RunCommand({"build", description, folder / "limited", "--max-string-bytes"}), 2);
    EXPECT_EQ(RunCommand({"build", description, folder / "limited", "--max-string-bytes", "-1"}), 2);
}

TEST(DataBuilderTest, AByteArrayMayBeTheBytesOfAFileBesideTheDescription)
{
    TemporaryFolder folder;
    // The length has to be given because the first byte is zero; without it the string would end
    // there and be empty. The bytes also include values above 127, which a text conversion could
    // alter.
    const std::string bytes("\x00\x7f\xff\x80RIFF\n", 9);
    folder.Write("sounds/beep.bin", bytes);
    // An empty file is valid and gives an empty array, whereas a missing one is refused.
    folder.Write("empty.bin", "");
    const std::string description = folder.Write("data.json", R"({"files": [{"name": "x", "objects": [
        {"class": "AllTypesFixture", "localID": 1, "fields": {"m_Bytes": {"file": "sounds/beep.bin"}}},
        {"class": "AllTypesFixture", "localID": 2, "fields": {"m_Bytes": {"file": "empty.bin"}}}]}]})");
    ASSERT_EQ(RunCommand({"build", description, folder / "out"}), 0);
    DataJSON dump;
    ASSERT_EQ(RunCommand({"dump", folder / "out/x", "--objects"}, &dump), 0);
    DataJSON expected = DataJSON::array();
    // Where char is signed, the byte 0xff would become -1 without the cast, while the dump lists
    // bytes as 0 to 255.
    for (char byte : bytes)
        expected.push_back(static_cast<unsigned char>(byte));
    EXPECT_EQ((*FindObject(dump, 1))["fields"]["m_Bytes"], expected);
    EXPECT_EQ((*FindObject(dump, 2))["fields"]["m_Bytes"], DataJSON::array());
}

// The second description gives the same object without m_Words. Had the build merged it into the
// old file, the three words would still be there instead of the default empty array.
TEST(DataBuilderTest, RebuildingReplacesFilesWhole)
{
    TemporaryFolder folder;
    const std::string out = folder / "out";
    std::string error;
    ASSERT_TRUE(BuildDataFilesFromText(
        R"({"files": [{"name": "x", "objects": [{"class": "AllTypesFixture", "localID": 1, "fields": {"m_Words": ["a", "b", "c"]}}]}]})",
        "first", out, &error))
        << error;
    ASSERT_TRUE(BuildDataFilesFromText(
        R"({"files": [{"name": "x", "objects": [{"class": "AllTypesFixture", "localID": 1}]}]})", "second", out, &error))
        << error;
    // One entry means that the replaced file left no copy behind under another name.
    EXPECT_EQ(FileCount(out), 1u);
    DataJSON dump;
    ASSERT_TRUE(DumpSerializedFile(out + "/x", true, &dump, &error)) << error;
    EXPECT_EQ(dump["objects"][0]["fields"]["m_Words"], DataJSON::array());
}

// Names in the folder beside the output (where the staging folder lives).
std::vector<std::string> Neighbours(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order, so the names are sorted before they are compared
    // with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Placing the outputs is all or nothing. The failure is arranged to come after the first file has
// already been moved, so the test covers undoing a move and not merely refusing to start.
TEST(DataBuilderTest, AFailedBuildLeavesTheOldFilesOrNoneBehind)
{
    // mainData comes before level0, and its m_Int differs from the old build's, so an old file
    // that was not restored would show in the comparison of bytes.
    const char* const kTwoFiles =
        R"({"files": [{"name": "mainData", "objects": [{"class": "AllTypesFixture", "localID": 1, "fields": {"m_Int": 2}}]},)"
        R"({"name": "level0", "objects": [{"class": "AllTypesFixture", "localID": 1}]}]})";
    struct Case
    {
        const char* name;
        bool builtBefore; // a first build put an old mainData in place
    };
    for (const Case& c : {Case{"replacing", true}, Case{"fresh", false}})
    {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        const std::string out = folder / "out";
        std::string error;
        std::string oldMainData;
        if (c.builtBefore)
        {
            ASSERT_TRUE(BuildDataFilesFromText(
                R"({"files": [{"name": "mainData", "objects": [{"class": "AllTypesFixture", "localID": 1}]}]})", "old",
                out, &error))
                << error;
            // The bytes are kept for the comparison after the failed build. In the fresh case the
            // string stays empty.
            ASSERT_TRUE(ReadStringFromFile(&oldMainData, out + "/mainData"));
        }
        // The second output cannot be placed: a folder with something in it
        // holds its name. mainData is moved in first and must go back.
        folder.Write("out/level0/keep.txt", "keep");
        EXPECT_FALSE(BuildDataFilesFromText(kTwoFiles, "new.json", out, &error));
        EXPECT_EQ(error, "new.json: cannot move \"level0\" into \"" + out + "\": Is a directory");
        std::string mainData;
        // The read must succeed exactly when there was an old file. In the fresh case mainData
        // must be gone again, and both strings compared next are empty.
        EXPECT_EQ(ReadStringFromFile(&mainData, out + "/mainData"), c.builtBefore);
        EXPECT_EQ(mainData, oldMainData);
        // The old build's identifier beside its mainData stays too.
        EXPECT_EQ(Neighbours(out), c.builtBefore ? (std::vector<std::string>{"bundleIdentifier", "level0", "mainData"})
                                                 : (std::vector<std::string>{"level0"}));
        // The staging folder beside the output has to be removed after a failure as well. The
        // descriptions are passed as text, so "out" is the one name expected here.
        EXPECT_EQ(Neighbours(folder.Path()), std::vector<std::string>{"out"});
    }
}

// An ordinary file stands where a folder is needed, first as the output folder itself and then as
// its parent. Both are refused with the system's own reason.
TEST(DataBuilderTest, OutputAndDescriptionPathsThatAreNoFolderOrFileSayWhy)
{
    TemporaryFolder folder;
    const std::string file = folder.Write("a-file", "x");
    std::string error;
    EXPECT_FALSE(BuildDataFilesFromText(R"({"files": [{"name": "x"}]})", "d.json", file, &error));
    EXPECT_EQ(error, "d.json: cannot create the folder \"" + file + "\": Not a directory");
    EXPECT_FALSE(BuildDataFilesFromText(R"({"files": [{"name": "x"}]})", "d.json", file + "/below", &error));
    EXPECT_EQ(error, "d.json: cannot create the folder \"" + file + "/below\": Not a directory");

    // A folder given as the description is refused, not read.
    EXPECT_FALSE(BuildDataFiles(folder.Path(), folder / "out", &error));
    // The message starts with the path of the description, here the folder's, as other refusals
    // start with the description's name.
    EXPECT_EQ(error, folder.Path() + ": cannot be read: Is a directory");
    EXPECT_EQ(RunCommand({"build", folder.Path(), folder / "out"}), 1);
    // The description is read before the output folder is created, so neither the direct call nor
    // the command leaves one.
    EXPECT_FALSE(std::filesystem::exists(folder / "out"));
}

TEST(DataBuilderTest, HelpPrintsTheUsageOnStandardOutputAndWrongArgumentsExitWithTwo)
{
    for (const char* option : {"--help", "-h"})
    {
        SCOPED_TRACE(option);
        const char* argv[] = {"orrex-data", option};
        FILE* out = std::tmpfile();
        // Called directly because RunCommand can return output only as JSON, and the usage is
        // plain text.
        EXPECT_EQ(RunDataToolCommand(2, argv, out), 0);
        std::rewind(out);
        char line[128] = {};
        ASSERT_NE(std::fgets(line, sizeof(line), out), nullptr);
        std::fclose(out);
        // Only the start of the first line is compared, so the rest of the usage can change
        // freely.
        EXPECT_EQ(std::string(line).rfind("usage: orrex-data build DESCRIPTION.json OUT_DIR", 0), 0u) << line;
    }
    // A misspelled option, help with a further argument and no arguments at all each count as
    // wrong use; --help is accepted only when it stands alone.
    EXPECT_EQ(RunCommand({"--helpp"}), 2);
    EXPECT_EQ(RunCommand({"--help", "build"}), 2);
    EXPECT_EQ(RunCommand({}), 2);
}

TEST(DataBuilderTest, DumpRefusesWhatTheReaderRejects)
{
    TemporaryFolder folder;
    std::string notSerialized = folder.Write("notes.txt", "not a serialized file at all");
    // The file exists and can be read, so this is refused input with status 1 and not wrong use.
    EXPECT_EQ(RunCommand({"dump", notSerialized}), 1);

    // Past the header checks: the reader's own corruption line is logged.
    std::string corrupted(24, '\0');
    const uint8_t header[] = {0, 0, 0, 4, 0, 0, 0, 24, 0, 0, 0, 9, 0, 0, 0, 24};
    // Replaces the first 16 bytes by the same number, so the file keeps its length of 24 and ends
    // in eight zero bytes.
    corrupted.replace(0, sizeof(header), reinterpret_cast<const char*>(header), sizeof(header));
    std::string path = folder.Write("broken", corrupted);
    LogCapture log;
    EXPECT_EQ(RunCommand({"dump", path, "--objects"}), 1);
    // Matches the beginning of the log line, with the path and the start of the reason, and leaves
    // the details after it open.
    EXPECT_TRUE(log.Contains("Failed to read file '" + path + "' because it is corrupted.\nIts metadata ends"));

    // A folder is refused with the system's reason, and nothing else is tried.
    log.Clear();
    EXPECT_EQ(RunCommand({"dump", folder.Path()}), 1);
    // The whole list is compared, which shows that no second attempt logged anything. It works
    // only because the log was cleared of the corruption line before.
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{"Could not open file " + folder.Path() + " for read\nIs a directory"});

    // A dump without a file and a build without an output folder are wrong use, so they give 2
    // before any file is looked at; the build is given the broken file and still does not report
    // 1.
    EXPECT_EQ(RunCommand({"dump"}), 2);
    EXPECT_EQ(RunCommand({"build", path}), 2);
}
