/*
 * Builds small asset bundles from JSON descriptions, packs them as web data and loads them from
 * memory, a file or a stream, to check lookup, unloading, compatibility checks and refusals. The
 * JSON helpers describe the files, BuildEntries turns them into real data files in bundle order,
 * Pack makes the archive, and FromMemory or FromFile loads it. Loaded files are registered by name
 * in the persistent manager, and a bundle whose names are taken is refused. A test therefore has
 * to unload a bundle before it loads another with the same files.
 */
#include "EngineTestContext.h"

#include "PlatformDependent/CommonWebPlugin/OrrexWebStream.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Player/AssetBundle.h"
#include "Runtime/Player/AssetBundleCreateRequest.h"
#include "Runtime/Player/AssetBundleLoading.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Player/LoadedScriptLookup.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Settings/ResourceTypeQuery.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/TextAssets/TextAsset.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Support/LogCapture.h"
#include "tools/data-builder/DataBuilder.h"
#include "tools/web-data-writer/WebDataWriter.h"

#include <fstream>
#include <iterator>

namespace
{
// The loader accepts an archive by its first file, so this one has to come before heroes.shared; a
// test below swaps the two and is refused.
const char* const kMainFile = "CustomAssetBundle-heroes";
const char* const kSharedFile = "heroes.shared";

std::string TextJSON(int localID, const std::string& name)
{
    return ObjectJSON("TextAsset", localID, "{\"m_Name\": \"" + name + "\", \"m_Script\": \"text of " + name + "\"}");
}

// The index and size select a slice of the bundle's preload table, the objects to load along with
// the asset. The asset is inserted as raw JSON, so pass a finished reference.
std::string InfoJSON(int preloadIndex, int preloadSize, const std::string& asset)
{
    return "{\"preloadIndex\": " + std::to_string(preloadIndex) + ", \"preloadSize\": " +
           std::to_string(preloadSize) + ", \"asset\": " + asset + "}";
}

std::string ContainerEntryJSON(const std::string& key, const std::string& info)
{
    return "{\"first\": \"" + key + "\", \"second\": " + info + "}";
}

// The bundle's object with the given compatibility records.
std::string BundleObjectJSON(const std::string& classes = "[]", const std::string& scripts = "[]")
{
    // The slices below depend on this order: places 0 to 2 are the prefab, its transform and the
    // notes, place 3 is the intro text and place 4 the shared text.
    const std::string preload = "[" + RefJSON(2) + ", " + RefJSON(3) + ", " + RefJSON(4) + ", " + RefJSON(5) + ", " +
                                RefJSON(1, kSharedFile) + "]";
    // The key "intro" is there twice on purpose, once for each file, to show which entry a lookup
    // takes. Keys are lower case, while the tests ask in mixed case.
    const std::string container =
        "[" + ContainerEntryJSON("hero", InfoJSON(0, 3, RefJSON(2))) + ", " +
        ContainerEntryJSON("intro", InfoJSON(3, 1, RefJSON(5))) + ", " +
        ContainerEntryJSON("intro", InfoJSON(4, 1, RefJSON(1, kSharedFile))) + "]";
    // The main asset is the intro text with a slice of two, so it brings the shared text as well.
    // The intro's own container entry has a slice of one and does not.
    return ObjectJSON("AssetBundle", 1,
                      "{\"m_Name\": \"heroes\", \"m_PreloadTable\": " + preload + ", \"m_Container\": " + container +
                          ", \"m_MainAsset\": " + InfoJSON(3, 2, RefJSON(5)) + ", \"m_ScriptCompatibility\": " +
                          scripts + ", \"m_ClassCompatibility\": " + classes + "}");
}

// A prefab (game object 2, transform 3) that needs the notes (4), the intro
// text (5) and, in the second file, a shared text.
std::vector<std::string> HeroFiles(const std::string& bundleObject = BundleObjectJSON())
{
    // The main file is listed first and the shared one second; tests that rename or copy
    // entries[1] mean the shared file.
    return {FileJSON(kMainFile,
                     {bundleObject,
                      ObjectJSON("GameObject", 2,
                                 "{\"m_Component\": [{\"first\": 4, \"second\": " + RefJSON(3) +
                                     "}], \"m_Name\": \"Hero\"}"),
                      ObjectJSON("Transform", 3, "{\"m_GameObject\": " + RefJSON(2) + "}"), TextJSON(4, "Notes"),
                      TextJSON(5, "Intro")}),
            FileJSON(kSharedFile, {TextJSON(1, "Shared")})};
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. A file that
    // can't be opened gives an empty vector.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Answers the script check for a single known script, Game.Player. The hash is static because Find
// is installed as a plain function pointer and can carry no state; it keeps its value between
// tests, so a test that needs one sets it.
struct LookupStandIn
{
    static uint32_t hash;
    static bool Find(const std::string& className, const std::string& nameSpace, const std::string& assemblyName,
                     LoadedScriptFacts* facts)
    {
        // For an unknown script the facts stay untouched and the result is false, which the check
        // takes as nothing to compare with, not as a mismatch.
        if (className != "Player" || nameSpace != "Game" || assemblyName != "Assembly-CSharp.dll")
            return false;
        facts->fullClassName = "Game.Player";
        facts->propertiesHash = hash;
        return true;
    }
};
uint32_t LookupStandIn::hash = 0;

class AssetBundleTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        SetLoadedScriptLookupForTests(&LookupStandIn::Find);
    }
    void TearDown() override
    {
        // The lookup is global, so it is taken out again here and can't affect tests of other
        // fixtures.
        SetLoadedScriptLookupForTests(nullptr);
        EngineTest::TearDown();
    }

