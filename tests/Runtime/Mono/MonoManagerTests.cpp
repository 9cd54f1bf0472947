/*
 * Drives reloads of the script domain with changing assembly lists and damaged or unexpected
 * files, and checks what the manager reports, logs and leaves loaded. A test edits the shared name
 * list or the Managed folder, reloads, and then reads the result code, the captured console text
 * and the captured log. List order matters: index 0 is the engine assembly, without which nothing
 * is kept, while a failure further down leaves the others loaded. Later tests cover the class and
 * method lookups, the release of old wrappers, and the manager's stored form.
 */
#include "Runtime/Mono/MonoManager.h"

#include "Runtime/Mono/AssemblyRecord.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "Support/AssemblyTables.h"
#include "Support/LogCapture.h"
#include "Support/ObjectBytes.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
// The manager, its name list and the domain are shared by all tests of this fixture, so each test
// has to leave them as it found them.
class MonoManagerTest : public testing::Test
{
protected:
    void SetUp() override { m_Names = Names(); }
    void TearDown() override
    {
        // The names go back before the reload, so the reload works on the original list. It fails
        // if a test has left a damaged file or a stale record behind, which reports the leftover
        // at the test that caused it.
        Names() = m_Names;
        EXPECT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded);
    }

    // Returns a reference, so an assignment to Names() changes the manager's own list. It takes
    // effect at the next reload.
    static vector_labeled<std::string, kMemMono>& Names() { return MonoTestContext::Manager().GetAssemblyNames(); }

    MonoManager::AssemblyLoadResult Reload(std::string& console)
    {
        // The reload sequence goes to standard output and not to the log, so it is caught
        // separately from what LogCapture sees.
        testing::internal::CaptureStdout();
        MonoManager::AssemblyLoadResult result = MonoTestContext::ReloadAll();
        console = testing::internal::GetCapturedStdout();
        return result;
    }

    vector_labeled<std::string, kMemMono> m_Names;
};

std::string ManagedPath(const char* name)
{
    return AppendPathComponent(AppendPathComponent(MonoTestContext::DataFolder(), "Managed"), name);
}

bool IsZero(const CommonScriptingClasses& classes)
{
    // Comparing the bytes covers each field of the table without naming it, so the check keeps up
    // when a field is added.
    static const CommonScriptingClasses zero = CommonScriptingClasses();
    return memcmp(&classes, &zero, sizeof(zero)) == 0;
}

TEST_F(MonoManagerTest, ReloadPrintsItsSequenceAndLoadsIntoTheChildDomain)
{
    std::string console;
    LogCapture log;
    ASSERT_EQ(Reload(console), MonoManager::kEverythingLoaded);

    const size_t begin = console.find("Begin MonoManager ReloadAssembly\n");
    const size_t engine = console.find("Loading " + ManagedPath("OrrexEngine.dll") + " into Orrex Child Domain\n");
    const size_t fixtures = console.find("Loading " + ManagedPath("OrrexHostTests.dll") + " into Orrex Child Domain\n");
    const size_t completed = console.find("- Completed reload, in ");
    // Position 0 means that nothing was printed ahead of the opening line.
    EXPECT_EQ(begin, 0u) << console;
    EXPECT_LT(begin, engine);
    EXPECT_LT(engine, fixtures);
    EXPECT_LT(fixtures, completed);
    EXPECT_EQ(console.find("Missing.dll"), std::string::npos) << "index 2 does not exist and is not requested";

    EXPECT_STREQ(mono_domain_get_friendly_name(mono_domain_get()), "Orrex Child Domain");
    // The manager's idea of the script domain and the runtime's current domain must be the same
    // one after the switch.
    EXPECT_EQ(MonoTestContext::Manager().GetScriptDomain(), mono_domain_get());
    // The player reloads once; every reload after the first says so and goes on.
    EXPECT_EQ(log.CountContaining("Reload Assembly may not be called multiple times in the player"), 1u);
}

