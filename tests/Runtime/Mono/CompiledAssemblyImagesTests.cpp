/*
 * Tests how precompiled images are matched to the assemblies they were made from. One test
 * compares the module version ID read from the assembly's bytes with the one the runtime reports.
 * The largest one builds a fresh bundle folder for each case, spoils one thing in it, and looks at
 * how the check sorts the assemblies: with an image, without one, or refused with a reason. The
 * last walks the engine's method table and compares the run of padding methods at its end with the
 * number of internal calls.
 */
#include "Runtime/Mono/CompiledAssemblyImages.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "Support/TestPaths.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <mono/metadata/tokentype.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

namespace
{
namespace fs = std::filesystem;

// A file that can't be opened gives an empty string and no error, so a wrong path shows up only in
// the comparisons that follow. Binary mode keeps the bytes as they are on disk.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    // The stream is a temporary, so it is closed at the end of the statement and the bytes are in
    // the file before anything reads it. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

fs::path EngineAssembly()
{
    return fs::path(AppendPathComponent(MonoTestContext::DataFolder(), "Managed")) / "OrrexEngine.dll";
}

// The ID read from the file is the one the runtime reads from the loaded
// image, which is what an image holds; anything else reads as no ID.
TEST(CompiledAssemblyImages, TheModuleVersionIDIsTheRuntimesOwn)
{
    // The engine image must be loaded before the runtime can be asked for its ID.
    ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded);
    const std::string bytes = ReadBytes(EngineAssembly());
    const char* runtimes = mono_image_get_guid(MonoTestContext::Manager().GetEngineImage());
    ASSERT_NE(runtimes, nullptr);
    EXPECT_EQ(ReadModuleVersionID(bytes), runtimes);
    EXPECT_EQ(ReadModuleVersionID(""), "");
    EXPECT_EQ(ReadModuleVersionID("MZ not an assembly at all"), "");
    EXPECT_EQ(ReadModuleVersionID(bytes.substr(0, bytes.size() / 2)), "") << "cut in the middle";
}

fs::path BuildManaged(const std::string& name)
{
    return fs::path(TestPath(ORREX_MANAGED_BUILD_DIR)) / name;
}

// The GUID text replaced wherever the bytes hold it.
std::string WithID(std::string bytes, const std::string& id, const std::string& other)
{
    // The search goes on one byte after each hit, so it ends even when the new text contains the
    // old. The ID must not be empty, since an empty one is found at each position. Here both IDs
    // are 36 characters long, which keeps every offset in the image where it was.
    for (size_t at = bytes.find(id); at != std::string::npos; at = bytes.find(id, at + 1))
        bytes.replace(at, id.size(), other);
    return bytes;
}