    // The described files, built apart from the data folder, as bundle
    // entries in bundle order.
    std::vector<WebDataEntry> BuildEntries(const std::vector<std::string>& files)
    {
        std::string text = "{\"files\": [";
        for (size_t i = 0; i < files.size(); ++i)
            text += (i != 0 ? ", " : "") + files[i];
        text += "]}";
        // The counter gives each build its own folder, so files of an earlier build with the same
        // names are not overwritten.
        const std::string folder = m_Bundles / std::to_string(m_BuildCount++);
        std::string error;
        EXPECT_TRUE(BuildDataFilesFromText(text, "bundle description", folder, &error)) << error;
        std::vector<WebDataEntry> entries;
        for (const std::string& file : files)
        {
            // This relies on FileJSON placing the file name from character 10 up to the next
            // quote. A change to the text it opens with would break the cut.
            const std::string name = file.substr(10, file.find('"', 10) - 10);
            entries.push_back({name, ReadBytes(folder + "/" + name)});
        }
        // Entries a test appends afterwards stay behind the ordered ones, so their indices can be
        // counted from 2 for the hero files.
        OrderBundleEntries(entries);
        return entries;
    }

    // Loading from memory is used with either form, but loading from a file takes only the
    // uncompressed one, so callers of FromFile pass false.
    std::vector<uint8_t> Pack(const std::vector<WebDataEntry>& entries, bool compressed = true)
    {
        WebDataWriteOptions options;
        options.compressed = compressed;
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(WriteWebData(entries, options, &bytes, &error)) << error;
        return bytes;
    }

    // Through the request, as AssetBundle.CreateFromMemory does.
    AssetBundle* FromMemory(const std::vector<uint8_t>& bytes)
    {
        AssetBundleCreateRequest* request = AssetBundleCreateRequest::Create(bytes.data(), bytes.size());
        // Creating the request just queues the load; running the queue completes it. The ID is
        // read before Release, after which the request may be gone. A refused bundle comes back as
        // null.
        GetPreloadManager().RunQueueUntilEmpty();
        EXPECT_TRUE(request->IsDone());
        EXPECT_EQ(request->GetProgress(), 1.0f);
        const int id = request->GetAssetBundleID();
        request->Release();
        return DynamicObjectCast<AssetBundle>(ResolveInstanceID(id));
    }

    AssetBundle* FromFile(const std::vector<uint8_t>& bytes)
    {
        const std::string path = m_Bundles / ("file" + std::to_string(m_BuildCount++) + ".orrex3d");
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the loader opens the path.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return LoadAssetBundleFromFile(path);
    }

    // Looks only among the objects in memory and never loads one, so a test can tell what a call
    // has brought in.
    bool IsLive(const std::string& file, int localID)
    {
        return Object::FindByInstanceIDNoLock(ID(file, localID)) != nullptr;
    }

    TemporaryFolder m_Bundles;
    // Shared by build folders and bundle files, so neither repeats a name within a test.
    int m_BuildCount = 0;
};