TEST_F(MonoManagerTest, ReloadDropsTheStoredFieldsDecidedForTheOldClasses)
{
    std::string console;
    ASSERT_EQ(Reload(console), MonoManager::kEverythingLoaded);
    MonoManager& manager = MonoTestContext::Manager();
    ScriptFieldLayoutCache& layouts = manager.GetScriptFieldLayouts();
    MonoClass* klass = manager.FindEngineClassByName("MonoBehaviour");
    ASSERT_NE(nullptr, klass);
    const ScriptClassLayout& layout = layouts.Get(klass, manager.GetCommonClasses());
    EXPECT_EQ(klass, layout.klass);
    // Equal addresses show that the second request was answered with the stored entry and not with
    // a new one.
    EXPECT_EQ(&layout, &layouts.Get(klass, manager.GetCommonClasses())) << "decided once";
    EXPECT_GE(layouts.GetClassCount(), 1u);
    // The layout reference points into the cache and must not be read after this reload has
    // emptied the cache.
    ASSERT_EQ(Reload(console), MonoManager::kEverythingLoaded);
    // The old classes are gone with their domain, and new ones may take their addresses.
    EXPECT_EQ(0u, layouts.GetClassCount());
}

TEST_F(MonoManagerTest, AssemblyMaskAlwaysRequestsTheFirstTwo)
{
    // Index 1 is requested although its file does not exist. From index 2 on the file decides, so
    // OrrexHostTests.dll is requested and AlsoMissing.dll is not, which gives true, true, true,
    // false.
    Names() = {"OrrexEngine.dll", "Missing.dll", "OrrexHostTests.dll", "AlsoMissing.dll"};
    AssemblyMask mask = MonoTestContext::Manager().GetAvailableAssemblyMask();
    EXPECT_EQ(mask, AssemblyMask({true, true, true, false}));
}

TEST_F(MonoManagerTest, MissingSecondAssemblyIsRequestedAndFails)
{
    // At index 1 the missing file is requested and fails the reload; from index 2 on it would be
    // left out quietly.
    Names() = {"OrrexEngine.dll", "Missing.dll", "OrrexHostTests.dll"};
    std::string console;
    LogCapture log;
    EXPECT_EQ(Reload(console), MonoManager::kFailedLoadingScriptAssemblies);

    const std::string message = "Loading script assembly \"" + ManagedPath("Missing.dll") + "\" failed!";
    bool found = false;
    for (const CapturedLogEntry& entry : log.Entries())
    {
        if (entry.message != message)
            continue;
        found = true;
        EXPECT_EQ(entry.mode, kAssemblyLoadErrorMode);
        EXPECT_EQ(entry.instanceID, MonoTestContext::Manager().GetInstanceID());
    }
    // Without this flag the loop would pass when no entry matched.
    EXPECT_TRUE(found) << message;
    // The others still load.
    EXPECT_NE(MonoTestContext::Manager().GetImage(2), nullptr);
    EXPECT_EQ(MonoTestContext::Manager().GetImage(1), nullptr);
}

TEST_F(MonoManagerTest, AnAssemblyPathThatIsAFolderFailsLikeAMissingOne)
{
    const std::string folder = ManagedPath("Folder.dll");
    std::filesystem::create_directories(folder);
    Names() = {"OrrexEngine.dll", "Folder.dll", "OrrexHostTests.dll"};
    std::string console;
    LogCapture log;
    EXPECT_EQ(Reload(console), MonoManager::kFailedLoadingScriptAssemblies);
    // Removed right after the reload, so that neither the reload in TearDown nor a later test
    // meets the folder.
    std::filesystem::remove(folder);
    EXPECT_TRUE(log.Contains("Loading script assembly \"" + folder + "\" failed!"));
    EXPECT_NE(MonoTestContext::Manager().GetImage(2), nullptr);
}

TEST_F(MonoManagerTest, AShorterAssemblyListKeepsNoImageOfTheOldDomain)
{
    Names() = {"OrrexEngine.dll", "Missing.dll", "OrrexHostTests.dll"};
    std::string console;
    // The result is not checked, because Missing.dll makes this reload report a failure. What
    // counts is that index 2 holds an image.
    Reload(console);
    ASSERT_NE(MonoTestContext::Manager().GetImage(2), nullptr);

    // The list shrinks from three entries to two, so index 2 is now past its end and must not
    // still point into the unloaded domain.
    Names() = {"OrrexEngine.dll", "Missing.dll"};
    Reload(console);
    EXPECT_EQ(MonoTestContext::Manager().GetImage(2), nullptr);
    EXPECT_EQ(MonoTestContext::Manager().FindClassInImages("OrrexHostTests", "CallTargets"), nullptr);
}