// A bundle's Managed folder of the build's game assemblies and images: each
// image by what is wrong with it, the linked engine passed over. With the
// record's image lines an image must also be the one recorded; an assembly
// that differs from the record is left to the record's own check.
TEST(CompiledAssemblyImages, EachImageOfABundleIsCheckedBeforeTheRuntimeMayLoadIt)
{
    if (!fs::exists(BuildManaged("OrrexGame.dll.so")))
        GTEST_SKIP() << "built without native images (ORREX_AOT=OFF)";
    const std::string game = ReadBytes(BuildManaged("OrrexGame.dll"));
    const std::string gameImage = ReadBytes(BuildManaged("OrrexGame.dll.so"));
    const std::string extras = ReadBytes(BuildManaged("OrrexGameExtras.dll"));
    const std::string extrasImage = ReadBytes(BuildManaged("OrrexGameExtras.dll.so"));
    const std::string engineID = ReadModuleVersionID(ReadBytes(EngineAssembly()));
    const std::string extrasID = ReadModuleVersionID(extras);
    const std::string otherID = "00000000-1111-2222-3333-444444444444";
    // The cases that swap an ID depend on the image holding it as text; without a hit WithID would
    // hand back the sound image and nothing would be tested.
    ASSERT_NE(extrasImage.find(extrasID), std::string::npos);

    struct Case
    {
        const char* name;
        bool recorded; // the record with its image lines, else none
        // Runs on the finished bundle but before the record is read back, so a case can change the
        // record as well as the files.
        std::function<void(const fs::path& folder)> change;
        const char* refusal; // what is said of OrrexGameExtras.dll.so, or nothing
        // Whether OrrexGameExtras.dll is expected among the assemblies that have an image. It is
        // false both for a refused image and for one that is simply absent.
        bool extrasWithImage;
    };
    const Case cases[] = {
        {"sound, no record", false, [](const fs::path&) {}, nullptr, true},
        {"sound, recorded", true, [](const fs::path&) {}, nullptr, true},
        {"none, no record", false, [](const fs::path& f) { fs::remove(f / "OrrexGameExtras.dll.so"); }, nullptr, false},
        {"none, recorded", true, [](const fs::path& f) { fs::remove(f / "OrrexGameExtras.dll.so"); },
         "is missing (the bundle's assembly record lists it)", false},
        {"a folder", false,
         [](const fs::path& f) {
             // The file has to go first, because a directory can't be created under a name that a
             // file holds.
             fs::remove(f / "OrrexGameExtras.dll.so");
             fs::create_directory(f / "OrrexGameExtras.dll.so");
         },
         "is a folder, not a file", false},
        {"cut", true, [](const fs::path& f) { fs::resize_file(f / "OrrexGameExtras.dll.so", 9000); },
         "is damaged (", false},
        {"the game's image in its place", false,
         [&](const fs::path& f) { WriteBytes(f / "OrrexGameExtras.dll.so", gameImage); },
         "is the image of OrrexGame.dll, not of OrrexGameExtras.dll", false},
        {"another build's, no record", false,
         [&](const fs::path& f) { WriteBytes(f / "OrrexGameExtras.dll.so", WithID(extrasImage, extrasID, otherID)); },
         "was made from another build of OrrexGameExtras.dll", false},
        {"made against another engine, recorded", true,
         [&](const fs::path& f) { WriteBytes(f / "OrrexGameExtras.dll.so", WithID(extrasImage, engineID, otherID)); },
         "was made against another build of OrrexEngine.dll", false},
        {"sound but not the one recorded", true,
         [&](const fs::path& f) { WriteBytes(f / "OrrexGameExtras.dll.so", extrasImage + "padding"); },
         "differs from the image recorded when the data was built", false},
        {"not in a record that lists images", true,
         [&](const fs::path& f) {
             // One image line is kept, the game's, so this still counts as a record that lists
             // images and the extras' image is the one left out.
             const AssemblyRecord without = {MakeAssemblyRecordEntry("OrrexGame.dll", game),
                                             MakeAssemblyRecordEntry("OrrexGameExtras.dll", extras),
                                             MakeAssemblyRecordEntry("OrrexGame.dll.so", gameImage)};
             WriteBytes(f.parent_path() / "record", FormatAssemblyRecord(without));
         },
         "is not in the bundle's assembly record", false},
        // Its own line names the changed assembly; the image is left to it.
        {"its assembly changed, recorded", true,
         [&](const fs::path& f) {
             // The assembly no longer matches its record line, and the image no longer matches the
             // assembly. Still no refusal is expected here, and the assembly still counts as
             // having its image.
             WriteBytes(f / "OrrexGameExtras.dll", extras + std::string(512, '\0'));
             WriteBytes(f / "OrrexGameExtras.dll.so", WithID(extrasImage, extrasID, otherID));
         },
         nullptr, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TemporaryFolder bundle;
        const fs::path managed = bundle / "Managed";
        fs::create_directories(managed);
        WriteBytes(managed / "OrrexEngine.dll", ReadBytes(EngineAssembly()));
        WriteBytes(managed / "OrrexGame.dll", game);
        WriteBytes(managed / "OrrexGame.dll.so", gameImage);
        WriteBytes(managed / "OrrexGameExtras.dll", extras);
        WriteBytes(managed / "OrrexGameExtras.dll.so", extrasImage);
        const AssemblyRecord sound = {MakeAssemblyRecordEntry("OrrexEngine.dll", ReadBytes(EngineAssembly())),
                                      MakeAssemblyRecordEntry("OrrexGame.dll", game),
                                      MakeAssemblyRecordEntry("OrrexGameExtras.dll", extras),
                                      MakeAssemblyRecordEntry("OrrexGame.dll.so", gameImage),
                                      MakeAssemblyRecordEntry("OrrexGameExtras.dll.so", extrasImage)};
        // The record lies beside Managed and not in it, which is why a case reaches it through the
        // parent of the folder it is given.
        WriteBytes(bundle / "record", FormatAssemblyRecord(sound));
        c.change(managed);
        AssemblyRecord record;
        ASSERT_TRUE(ParseAssemblyRecord(ReadBytes(bundle / "record"), &record));

        // The linked assemblies are state shared by the whole process. They are set just for this
        // call and emptied right after it, so that no other test sees them.
        SetLinkedAssemblies({"OrrexEngine.dll"});
        const BundleImages images = CheckBundleImages(managed, c.recorded ? &record : nullptr);
        SetLinkedAssemblies({});
        const std::string extrasLine = "Compiled image 'Data/Managed/OrrexGameExtras.dll.so' ";
        std::string said;
        for (const std::string& line : images.refusals)
        {
            // Only the extras are spoiled, so a refusal of the game's image is an error in each
            // case.
            EXPECT_EQ(line.find("Compiled image 'Data/Managed/OrrexGame.dll.so'"), std::string::npos) << line;
            if (line.compare(0, extrasLine.size(), extrasLine) == 0)
                said = line;
        }
        // The text after a failed expectation is evaluated only on failure, so front() is not
        // called on an empty list.
        if (c.refusal == nullptr)
            EXPECT_TRUE(images.refusals.empty()) << images.refusals.front();
        else
        {
            EXPECT_NE(said.find(c.refusal), std::string::npos) << said;
            EXPECT_NE(said.find("; make it again with 'orrex-data build DESCRIPTION.json Data --managed Data/Managed'"),
                      std::string::npos)
                << said;
        }
        const bool extrasWithImage = std::count(images.withImage.begin(), images.withImage.end(), "OrrexGameExtras.dll") != 0;
        EXPECT_EQ(c.extrasWithImage, extrasWithImage);
        // The list without images must be exactly the extras when their image is absent and
        // nothing refuses that. With 'none, no record' the left side is true; with 'none,
        // recorded' the missing image is a refusal, the left side is false, and the list must
        // differ.
        EXPECT_EQ(c.refusal == nullptr && !c.extrasWithImage,
                  images.withoutImage == std::vector<std::string>({"OrrexGameExtras.dll"}));
        EXPECT_EQ(1, std::count(images.withImage.begin(), images.withImage.end(), "OrrexGame.dll"));
        EXPECT_EQ(0, std::count(images.withImage.begin(), images.withImage.end(), "OrrexEngine.dll"));
    }
}

// Mono 6.8's compiler leaves the engine assembly's last methods by token
// without code, one for every internal call but one: they must all be the
// padding's, the methods of the class generated inside MethodTablePadding
// (managed/engine-api/CMakeLists.txt).
TEST(CompiledAssemblyImages, TheEngineAssemblyEndsInMorePaddingThanItHasInternalCalls)
{
    ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded);
    MonoImage* engine = MonoTestContext::Manager().GetEngineImage();
    const int rows = mono_image_get_table_rows(engine, MONO_TABLE_METHOD);
    int internalCalls = 0;
    int trailingPadding = 0;
    // Rows of a metadata table count from 1, and a method's token is the table's number in the
    // high byte with the row below it: row 5 is 0x06000005.
    for (int row = 1; row <= rows; ++row)
    {
        MonoMethod* method = mono_get_method(engine, MONO_TOKEN_METHOD_DEF | uint32_t(row), nullptr);
        ASSERT_NE(method, nullptr) << row;
        uint32_t implementation = 0;
        // The implementation flags come back through the second argument; the returned value, the
        // ordinary method flags, is not needed.
        mono_method_get_flags(method, &implementation);
        if ((implementation & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL) != 0)
            ++internalCalls;
        // Null for a class that isn't nested, which then counts as no padding.
        MonoClass* outer = mono_class_get_nesting_type(mono_method_get_class(method));
        const bool padding = outer != nullptr && std::string(mono_class_get_name(outer)) == "MethodTablePadding";
        // Starts again at 0 on each method of another class, so what is left after the loop is the
        // length of the last run. Three padding methods, one other and five more padding ones give
        // 5, not 8.
        trailingPadding = padding ? trailingPadding + 1 : 0;
    }
    // Keeps the comparison below from passing on an empty count, as it would if the flag were
    // never found.
    EXPECT_GT(internalCalls, 2000);
    EXPECT_GE(trailingPadding, internalCalls) << "the methods after the last one of another class";
}
} // namespace