std::vector<int> ClassIDsOf(const vector_labeled<Object*>& objects)
{
    std::vector<int> ids;
    for (Object* object : objects)
        ids.push_back(object->GetClassID());
    return ids;
}
} // namespace

TEST_F(AssetBundleTest, FromMemoryOrFromAFileABundleFindsItsAssetsByNameAndType)
{
    for (bool fromFile : {false, true})
    {
        SCOPED_TRACE(fromFile ? "from a file" : "from memory");
        const std::vector<WebDataEntry> entries = BuildEntries(HeroFiles());
        // The file loader needs the uncompressed form. Both paths must then give the same results,
        // so the checks below are shared.
        AssetBundle* bundle = fromFile ? FromFile(Pack(entries, false)) : FromMemory(Pack(entries));
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle->GetInstanceID(), ID(kMainFile, 1));
        EXPECT_EQ(bundle->GetHideFlags(), 4);

        ClassIDResourceQuery texts(ClassID::TextAsset);
        ClassIDResourceQuery transforms(ClassID::Transform);
        EXPECT_TRUE(bundle->Contains("HERO"));
        EXPECT_FALSE(bundle->Contains("villain"));
        EXPECT_EQ(bundle->Load("villain", texts), nullptr);
        EXPECT_EQ(bundle->Load("hero", texts), nullptr) << "a prefab without a text";
        // The entry "hero" exists, but its prefab holds no text. Object 4, a text in the entry's
        // preload slice, is neither returned nor loaded.
        EXPECT_FALSE(IsLive(kMainFile, 4));

        // The entry names the game object, yet a query for a transform gets its component, object
        // 3. Loading the slice at places 0 to 2 also brings object 4 but leaves object 5 alone.
        Object* transform = bundle->Load("Hero", transforms);
        ASSERT_NE(transform, nullptr);
        EXPECT_EQ(transform->GetInstanceID(), ID(kMainFile, 3));
        EXPECT_TRUE(IsLive(kMainFile, 4)) << "the entry's preload slice";
        EXPECT_FALSE(IsLive(kMainFile, 5)) << "not in its slice";

        // Two entries under one name: the first that matches.
        Object* intro = bundle->Load("InTrO", texts);
        ASSERT_NE(intro, nullptr);
        EXPECT_EQ(intro->GetInstanceID(), ID(kMainFile, 5));

        ClassIDResourceQuery anything(ClassID::Object);
        vector_labeled<Object*> all;
        // The prefab gives two results and the two intro entries one each. The notes are in memory
        // but have no container entry, so they are not among them.
        bundle->LoadAll(anything, &all);
        EXPECT_EQ(ClassIDsOf(all), (std::vector<int>{ClassID::GameObject, ClassID::Transform, ClassID::TextAsset,
                                                     ClassID::TextAsset}))
            << "the prefab's game object, then its first component";
        EXPECT_EQ(all[3]->GetInstanceID(), ID(kSharedFile, 1)) << "from the second file";

        // Without this the second pass would find the same file names still open and be refused.
        bundle->Unload(true);
        EXPECT_FALSE(IsLive(kMainFile, 1));
        EXPECT_FALSE(GetPersistentManager()->IsStreamLoaded(kMainFile));
        EXPECT_FALSE(GetPersistentManager()->IsStreamLoaded(kSharedFile));
    }
}

TEST_F(AssetBundleTest, TheMainAssetLoadsItsSliceUnlessItIsLiveAlready)
{
    AssetBundle* bundle = FromMemory(Pack(BuildEntries(HeroFiles())));
    ASSERT_NE(bundle, nullptr);
    // Loads the main asset directly, without its slice. GetMainAsset then finds it in memory and
    // returns it, so the shared text is still not loaded.
    ASSERT_NE(Load(kMainFile, 5), nullptr);
    Object* main = bundle->GetMainAsset();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetInstanceID(), ID(kMainFile, 5));
    EXPECT_FALSE(IsLive(kSharedFile, 1)) << "the main asset was in memory: nothing more loads";

    // Passing true also deletes the text loaded above, so the second half starts with the main
    // asset out of memory and has to load both places of its slice.
    bundle->Unload(true);
    bundle = FromMemory(Pack(BuildEntries(HeroFiles())));
    ASSERT_NE(bundle, nullptr);
    ASSERT_NE(bundle->GetMainAsset(), nullptr);
    EXPECT_TRUE(IsLive(kSharedFile, 1)) << "its slice";
    bundle->Unload(true);
}