TEST_F(MonoManagerTest, MissingEngineAssemblyLeavesNoClasses)
{
    // The first entry is taken as the engine assembly whatever its name, so this reload fails
    // although the second file is sound.
    Names() = {"NoEngine.dll", "OrrexHostTests.dll"};
    std::string console;
    EXPECT_EQ(Reload(console), MonoManager::kFailedLoadingEngineAssembly);

    MonoManager& manager = MonoTestContext::Manager();
    EXPECT_EQ(manager.GetImage(0), nullptr);
    EXPECT_EQ(manager.GetImage(1), nullptr) << "every image entry is cleared";
    EXPECT_EQ(manager.GetManagedClassForClassID(ClassID::Component), nullptr);
    EXPECT_EQ(ManagedClassForClassID(ClassID::Component), nullptr);
    // With no class to make an instance of, wrapper creation gives null.
    EXPECT_EQ(CreateWrapperForClassID(ClassID::Component), nullptr);
    EXPECT_TRUE(IsZero(manager.GetCommonClasses()));
}

// Not an image at all, without a record: the image check names it, and
// nothing of the folder reaches the runtime, which would load the damaged
// one by itself when another referenced it. One line says so.
TEST_F(MonoManagerTest, AnAssemblyThatIsNoImageIsNamedAndNothingIsLoaded)
{
    // Both rounds expect the same outcome: being in the folder is enough for the damaged file to
    // stop the load, whether or not the list asks for it.
    for (const bool listed : {true, false})
    {
        SCOPED_TRACE(listed ? "listed" : "only in the folder");
        FILE* file = fopen(ManagedPath("Broken.dll").c_str(), "w");
        ASSERT_NE(file, nullptr);
        fputs("not an assembly", file);
        fclose(file);
        Names() = {"OrrexEngine.dll", "OrrexHostTests.dll"};
        if (listed)
            Names().push_back("Broken.dll");
        std::string console;
        LogCapture log;
        // The engine's own file is intact, yet the result is the engine failure, because the
        // refusal covers the whole folder.
        EXPECT_EQ(Reload(console), MonoManager::kFailedLoadingEngineAssembly);
        EXPECT_EQ(log.CountContaining("Managed/"), 1u);
        EXPECT_TRUE(log.Contains("Managed assembly 'Data/Managed/Broken.dll' is damaged (it does not start as a program "
                                 "image does); no managed assembly is loaded"));
        EXPECT_TRUE(MonoTestContext::Manager().AssembliesFailed());
        // Each load prints a line with "into" and the domain's name, so its absence shows that no
        // load was even started.
        EXPECT_EQ(console.find(" into "), std::string::npos) << console;
        // Removed within the loop, so that the next round writes its own file and the reload in
        // TearDown finds the folder as it was.
        remove(ManagedPath("Broken.dll").c_str());
    }
}

std::string ReadAll(const std::string& path)
{
    // Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string
    // and no error, so callers have to check the size if that matters.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before the next reload reads them. Existing content is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The bundle's assembly record says what each assembly's bytes were when it
// was built; one that differs never reaches the managed runtime, whose own
// checks of a damaged image end the process. The record cannot say how it
// differs: one whose metadata reads cleanly was rebuilt since the data was
// (the line says how to mend it), any other is damaged.
TEST_F(MonoManagerTest, AnAssemblyThatDiffersFromTheRecordIsRefusedBeforeTheRuntimeSeesIt)
{
    const std::string good = ReadAll(ManagedPath("OrrexHostTests.dll"));
    // Guards the edits below, which index into the bytes, for instance at offset 1054.
    ASSERT_GT(good.size(), 2000u);
    const std::string recordPath = AppendPathComponent(MonoTestContext::DataFolder(), kAssemblyRecordFileName);
    const std::string damagedPath = ManagedPath("Damaged.dll");
    // The record covers the whole folder, so every other assembly there
    // is recorded as it is.
    AssemblyRecord record = {MakeAssemblyRecordEntry("Damaged.dll", good)};
    // Damaged.dll is not in the folder yet, so this loop does not add a second entry for it.
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(ManagedPath("")))
    {
        const std::string name = entry.path().filename().string();
        if (IsRecordedAssemblyName(name))
            record.push_back(MakeAssemblyRecordEntry(name, ReadAll(entry.path().string())));
    }
    WriteAll(recordPath, FormatAssemblyRecord(record));
    struct Case
    {
        const char* name;
        std::string bytes; // empty with folder set: a folder in its place
        bool folder;
        bool changed; // else damaged
    };
    std::string flipped = good;
    // The mask 0x08 has one bit set, so exactly one bit flips. The size stays the same, which
    // leaves the checksum as the only sign of the change.
    flipped[1054] = char(flipped[1054] ^ 0x08);
    std::string zeroedRows = good;
    const size_t rows = AssemblyTableRowsAt(good);
    // An offset of 0 would mean that the table rows were not found, and the zeroing below would
    // then hit the file's header.
    ASSERT_GT(rows, 0u);
    // Clears the 256 bytes from rows + 256 up to, but not including, rows + 512. The size stays
    // the same, but the metadata no longer reads cleanly, so this case counts as damaged and not
    // as rebuilt.
    std::fill(zeroedRows.begin() + std::ptrdiff_t(rows + 256), zeroedRows.begin() + std::ptrdiff_t(rows + 512), '\0');
    // A sound image of another assembly, put under the recorded name. Its metadata reads cleanly,
    // so it is reported as changed.
    const std::string recompiled = ReadAll(ManagedPath("OrrexEngine.dll"));
    const Case cases[] = {
        // The bit is in a string token of a method's code, which the
        // metadata check does not read: to the player it is a rebuild.
        {"one flipped bit in a method's code", flipped, false, true},
        {"truncated to half", good.substr(0, good.size() / 2), false, false},
        {"zero length", std::string(), false, false},
        {"table rows zeroed", zeroedRows, false, false},
        {"a folder", std::string(), true, false},
        {"another sound assembly", recompiled, false, true},
    };
    const std::string line = "Managed assembly 'Data/Managed/Damaged.dll' ";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.folder)
            std::filesystem::create_directories(damagedPath);
        else
            WriteAll(damagedPath, c.bytes);
        // The engine assembly stays at index 0 and matches its record, so the failure is the one
        // for script assemblies and not the one for the engine.
        Names() = {"OrrexEngine.dll", "Damaged.dll"};
        std::string console;
        LogCapture log;
        EXPECT_EQ(Reload(console), MonoManager::kFailedLoadingScriptAssemblies);
        EXPECT_EQ(log.CountContaining("Damaged.dll"), 1u) << "one line names it";
        if (c.changed)
            EXPECT_TRUE(log.Contains(line + "has changed since the data was built (its size or checksum differs from "
                                            "the bundle's assembly record); rebuild the data from the bundle's folder "
                                            "with 'orrex-data build DESCRIPTION.json Data --managed Data/Managed'"));
        else
            EXPECT_TRUE(log.Contains(line + "is damaged (size or checksum differs from the one recorded when the "
                                            "bundle was built)"));
        EXPECT_TRUE(MonoTestContext::Manager().AssembliesFailed());
        // This text would be part of the line printed when a load starts; without it the runtime
        // was never handed the file.
        EXPECT_EQ(console.find("Damaged.dll into"), std::string::npos) << console;
        EXPECT_EQ(console.find("Failed loading assembly"), std::string::npos) << console;
        // The recorded engine assembly matches and loads.
        EXPECT_NE(MonoTestContext::Manager().GetEngineImage(), nullptr);
        // Each case starts from an empty place, since the folder case cannot be created over a
        // file, nor a file written over the folder.
        std::filesystem::remove(damagedPath);
    }

    // The bytes as recorded load, and the flag goes with the damage.
    WriteAll(damagedPath, good);
    Names() = {"OrrexEngine.dll", "Damaged.dll"};
    std::string console;
    EXPECT_EQ(Reload(console), MonoManager::kEverythingLoaded);
    EXPECT_FALSE(MonoTestContext::Manager().AssembliesFailed());

    // Missing, though recorded: the player names it even when its list
    // does not ask for it, and an assembly the record leaves out is refused
    // wherever it is in the folder. A debug file or compiled image beside
    // the assemblies is not the record's business.
    std::filesystem::remove(damagedPath);
    // The content is the good assembly's, so the refusal can come from nothing but the missing
    // record entry.
    WriteAll(ManagedPath("Extra.dll"), good);
    WriteAll(ManagedPath("OrrexHostTests.dll.so"), "an ahead-of-time image");
    Names() = {"OrrexEngine.dll", "OrrexHostTests.dll"};
    {
        // The block ends this capture before the next one starts, so each reload is judged by its
        // own messages.
        LogCapture folderLog;
        EXPECT_EQ(Reload(console), MonoManager::kEverythingLoaded) << "what the list asks for loads";
        // The two answers are independent: the listed assemblies all loaded, and the flag still
        // tells of the trouble found elsewhere in the folder.
        EXPECT_TRUE(MonoTestContext::Manager().AssembliesFailed());
        EXPECT_TRUE(folderLog.Contains("Managed assembly 'Data/Managed/Damaged.dll' is missing (the bundle's assembly "
                                       "record lists it)"));
        EXPECT_TRUE(folderLog.Contains("Managed assembly 'Data/Managed/Extra.dll' is not in the bundle's assembly record"));
        EXPECT_FALSE(folderLog.Contains(".so")) << "only assemblies are checked";
        EXPECT_FALSE(folderLog.Contains(".mdb"));
    }
    // Listed but unrecorded: refused before the runtime reads it.
    Names() = {"OrrexEngine.dll", "Extra.dll"};
    {
        LogCapture listLog;
        EXPECT_EQ(Reload(console), MonoManager::kFailedLoadingScriptAssemblies);
        EXPECT_EQ(listLog.CountContaining("Extra.dll"), 1u);
        // The file is refused before the load line is printed, as with the damaged ones above.
        EXPECT_EQ(console.find("Extra.dll into"), std::string::npos) << console;
    }
    std::filesystem::remove(ManagedPath("Extra.dll"));
    std::filesystem::remove(ManagedPath("OrrexHostTests.dll.so"));

    // A record that is not one loads nothing.
    WriteAll(recordPath, "OrrexEngine.dll twelve\n");
    LogCapture log;
    // "twelve" is not a size and the checksum is missing. Without a readable record no file can be
    // checked, so even the engine assembly is held back.
    EXPECT_EQ(Reload(console), MonoManager::kFailedLoadingEngineAssembly);
    EXPECT_TRUE(log.Contains("The assembly record 'Data/assemblies.crc' is damaged; no managed assembly is loaded"));
    EXPECT_TRUE(MonoTestContext::Manager().AssembliesFailed());
    // The broken record has to go before TearDown, whose reload would otherwise fail on it.
    std::filesystem::remove(recordPath);
    std::filesystem::remove(damagedPath);
}