TEST_F(AssetBundleTest, UnloadingKeepsOrDeletesWhatWasLoadedFromTheBundle)
{
    ClassIDResourceQuery texts(ClassID::TextAsset);
    for (bool unloadAll : {false, true})
    {
        SCOPED_TRACE(unloadAll);
        AssetBundle* bundle = FromMemory(Pack(BuildEntries(HeroFiles())));
        ASSERT_NE(bundle, nullptr);
        TextAsset* intro = static_cast<TextAsset*>(bundle->Load("intro", texts));
        ASSERT_NE(intro, nullptr);
        // The IDs are taken before the unload, since afterwards the pointers may refer to deleted
        // objects.
        const int introID = intro->GetInstanceID();
        const int bundleID = bundle->GetInstanceID();
        bundle->Unload(unloadAll);
        EXPECT_EQ(Object::FindByInstanceIDNoLock(bundleID), nullptr);
        EXPECT_FALSE(GetPersistentManager()->IsStreamLoaded(kMainFile));
        Object* kept = Object::FindByInstanceIDNoLock(introID);
        if (unloadAll)
        {
            EXPECT_EQ(kept, nullptr);
        }
        else
        {
            // Unload(false) leaves the same object with its content, but cuts its link to the
            // closed file, so its path is empty.
            ASSERT_EQ(kept, intro);
            EXPECT_EQ(intro->GetScript(), "text of Intro");
            EXPECT_EQ(GetPersistentManager()->GetPathNameForInstanceID(introID), "") << "no file behind it";
            // No bundle owns the text any more, so the test deletes it; otherwise it would still
            // hold its instance ID in the next pass.
            Object::DestroyLocked(intro);
        }
    }
}

TEST_F(AssetBundleTest, BytesThatAreNoWebDataFileFinishTheRequestAtOnce)
{
    const std::vector<uint8_t> bytes = Pack(BuildEntries(HeroFiles()));
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // The first 30 bytes are a correct start that ends too early, which is reported as incomplete.
    // Forty times 'x' is wrong from the start, which is a parsing error.
    const Case cases[] = {
        {"truncated", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 30), "Asset bundle is incomplete"},
        {"malformed", std::vector<uint8_t>(40, 'x'), "Error parsing asset bundle"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        AssetBundleCreateRequest* request = AssetBundleCreateRequest::Create(c.bytes.data(), c.bytes.size());
        // The request is done right after Create, without the preload queue being run. ID 0 stands
        // for no bundle.
        EXPECT_TRUE(request->IsDone());
        EXPECT_EQ(request->GetProgress(), 1.0f);
        EXPECT_EQ(request->GetAssetBundleID(), 0);
        EXPECT_EQ(request->GetStream(), nullptr);
        EXPECT_FALSE(GetPreloadManager().IsLoading()) << "never queued";
        EXPECT_EQ(log.Messages(), std::vector<std::string>{c.error});
        request->Release();
    }
}

TEST_F(AssetBundleTest, AStreamGivesTheSameBundleTwiceAndAnotherBundleMayNotShareItsFiles)
{
    const std::vector<uint8_t> bytes = Pack(BuildEntries(HeroFiles()));
    OrrexWebStream* stream = OrrexWebStream::Create(nullptr, 0);
    // This is the test's own reference. It is released once the bundle exists, and from then on
    // the bundle's reference keeps the stream alive.
    stream->Retain();
    // The last argument marks the end of the download, and WaitAndUpdate then finishes the stream
    // before a bundle is made from it.
    stream->FeedDownloadedData(bytes.data(), bytes.size(), true);
    stream->WaitAndUpdate();
    AssetBundle* bundle = LoadAssetBundleFromStream(stream, "first");
    ASSERT_NE(bundle, nullptr);
    // A stream that already has a bundle returns it again, so the name check against loaded files
    // does not refuse it.
    EXPECT_EQ(LoadAssetBundleFromStream(stream, "first"), bundle);
    stream->Release();
    ASSERT_EQ(bundle->GetSourceStream(), stream) << "the bundle holds its own reference";

    // Another bundle with a file of the same name.
    std::vector<WebDataEntry> other = BuildEntries({FileJSON("CustomAssetBundle-other", {TextJSON(1, "Other")}),
                                                   FileJSON(kSharedFile, {TextJSON(1, "Shared")})});
    LogCapture log;
    // Just the second file's name clashes, yet the first is not opened either: the names are
    // checked before any file is. A bundle from memory has no address, hence '<unknown>' in the
    // message.
    EXPECT_EQ(FromMemory(Pack(other)), nullptr);
    EXPECT_TRUE(log.Contains("The asset bundle '<unknown>' can't be loaded because another asset bundle with the same "
                             "files are already loaded"));
    EXPECT_FALSE(GetPersistentManager()->IsStreamLoaded("CustomAssetBundle-other")) << "nothing of it opened";
    ClassIDResourceQuery texts(ClassID::TextAsset);
    EXPECT_NE(bundle->Load("intro", texts), nullptr) << "the first is intact";
    EXPECT_TRUE(GetPersistentManager()->IsStreamLoaded(kSharedFile));
    bundle->Unload(true);
}