// A foreign or swapped engine assembly: its first image has no Object with
// the fields every wrapper is written at. The player refuses it, naming the
// file, before any wrapper is made (none can be).
TEST_F(MonoManagerTest, AnEngineAssemblyWithoutTheWrapperFieldsLoadsNothing)
{
    const std::string foreign = ManagedPath("ForeignEngine.dll");
    // Without further options copy_file throws when the target already exists, so the removal at
    // the end of the test also matters for a repeated run.
    std::filesystem::copy_file(AppendPathComponent(TestPath(ORREX_TEST_ASSEMBLY_DIR), "ForeignEngine.dll"), foreign);
    struct Case
    {
        const char* engine;
        const char* reason;
    };
    const Case cases[] = {
        {"OrrexHostTests.dll", "it has no class OrrexEngine.Object"},
        {"ForeignEngine.dll",
         "OrrexEngine.Object's m_InstanceID is not an instance int or its m_CachedPtr not an instance IntPtr"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.engine);
        // The assembly in the first place is the one whose layout is checked. The genuine engine
        // assembly at index 1 does not make up for it and is not kept either.
        Names() = {c.engine, "OrrexEngine.dll"};
        std::string console;
        LogCapture log;
        EXPECT_EQ(Reload(console), MonoManager::kFailedLoadingEngineAssembly);
        EXPECT_TRUE(log.Contains(std::string("The engine assembly 'Data/Managed/") + c.engine +
                                 "' does not have the object layout the engine needs: " + c.reason))
            << console;
        MonoManager& manager = MonoTestContext::Manager();
        EXPECT_TRUE(manager.AssembliesFailed());
        EXPECT_EQ(manager.GetImage(0), nullptr);
        EXPECT_EQ(manager.GetImage(1), nullptr);
        // Wrapper creation depends on this layout, so without it the next call gives null.
        EXPECT_FALSE(HasManagedObjectLayout());
        EXPECT_EQ(CreateWrapperForClassID(ClassID::GameObject), nullptr);
        EXPECT_TRUE(IsZero(manager.GetCommonClasses()));
    }
    std::filesystem::remove(foreign);
}