TEST_F(AssetBundleTest, TheCompatibilityChecksReportEveryMismatch)
{
    // Class 49 is TextAsset, and 4660 is hexadecimal 1234, the form in which the warning below
    // prints it.
    Build({FileJSON("mainData",
                    {ObjectJSON("BuildSettings", 12, "{\"runtimeClassHashes\": [{\"first\": 49, \"second\": 4660}]}")})});
    SetManagerInTable(kBuildSettingsIndex, Load("mainData", 12));
    ASSERT_EQ(GetBuildSettings().GetRuntimeClassHash(ClassID::TextAsset), 4660u);
    LookupStandIn::hash = 7;

    {
        SCOPED_TRACE("a class the build settings do not list, a script the host has not loaded");
        LogCapture log;
        // Neither class 4 nor the script Enemy has a known hash to compare with. Such records pass
        // without a log entry.
        AssetBundle* bundle = FromMemory(Pack(BuildEntries(HeroFiles(BundleObjectJSON(
            "[{\"first\": 4, \"second\": 43690}]",
            "[{\"className\": \"Enemy\", \"nameSpace\": \"Game\", \"assemblyName\": \"Assembly-CSharp.dll\", "
            "\"hash\": 1}]")))));
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(log.Count(), 0u);
        bundle->Unload(true);
    }
    {
        SCOPED_TRACE("both mismatch");
        LogCapture log;
        // 39321 is hexadecimal 9999 against the supported 1234, and the script's hash 5 stands
        // against 7. The first mismatch does not end the check.
        AssetBundle* bundle = FromMemory(Pack(BuildEntries(HeroFiles(BundleObjectJSON(
            "[{\"first\": 49, \"second\": 39321}]",
            "[{\"className\": \"Player\", \"nameSpace\": \"Game\", \"assemblyName\": \"Assembly-CSharp.dll\", "
            "\"hash\": 5}]")))));
        EXPECT_EQ(bundle, nullptr);
        const std::vector<CapturedLogEntry> entries = log.Entries();
        // Both warnings come first, class then script, followed by the two errors in the same
        // order.
        ASSERT_EQ(entries.size(), 4u);
        EXPECT_EQ(entries[0].message, "AssetBundle loading failed because the TextAsset class serialization hash does "
                                      "not match. Supported: 00001234, loading: 00009999\n");
        EXPECT_EQ(entries[0].mode, kWarningMode);
        EXPECT_EQ(entries[1].message, "AssetBundle loading failed because the Game.Player script serialization hash "
                                      "does not match. Supported: 00000007, loading: 00000005\n");
        EXPECT_EQ(entries[1].mode, kWarningMode);
        EXPECT_NE(entries[2].message.find("contains run-time classes of incompatible version"), std::string::npos);
        EXPECT_EQ(entries[2].mode, kErrorMode);
        EXPECT_NE(entries[3].message.find("references scripts that are not compatible"), std::string::npos);
        // The check reads the bundle object, so the files are open by then and a refusal has to
        // close them and delete the object.
        EXPECT_FALSE(GetPersistentManager()->IsStreamLoaded(kMainFile)) << "unloaded with its files";
        EXPECT_FALSE(IsLive(kMainFile, 1));
    }
}