TEST(AssemblyRecord, ReadsBackWhatItWritesAndRefusesOtherLines)
{
    // The first name contains a space, so the parser cannot simply split a line at its first
    // space; the size and the checksum are the last two fields.
    const AssemblyRecord record = {MakeAssemblyRecordEntry("Orrex Game.dll", "abc"),
                                   MakeAssemblyRecordEntry("E.dll", "")};
    const std::string text = FormatAssemblyRecord(record);
    // "abc" is three bytes long with the CRC-32 352441c2, and empty content has size 0 and
    // checksum 00000000. The checksum is written as eight lower-case hex digits.
    EXPECT_EQ(text, "Orrex Game.dll 3 352441c2\nE.dll 0 00000000\n");
    AssemblyRecord read;
    ASSERT_TRUE(ParseAssemblyRecord(text, &read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, "Orrex Game.dll");
    EXPECT_EQ(read[0].size, 3u);
    EXPECT_EQ(read[0].crc, 0x352441c2u);
    EXPECT_TRUE(AssemblyMatchesRecord(read, "Orrex Game.dll", "abc"));
    // "abd" has the recorded size of 3, so the checksum alone gives it away, while "x" below
    // already differs from the recorded size of 0.
    EXPECT_FALSE(AssemblyMatchesRecord(read, "Orrex Game.dll", "abd"));
    EXPECT_FALSE(AssemblyMatchesRecord(read, "E.dll", "x"));
    // A name without an entry never counts as a match, whatever its bytes are.
    EXPECT_FALSE(AssemblyMatchesRecord(read, "Unrecorded.dll", "anything"));
    EXPECT_TRUE(IsRecordedAssemblyName("Orrex Game.dll"));
    EXPECT_FALSE(IsRecordedAssemblyName("Orrex Game.dll.mdb"));
    EXPECT_FALSE(IsRecordedAssemblyName("Orrex Game.dll.so"));
    // The extension alone is not a name, so something has to come before it.
    EXPECT_FALSE(IsRecordedAssemblyName(".dll"));
    // In turn: no checksum, a size that is not a number, seven hex digits instead of eight, an
    // upper-case digit, an empty name, and a size too large for 64 bits.
    for (const char* bad : {"A.dll 3\n", "A.dll x 352441c2\n", "A.dll 3 352441c\n", "A.dll 3 352441C2\n",
                            " 3 352441c2\n", "A.dll 99999999999999999999 352441c2\n"})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseAssemblyRecord(bad, &read));
    }
}

TEST(AssemblyRecord, TheBytesHandedToTheRuntimeEndInZeros)
{
    const std::string path = ManagedPath("OrrexHostTests.dll");
    const std::string file = ReadAll(path);
    std::string bytes;
    ASSERT_TRUE(ReadPaddedAssemblyBytes(path, &bytes));
    // A fatal check, because substr below throws if it starts past the end of a shorter string.
    ASSERT_EQ(bytes.size(), file.size() + kAssemblyBytesPadding);
    EXPECT_EQ(bytes.substr(0, file.size()), file);
    EXPECT_EQ(bytes.substr(file.size()), std::string(kAssemblyBytesPadding, '\0'));
    // The data folder is a directory and not a file, so reading it has to fail instead of giving
    // bytes made of padding alone.
    EXPECT_FALSE(ReadPaddedAssemblyBytes(MonoTestContext::DataFolder(), &bytes));
}

TEST_F(MonoManagerTest, NativeClassesMapToTheirNearestManagedClass)
{
    std::string console;
    ASSERT_EQ(Reload(console), MonoManager::kEverythingLoaded);
    MonoManager& manager = MonoTestContext::Manager();
    MonoImage* engine = manager.GetEngineImage();
    struct Case
    {
        int classID;
        const char* managed;
    };
    // A native class without a managed class of its own takes that of its nearest base that has
    // one. The rows for NamedObject, the test class and MonoManager climb as far as Object.
    const Case cases[] = {
        {ClassID::Component, "Component"},
        {ClassID::GameObject, "GameObject"},
        {ClassID::MonoBehaviour, "MonoBehaviour"},
        {ClassID::Behaviour, "Behaviour"},
        {ClassID::Transform, "Transform"},
        {ClassID::Camera, "Camera"},
        {ClassID::MeshRenderer, "Renderer"}, // no managed MeshRenderer yet: its base's class
        {ClassID::BoxCollider, "BoxCollider"},
        {ClassID::NamedObject, "Object"},
        {TestNamedObject::kClassID, "Object"},
        {ClassID::MonoManager, "Object"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.managed);
        MonoClass* expected = mono_class_from_name(engine, "OrrexEngine", c.managed);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(manager.GetManagedClassForClassID(c.classID), expected);
        // The free function and the manager's method must give the same class, and the wrapper
        // created below must be of that class too.
        EXPECT_EQ(ManagedClassForClassID(c.classID), expected);
        MonoObject* wrapper = CreateWrapperForClassID(c.classID);
        ASSERT_NE(wrapper, nullptr);
        EXPECT_EQ(mono_object_get_class(wrapper), expected);
    }
    // IDs below and above the table's range are answered with null and are not used as an index.
    EXPECT_EQ(manager.GetManagedClassForClassID(-1), nullptr);
    EXPECT_EQ(manager.GetManagedClassForClassID(100000), nullptr);
}