TEST_F(AssetBundleTest, TheScriptCheckComparesTheScriptingManagersScriptAssets)
{
    // With the fixture's lookup removed the default one is used, which goes through the script
    // assets listed by the scripting manager.
    SetLoadedScriptLookupForTests(nullptr);
    Build({FileJSON("mainData", {ObjectJSON("MonoScript", 20,
                                            "{\"m_Name\": \"Player\", \"m_PropertiesHash\": 7, \"m_ClassName\": "
                                            "\"Player\", \"m_Namespace\": \"Game\", \"m_AssemblyName\": "
                                            "\"Assembly-CSharp.dll\"}")})});
    auto record = [](const std::string& className, int hash) {
        return "[{\"className\": \"" + className + "\", \"nameSpace\": \"Game\", \"assemblyName\": "
               "\"Assembly-CSharp.dll\", \"hash\": " + std::to_string(hash) + "}]";
    };
    {
        SCOPED_TRACE("no scripting manager: no script to compare with");
        LogCapture log;
        // Hash 5 differs from the asset's 7, but without a manager the asset is not found, so the
        // bundle loads silently.
        AssetBundle* bundle = FromMemory(Pack(BuildEntries(HeroFiles(BundleObjectJSON("[]", record("Player", 5))))));
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(log.Count(), 0u);
        bundle->Unload(true);
    }
    // Loaded before the manager exists, so that it resolves no class.
    MonoScript* script = DynamicObjectCast<MonoScript>(Load("mainData", 20));
    ASSERT_NE(script, nullptr);
    MonoManager* manager = static_cast<MonoManager*>(
        Object::CreateByClassID(ClassID::MonoManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerInTable(kMonoManagerIndex, manager);
    // The check sees only scripts in this list, so having the asset in memory would not be enough.
    manager->GetScripts().insert(MonoScriptPPtr(script));

    struct Case
    {
        const char* name;
        const char* className;
        int hash;
        bool loads;
    };
    // Only a listed script with a different hash refuses the bundle. Enemy has hash 5 too, but
    // nothing to be compared with.
    const Case cases[] = {
        {"the same hash", "Player", 7, true},
        {"a script the manager does not list", "Enemy", 5, true},
        {"another hash", "Player", 5, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        AssetBundle* bundle =
            FromMemory(Pack(BuildEntries(HeroFiles(BundleObjectJSON("[]", record(c.className, c.hash))))));
        EXPECT_EQ(bundle != nullptr, c.loads);
        if (c.loads)
        {
            EXPECT_EQ(log.Count(), 0u);
            bundle->Unload(true);
            continue;
        }
        EXPECT_TRUE(log.Contains("AssetBundle loading failed because the Game.Player script serialization hash does not "
                                 "match. Supported: 00000007, loading: 00000005\n"));
        EXPECT_TRUE(log.Contains("references scripts that are not compatible with the currently loaded ones"));
    }
    // The table slot is emptied before the manager is destroyed, so that it never points to a
    // deleted object.
    SetManagerInTable(kMonoManagerIndex, nullptr);
    Object::DestroyLocked(manager);
}

TEST_F(AssetBundleTest, ABundleMayNotUseTheApplicationsFileNames)
{
    Build({FileJSON("mainData", {TextJSON(3, "Settings")}), FileJSON("sharedassets0.assets", {TextJSON(1, "Kept")})});
    // Loading an object opens mainData, so there is an open file that a bundle could replace. Its
    // address is kept and compared at the end.
    ASSERT_NE(Load("mainData", 3), nullptr);
    const SerializedFile* mainData = GetPersistentManager()->GetSerializedFile("mainData");
    for (const char* name : {"mainData", "MAINDATA", "level0", "sharedassets3.assets", "library/orrex default resources",
                             "sharedassets0.assets"})
    {
        SCOPED_TRACE(name);
        std::vector<WebDataEntry> entries = BuildEntries(HeroFiles());
        // Only the second entry is renamed, so the archive still starts as a bundle. No level0 or
        // sharedassets3.assets has been built here, so those are refused by name, not because they
        // are open; MAINDATA shows that case does not matter.
        entries[1].name = name;
        LogCapture log;
        EXPECT_EQ(FromMemory(Pack(entries)), nullptr);
        EXPECT_TRUE(log.Contains("can't be loaded because another asset bundle with the same files are already loaded"));
        EXPECT_FALSE(GetPersistentManager()->IsStreamLoaded(kMainFile));
    }
    EXPECT_EQ(GetPersistentManager()->GetSerializedFile("mainData"), mainData) << "nothing replaced";
    EXPECT_FALSE(GetPersistentManager()->IsStreamLoaded("level0"));
}

TEST_F(AssetBundleTest, ALoadThatFailsPartWayClosesItsFilesSoTheFixedBundleLoads)
{
    std::vector<WebDataEntry> entries = BuildEntries(HeroFiles());
    // The third entry starts as a correct copy of the shared file. Its bytes are then overwritten
    // at the same length, so two files open before the third one fails.
    entries.push_back({"zzz.assets", entries[1].bytes});
    const std::vector<uint8_t> good = entries.back().bytes;
    entries.back().bytes.assign(good.size(), 0x5A);
    {
        LogCapture log;
        EXPECT_EQ(FromMemory(Pack(entries)), nullptr);
        EXPECT_TRUE(log.Contains("The asset bundle '<unknown>' can't be loaded because it was not built with the right "
                                 "version or build target."));
        EXPECT_FALSE(GetPersistentManager()->IsStreamLoaded(kMainFile));
        EXPECT_FALSE(GetPersistentManager()->IsStreamLoaded(kSharedFile));
    }
    entries.back().bytes = good;
    // The names are the same as in the failed load. Had it left a file open, this bundle would be
    // refused as already loaded.
    AssetBundle* bundle = FromMemory(Pack(entries));
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(GetPersistentManager()->IsStreamLoaded("zzz.assets"));
    bundle->Unload(true);
}

TEST_F(AssetBundleTest, AnArchiveThatIsNoBundleIsRefused)
{
    std::vector<WebDataEntry> entries = BuildEntries(HeroFiles());
    // Puts the shared file first. The contents are unchanged, so the order alone makes both
    // loaders refuse the archive.
    std::swap(entries[0], entries[1]);
    LogCapture log;
    EXPECT_EQ(FromMemory(Pack(entries)), nullptr) << "the bundle's file is not the first";
    EXPECT_EQ(FromFile(Pack(entries, false)), nullptr);
    EXPECT_EQ(log.CountContaining("The orrex3d file is not a valid asset bundle."), 2u);

    log.Clear();
    // The archive is a correct bundle, but compressed, so the loader stops at the format id,
    // before it looks at the files.
    EXPECT_EQ(FromFile(Pack(BuildEntries(HeroFiles()), true)), nullptr);
    EXPECT_TRUE(log.Contains("This asset bundle was not created with UncompressedAssetBundle flag, expected id "
                             "'OrrexRaw', got 'OrrexWeb'"));
    EXPECT_EQ(LoadAssetBundleFromFile(m_Bundles / "missing.orrex3d"), nullptr);
}

TEST_F(AssetBundleTest, APlainBundleFileThatClaimsMoreThanItHoldsIsRefused)
{
    const std::vector<uint8_t> file = Pack(BuildEntries(HeroFiles()), false);
    // One level: the directory length follows the level table and the
    // complete file size.
    const size_t directoryLengthOffset = 43 + 8 + 4;
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> bigHeader = file;
    // The header's own size is stored at byte 31. One more than the file length is the smallest
    // value that points past the end.
    WriteBigEndian32(&bigHeader[31], uint32_t(file.size() + 1));
    std::vector<uint8_t> bigDirectory = file;
    // The length sits at 43 + 8 + 4 = byte 55. A directory as long as the whole file can't fit
    // behind that point.
    WriteBigEndian32(&bigDirectory[directoryLengthOffset], uint32_t(file.size()));
    const Case cases[] = {
        {"shorter than 43 bytes", std::vector<uint8_t>(file.begin(), file.begin() + 42)},
        {"header size past the end", bigHeader},
        {"directory past the end", bigDirectory},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(FromFile(c.bytes), nullptr);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Error while reading asset bundle header!"});
    }
}

TEST_F(AssetBundleTest, AnArchiveWithoutABundleObjectGetsAnEmptyBundle)
{
    // Local ID 1, where the hero files have their bundle object, is a text here, so the loader has
    // to make an empty bundle itself.
    const std::vector<WebDataEntry> entries = BuildEntries({FileJSON("BuildPlayer-Level", {TextJSON(1, "Only")})});
    AssetBundle* bundle = FromMemory(Pack(entries));
    ASSERT_NE(bundle, nullptr);
    EXPECT_LT(bundle->GetInstanceID(), 0) << "made at run time";
    // The text is in the file, but an empty bundle has no container entries, so it can't be found
    // by name.
    EXPECT_FALSE(bundle->Contains("only"));
    EXPECT_EQ(bundle->GetMainAsset(), nullptr);
    EXPECT_EQ(bundle->GetSourceStream()->GetAssetBundleID(), bundle->GetInstanceID());
    EXPECT_TRUE(GetPersistentManager()->IsStreamLoaded("BuildPlayer-Level"));
    // Even with false, which keeps loaded objects, the file behind the bundle is closed.
    bundle->Unload(false);
    EXPECT_FALSE(GetPersistentManager()->IsStreamLoaded("BuildPlayer-Level"));
}

TEST_F(AssetBundleTest, ResourceImagesAreServedToTheirFileAndNotOpenedAsFiles)
{
    for (bool fromFile : {false, true})
    {
        SCOPED_TRACE(fromFile ? "from a file" : "from memory");
        std::vector<WebDataEntry> entries = BuildEntries(HeroFiles());
        // The pattern shifts by one every 1000 bytes, so it does not simply repeat every 256 bytes
        // and a block served from the wrong place would show.
        std::vector<uint8_t> streamedBytes(250000);
        for (size_t i = 0; i < streamedBytes.size(); ++i)
            streamedBytes[i] = uint8_t(i * 7 + i / 1000);
        // The suffix is added to a file's full name, which ties the image to that file. This is
        // entries[2], the one compared below.
        entries.push_back({std::string(kSharedFile) + ".resS", streamedBytes});
        entries.push_back({std::string(kSharedFile) + ".res", {1, 2, 3}});
        AssetBundle* bundle = fromFile ? FromFile(Pack(entries, false)) : FromMemory(Pack(entries));
        ASSERT_NE(bundle, nullptr);
        EXPECT_FALSE(GetPersistentManager()->IsStreamLoaded(std::string(kSharedFile) + ".resS"));
        const SerializedFile* shared = GetPersistentManager()->GetSerializedFile(kSharedFile);
        ASSERT_NE(shared, nullptr);
        const ResourceImage* streamed = shared->GetResourceImage(kResourceImageStreamed);
        ASSERT_NE(streamed, nullptr);
        // Given both ends, std::equal compares the lengths as well as the bytes.
        EXPECT_TRUE(std::equal(streamed->data, streamed->data + streamed->size, entries[2].bytes.begin(),
                               entries[2].bytes.end()));
        ASSERT_NE(shared->GetResourceImage(kResourceImageDefault), nullptr);
        EXPECT_EQ(shared->GetResourceImage(kResourceImageDefault)->size, 3u);
        EXPECT_EQ(shared->GetResourceImage(kResourceImageGPU), nullptr);
        vector_labeled<std::string> files;
        // The image entries are not listed, since they were never opened as serialized files.
        ASSERT_TRUE(bundle->GetSerializedFileNames(files));
        EXPECT_EQ(files, (vector_labeled<std::string>{kMainFile, kSharedFile}));
        bundle->Unload(true);
    }
}

TEST_F(AssetBundleTest, ThePlayerLoopUpdatesEveryLiveWebStream)
{
    // The player loop calls this through a table of hooks, so the test first makes sure that the
    // hook is set.
    ASSERT_EQ(GetFrameSubsystems().updateAllWebStreams, &UpdateAllWebStreams);
    const std::vector<uint8_t> bytes = Pack(BuildEntries(HeroFiles()));
    OrrexWebStream* stream = OrrexWebStream::Create(nullptr, 0);
    stream->Retain();
    stream->FeedDownloadedData(bytes.data(), bytes.size(), true);
    // The data is processed outside this thread, so the test polls. The error check ends the wait
    // if processing fails, and the lines below then report it.
    while (!stream->IsProcessingFinished() && !stream->HasError())
        Thread::Sleep(0.01);
    // Finished processing does not yet make the stream ready; that happens in the frame update,
    // which is why the update must run for each live stream.
    EXPECT_FALSE(stream->IsReady());
    RunFrameStep(GetFrameSubsystems().updateAllWebStreams);
    EXPECT_TRUE(stream->IsReady());
    EXPECT_EQ(stream->GetFileStream()->GetDirectory().size(), 2u);
    stream->Release();
}