TEST_F(MonoManagerTest, CommonClassesAreFoundByNameAndMissingOnesLoggedUnlessOptional)
{
    std::string console;
    // The capture starts before the reload, because the class table is filled, and missing entries
    // are logged, during the reload.
    LogCapture log;
    ASSERT_EQ(Reload(console), MonoManager::kEverythingLoaded);
    const CommonScriptingClasses& common = MonoTestContext::Manager().GetCommonClasses();
    MonoImage* engine = MonoTestContext::Manager().GetEngineImage();

    EXPECT_EQ(common.monoBehaviour, mono_class_from_name(engine, "OrrexEngine", "MonoBehaviour"));
    EXPECT_EQ(common.object, mono_class_from_name(engine, "OrrexEngine", "Object"));
    EXPECT_EQ(common.enumBase, mono_get_enum_class());
    EXPECT_EQ(common.string, mono_get_string_class());
    EXPECT_EQ(common.unused36, nullptr);
    // The entry is the managed float[] class, which the next two lines establish from its rank of
    // 1 and its element type.
    ASSERT_NE(common.singleArray, nullptr);
    EXPECT_EQ(mono_class_get_rank(common.singleArray), 1);
    EXPECT_EQ(mono_class_get_element_class(common.singleArray), mono_get_single_class());
    EXPECT_NE(common.invokeMember, nullptr);
    EXPECT_NE(common.extractStringFromExceptionInternal, nullptr);
    EXPECT_NE(common.postprocessStacktrace, nullptr);

    EXPECT_EQ(common.particle, mono_class_from_name(engine, "OrrexEngine", "Particle"));
    EXPECT_FALSE(log.Contains("Mono Class Particle couldn't be found"));
    EXPECT_EQ(common.hideInInspector, mono_class_from_name(engine, "OrrexEngine", "HideInInspector"));
    EXPECT_EQ(common.cachedFile, mono_class_from_name(engine, "OrrexEngine", "CachedFile"));
    ASSERT_NE(common.cachedFile, nullptr);
    // Every class and method of the table the engine assembly has to give is there.
    EXPECT_EQ(log.CountContaining("couldn't be found"), 0u);
    // The GUI frame's methods are there.
    EXPECT_NE(common.beginGUI, nullptr);
    EXPECT_NE(common.endGUIFromException, nullptr);
    EXPECT_FALSE(log.Contains("Mono Class GUIUtility"));
    EXPECT_EQ(common.detailPrototype, mono_class_from_name(engine, "OrrexEngine", "DetailPrototype"));
    EXPECT_EQ(common.treeInstance, mono_class_from_name(engine, "OrrexEngine", "TreeInstance"));
    // Optional entries are missing quietly.
    EXPECT_FALSE(log.Contains("GameCenterPlatform"));
}

TEST_F(MonoManagerTest, FindsClassesAndMethodsByName)
{
    std::string console;
    ASSERT_EQ(Reload(console), MonoManager::kEverythingLoaded);
    MonoManager& manager = MonoTestContext::Manager();
    // Opened after the reload, so the count of 0 below covers the lookups alone.
    LogCapture log;

    EXPECT_NE(manager.FindEngineClassByName("GameObject"), nullptr);
    // The second argument turns off the log line for a class that is not found, which the count on
    // the next line confirms.
    EXPECT_EQ(manager.FindEngineClassByName("CallTargets", true), nullptr) << "only the engine assembly";
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(manager.FindEngineClassByName("Nope"), nullptr);
    EXPECT_TRUE(log.Contains("Mono Class Nope couldn't be found!"));

    EXPECT_NE(manager.FindEngineMethod("StackTraceUtility", "PostprocessStacktrace"), nullptr);
    EXPECT_EQ(manager.FindEngineMethodQuiet("StackTraceUtility", "Nope"), nullptr);
    // Checked before the logging lookup below, which writes this very text.
    EXPECT_FALSE(log.Contains("method Nope"));
    EXPECT_EQ(manager.FindEngineMethod("StackTraceUtility", "Nope"), nullptr);
    EXPECT_TRUE(log.Contains("Mono Class StackTraceUtility and method Nope couldn't be found!"));
    EXPECT_NE(manager.FindMethodInEngineNamespaces("StackTraceUtility", "ExtractStackTrace"), nullptr);

    // The index lookup undoes GetImage. An image that is not in the list, such as the core
    // library, gives -1.
    EXPECT_EQ(manager.GetAssemblyIndex(manager.GetImage(1)), 1);
    EXPECT_EQ(manager.GetAssemblyIndex(mono_get_corlib()), -1);
    EXPECT_NE(manager.FindClassInImages("OrrexHostTests", "CallTargets"), nullptr);
}

TEST_F(MonoManagerTest, ClassFromNameUsesTheListedAssemblyOrLoadsByName)
{
    std::string console;
    ASSERT_EQ(Reload(console), MonoManager::kEverythingLoaded);
    MonoManager& manager = MonoTestContext::Manager();
    EXPECT_NE(manager.GetClassFromName("OrrexHostTests.dll", "OrrexHostTests", "CallTargets"), nullptr);
    EXPECT_EQ(manager.GetClassFromName("OrrexEngine.dll", "OrrexHostTests", "CallTargets"), nullptr);
    // A listed assembly is answered from the list, and its empty entry is final: there is no
    // second attempt to load it by name.
    EXPECT_EQ(manager.GetClassFromName("Missing.dll", "OrrexHostTests", "CallTargets"), nullptr) << "listed, not loaded";
    // This assembly is not listed, so it is loaded by name; when that fails too, as for the next
    // one, the answer is null.
    EXPECT_NE(manager.GetClassFromName("System.Core.dll", "System.Linq", "Enumerable"), nullptr);
    EXPECT_EQ(manager.GetClassFromName("Nowhere.dll", "X", "Y"), nullptr);
}

TEST_F(MonoManagerTest, ReloadDropsEveryWrapperOfTheOldDomain)
{
    std::string console;
    ASSERT_EQ(Reload(console), MonoManager::kEverythingLoaded);
    TestNamedObject* object = MonoTestContext::CreateNamedObject("kept");
    MonoObject* wrapper = CreateWrapperForClassID(TestNamedObject::kClassID);
    object->SetManagedTwin(wrapper);
    // The handle has to be set before the reload, or finding it at 0 afterwards would prove
    // nothing.
    ASSERT_NE(object->GetManagedHandle(), 0u);

    ASSERT_EQ(Reload(console), MonoManager::kEverythingLoaded);
    // Both traces of the old wrapper must go together. The local wrapper pointer belongs to the
    // unloaded domain and is not used again.
    EXPECT_EQ(object->GetCachedManagedTwin(), nullptr);
    EXPECT_EQ(object->GetManagedHandle(), 0u);
    Object::Destroy(object);
}

TEST_F(MonoManagerTest, StoredFormHoldsTheScriptsThenTheAssemblyNames)
{
    MonoManager& manager = MonoTestContext::Manager();
    EXPECT_EQ(FieldLayout(manager), (std::vector<std::string>{"version 2", "m_Scripts set 0", "m_AssemblyNames vector 8000"}));
    TypeTree root;
    GenerateTypeTree(manager, root, 0);
    ASSERT_EQ(root.children.size(), 2u);
    // The first child of the stored object is m_Scripts, and its first child is the array node.
    // That node holds the element count and then the element type, so back() is the type of one
    // script entry.
    const TypeTree& scriptsArray = root.children.front().children.front();
    ASSERT_EQ(scriptsArray.children.size(), 2u);
    EXPECT_EQ(std::string(scriptsArray.children.back().type.c_str()), "PPtr<MonoScript>");

    Names().assign({"OrrexEngine.dll", "Game.dll"});
    std::vector<uint8_t> expected;
    // The bytes start with a count of 0 scripts, followed by a count of 2 names and the two
    // strings.
    Append(expected, Int32Bytes(0));
    Append(expected, Int32Bytes(2));
    AppendString(expected, "OrrexEngine.dll");
    AppendString(expected, "Game.dll");
    EXPECT_EQ(ToHex(WriteObjectBytes(manager)), ToHex(expected));

    // Emptied first, so the names found after the read can have come from nothing but the bytes.
    Names().clear();
    ObjectReadResult read = ReadObjectBytes(manager, expected);
    EXPECT_TRUE(read) << read.consumed;
    // The manager's list is a different vector type, so it is copied into a plain one for the
    // comparison.
    EXPECT_EQ(std::vector<std::string>(Names().begin(), Names().end()),
              (std::vector<std::string>{"OrrexEngine.dll", "Game.dll"}));
    EXPECT_TRUE(manager.GetScripts().empty());
}
} // namespace
