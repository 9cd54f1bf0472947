/*
 * Runs level and asset-bundle loads through the preload manager against data files built in a
 * temporary folder, and checks what reaches the level switch. The fixture puts recorders in place
 * of the three level completions, so a finished level load ends in Record, which appends a
 * snapshot to g_Completions. A test writes its files first, creates the operation, drives the
 * queue from the main thread with RunQueueUntilEmpty or Update, and then reads the snapshots. The
 * recorders are plain functions without user data, which is why the snapshots and the watched
 * operation are file-wide and reset in SetUp.
 */
#include "PlayerTestContext.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Player/PreloadData.h"
#include "Runtime/Player/PreloadLevelOperation.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Core/Threads/CurrentThread.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "tools/data-builder/DataBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace
{
// These two classes count as level managers below: a replacing load passes both to the switch, an
// additive load only the lightmap settings.
const int kSceneClassID = 29;
const int kLightmapSettingsClassID = 157;

// One completion call, copied while it runs. With no watched operation, progress stays -1 and done
// stays true, values that the checks for 0.9 and false would reject.
struct Completion
{
    std::string mode;
    int levelIndex = -1;
    std::string path;
    std::vector<int> ids;
    bool onMainThread = false;
    float progress = -1.0f;
    bool done = true;
};
std::vector<Completion> g_Completions;
// Not owned. A test sets it after LoadLevel and before it runs the queue, and keeps its own
// reference until the completion has run.
PreloadManagerOperation* g_Watched = nullptr;

void Record(const char* mode, int levelIndex, const std::string& path, const InstanceIDList& ids)
{
    Completion completion;
    completion.mode = mode;
    completion.levelIndex = levelIndex;
    completion.path = path;
    completion.ids.assign(ids.begin(), ids.end());
    completion.onMainThread = CurrentThreadIsMainThread();
    // The operation is sampled from inside its own completion, the one moment when loading is over
    // but the operation is not yet done; after the queue run it reads 1.0 and done.
    if (g_Watched != nullptr)
    {
        completion.progress = g_Watched->GetProgress();
        completion.done = g_Watched->IsDone();
    }
    g_Completions.push_back(completion);
    // What the engine's level switch does first with the loaded objects.
    GetPersistentManager()->IntegrateAllThreadedObjects();
}

void RecordReplace(int levelIndex, const std::string& path, const InstanceIDList& managers)
{
    Record("replace", levelIndex, path, managers);
}
// This completion receives no level index, so -1 is stored. Its list holds the loaded objects,
// while the other two receive only the level managers.
void RecordAdditive(const std::string& path, const InstanceIDList& loaded)
{
    Record("additive", -1, path, loaded);
}
void RecordFirst(const InstanceIDList& managers)
{
    Record("first", -1, "", managers);
}

// Maps instance IDs to class IDs in the same order, so that expectations need not know which IDs
// were handed out. An ID without a live object gives -1 and shows up as a mismatch; the lookup
// does not load it.
std::vector<int> ClassesOf(const std::vector<int>& ids)
{
    std::vector<int> classes;
    for (int id : ids)
    {
        Object* object = Object::FindByInstanceIDNoLock(id);
        classes.push_back(object != nullptr ? object->GetClassID() : -1);
    }
    return classes;
}

// A folder of data files as the base directory, a path-name persistent
// manager, and recorders for the three level completions.
class PreloadLevelOperationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Record asks whether it runs on the main thread, so the thread that runs the test has to
        // be registered as such first.
        SetMainThreadID(GetCurrentThreadID());
        m_PreviousBase = GetBaseDirectory();
        // File names such as "level1" are given without a folder and resolve against this global
        // directory, so the previous one is kept for TearDown.
        SetBaseDirectory(m_Folder.Path());
        m_Persistent.reset(new PathNamePersistentManager(2));
        g_Completions.clear();
        g_Watched = nullptr;
        GetLevelLoadCompletions() = LevelLoadCompletions{&RecordReplace, &RecordAdditive, &RecordFirst};
    }

    void TearDown() override
    {
        // The preload manager goes first, because its loading thread works with the persistent
        // manager, the files and the completions that are taken down after it.
        ReleasePreloadManager();
        GetLevelLoadCompletions() = LevelLoadCompletions();
        vector_labeled<Object*> objects;
        Object::FindAllDerivedObjectPointers(ClassID::Object, &objects, false);
        for (Object* object : objects)
        {
            // Objects with a zero or negative instance ID are left alone. The pointers were
            // collected beforehand, so destroying does not disturb the search.
            if (object->GetInstanceID() > 0)
                Object::DestroyLocked(object);
        }
        m_Persistent.reset();
        SetBaseDirectory(m_PreviousBase);
    }

    void BuildDescription(const std::string& json)
    {
        // An ASSERT in a helper leaves only the helper, not the test that called it; the builder's
        // message is attached to the failure.
        std::string error;
        ASSERT_TRUE(BuildDataFilesFromText(json, "test description", m_Folder.Path(), &error)) << error;
    }

    // A level file of run-time objects of the given classes, local IDs 1...
    void WriteLevel(const std::string& name, const std::vector<int>& classIDs)
    {
        SerializedFileWriter writer;
        std::vector<Object*> made;
        for (size_t i = 0; i < classIDs.size(); ++i)
        {
            Object* object = Object::CreateByClassID(classIDs[i], 0, kMemBaseObject, kCreateObjectDefault);
            ASSERT_NE(nullptr, object) << classIDs[i];
            // Local IDs follow the position in classIDs, starting at 1: in kLevelClasses the scene
            // object at index 1 gets local ID 2.
            writer.AddObject(int(i) + 1, *object);
            made.push_back(object);
        }
        ASSERT_TRUE(writer.WriteToFile(m_Folder / name));
        // The originals live until the file is written and are then destroyed, so they do not mix
        // with the objects that the load creates.
        for (Object* object : made)
            Object::DestroyLocked(object);
    }

    // A shared-assets file whose preload list names its two game objects.
    void BuildSharedAssets(const std::string& name)
    {
        // The preload list names local ID 3 before 2, against the order of the objects in the
        // file, so a load that sorted the list or walked the file instead would be noticed.
        BuildDescription("{\"files\": [{\"name\": \"" + name +
                         "\", \"objects\": ["
                         "{\"class\": \"PreloadData\", \"localID\": 1, \"fields\": {\"m_Assets\": "
                         "[{\"localID\": 3}, {\"localID\": 2}]}},"
                         "{\"class\": \"GameObject\", \"localID\": 2, \"fields\": {\"m_Name\": \"first\"}},"
                         "{\"class\": \"GameObject\", \"localID\": 3, \"fields\": {\"m_Name\": \"second\"}}]}]}");
    }

    // Declared before the persistent manager and so destroyed after it, which keeps the files in
    // place as long as something may read them.
    TemporaryFolder m_Folder;
    std::string m_PreviousBase;
    std::unique_ptr<PathNamePersistentManager> m_Persistent;
};

// Covers each way an object can be treated. A replacing load drops only the TimeManager and keeps
// four of the five; an additive load drops the scene object as well and keeps three.
const std::vector<int> kLevelClasses = {ClassID::GameObject, kSceneClassID, ClassID::TimeManager,
                                        kLightmapSettingsClassID, ClassID::GameObject};

TEST_F(PreloadLevelOperationTest, ReplacingLoadHandsItsLevelManagersToTheSwitch)
{
    WriteLevel("level1", kLevelClasses);
    BuildSharedAssets("sharedassets1.assets");
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel("level1", "sharedassets1.assets", 1, kReplaceLevel, false);
    g_Watched = operation;
    GetPreloadManager().RunQueueUntilEmpty();

    ASSERT_EQ(1u, g_Completions.size());
    const Completion& completion = g_Completions[0];
    EXPECT_EQ("replace", completion.mode);
    EXPECT_EQ(1, completion.levelIndex);
    EXPECT_EQ("level1", completion.path);
    EXPECT_TRUE(completion.onMainThread);
    // Only the two level managers arrive, in file order; the game objects are left out and appear
    // in GetLoadedObjects instead.
    EXPECT_EQ((std::vector<int>{kSceneClassID, kLightmapSettingsClassID}), ClassesOf(completion.ids));
    EXPECT_EQ(0.9f, completion.progress);
    EXPECT_FALSE(completion.done);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1.0f, operation->GetProgress());

    // The preload list in its stored order; global managers never come from a level.
    const int first = m_Persistent->GetInstanceIDFromPathAndFileID("sharedassets1.assets", 2);
    const int second = m_Persistent->GetInstanceIDFromPathAndFileID("sharedassets1.assets", 3);
    // The stored list is local IDs 3, 2, so "second" is expected ahead of "first".
    EXPECT_EQ((InstanceIDList{second, first}), operation->GetPreloadList());
    EXPECT_EQ((std::vector<int>{ClassID::GameObject, kSceneClassID, kLightmapSettingsClassID, ClassID::GameObject}),
              ClassesOf(std::vector<int>(operation->GetLoadedObjects().begin(), operation->GetLoadedObjects().end())));
    // The caller of LoadLevel holds a reference of its own, which is what kept the operation and
    // its lists readable after the queue run.
    operation->Release();
}

// Every wait of the load bounded by half a minute: each must be ended by what
// it waits for (integration allowed, the list emptied, the operation's
// finish), or the load would take minutes.
TEST_F(PreloadLevelOperationTest, LoadIsWokenThroughEachWaitRatherThanPolled)
{
    const double kLongSeconds = 30.0;
    PreloadWaitIntervals intervals = {kLongSeconds, kLongSeconds, kLongSeconds, kLongSeconds};
    GetPreloadManager().SetWaitIntervals(intervals);
    // The persistent manager has its own poll interval for integration, apart from the preload
    // manager's four, so it has to be lengthened too.
    m_Persistent->SetIntegrationPollSeconds(kLongSeconds);
    WriteLevel("level1", kLevelClasses);
    BuildSharedAssets("sharedassets1.assets");

    const auto start = std::chrono::steady_clock::now();
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel("level1", "sharedassets1.assets", 1, kReplaceLevel, false);
    GetPreloadManager().RunQueueUntilEmpty();
    // A second load finds the loading thread in its idle wait.
    PreloadLevelOperation* again = PreloadLevelOperation::LoadLevel("level2", "", 2, kAdditiveLevel, false);
    GetPreloadManager().RunQueueUntilEmpty();
    // Stopping is part of the measured time, so a loading thread that slept through its idle wait
    // would be caught as well.
    GetPreloadManager().Stop();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_TRUE(operation->IsDone());
    EXPECT_TRUE(again->IsDone());
    EXPECT_EQ(2u, g_Completions.size());
    // A single wait that ran to its end would cost 30 s. Half of that separates woken from timed
    // out and still leaves a slow machine plenty of room.
    EXPECT_LT(seconds, kLongSeconds / 2);
    operation->Release();
    again->Release();
}

// Reads a file on the loading thread, then keeps its objects from
// integration for a while before it allows it, as a level load does while
// it reads the level after its shared assets.
class HeldBackReadOperation : public PreloadManagerOperation
{
public:
    explicit HeldBackReadOperation(double holdSeconds) : m_HoldSeconds(holdSeconds) {}
    void PerformOnLoadingThread() override
    {
        vector_labeled<int> localIDs;
        vector_labeled<int> instanceIDs;
        GetPersistentManager()->LoadFileCompletelyThreaded("sharedassets4.assets", localIDs, instanceIDs, -1, false,
                                                           nullptr);
        // During this sleep the objects have been read but may not be integrated, which is the
        // state the test wants the main thread to meet.
        Thread::Sleep(m_HoldSeconds);
        GetPersistentManager()->WaitForIntegration();
        // Finishes on the loading thread, and only after WaitForIntegration has returned, so a
        // done operation leaves no read objects pending.
        SetFinished();
    }

private:
    double m_HoldSeconds;
};

// While read objects wait and cannot be integrated yet, the main thread
// waits for the loading thread instead of asking again and again: a level
// arrival takes a few passes, not thousands (with the main thread looking
// again at once, the 0.1 s hold below cost about two million).
TEST_F(PreloadLevelOperationTest, QueueRunWaitsForObjectsItCannotIntegrateYet)
{
    std::string objects;
    for (int i = 1; i <= 500; ++i)
        objects += std::string(i > 1 ? "," : "") + "{\"class\": \"GameObject\", \"localID\": " + std::to_string(i) +
                   "}";
    // Both files use the same 500 local IDs. That is no clash, since a local ID counts only
    // together with its file.
    BuildDescription("{\"files\": [{\"name\": \"level4\", \"objects\": [" + objects +
                     "]}, {\"name\": \"sharedassets4.assets\", \"objects\": [" + objects + "]}]}");
    PreloadManager& manager = GetPreloadManager();
    manager.SetThreadPriority(kHighPriority);

    // Allocated on the heap because the last Release deletes it. The queue takes a reference of
    // its own, and the one from creation is given up at the end of this part.
    HeldBackReadOperation* held = ORREX_NEW(HeldBackReadOperation, kMemBaseObject)(0.1);
    manager.AddToQueue(held);
    // The pass counter runs on from one queue run to the next, so each part compares it with a
    // value taken just before.
    unsigned before = manager.GetRunQueuePasses();
    manager.RunQueueUntilEmpty();
    const unsigned heldPasses = manager.GetRunQueuePasses() - before;
    EXPECT_TRUE(held->IsDone());
    EXPECT_FALSE(m_Persistent->HasPendingIntegration());
    EXPECT_LE(heldPasses, 10u);
    held->Release();

    // A whole level arrival through the queue, as the player's fixed-time frames run it.
    before = manager.GetRunQueuePasses();
    PreloadLevelOperation* level =
        PreloadLevelOperation::LoadLevel("level4", "sharedassets4.assets", 4, kReplaceLevel, true);
    // With true as the last argument of LoadLevel, one Update carries the load to its end; the
    // loads created with false are driven by RunQueueUntilEmpty or by repeated updates.
    manager.Update();
    const unsigned levelPasses = manager.GetRunQueuePasses() - before;
    EXPECT_TRUE(level->IsDone());
    ASSERT_EQ(1u, g_Completions.size());
    EXPECT_LE(levelPasses, 10u);
    // The lower bound shows that the counter moves at all; without it a counter stuck at its old
    // value would pass the upper bound.
    EXPECT_GE(levelPasses, 1u);
    level->Release();
}

TEST_F(PreloadLevelOperationTest, AdditiveLoadKeepsOnlyTheLightmapSettings)
{
    WriteLevel("level2", kLevelClasses);
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel("level2", "", 2, kAdditiveLevel, false);
    GetPreloadManager().RunQueueUntilEmpty();
    ASSERT_EQ(1u, g_Completions.size());
    EXPECT_EQ("additive", g_Completions[0].mode);
    // The additive completion gets every object that was kept, game objects included. The managers
    // among them are checked separately through GetLevelManagers.
    EXPECT_EQ((std::vector<int>{ClassID::GameObject, kLightmapSettingsClassID, ClassID::GameObject}),
              ClassesOf(g_Completions[0].ids));
    EXPECT_EQ((std::vector<int>{kLightmapSettingsClassID}),
              ClassesOf(std::vector<int>(operation->GetLevelManagers().begin(), operation->GetLevelManagers().end())));
    operation->Release();
}

TEST_F(PreloadLevelOperationTest, FirstLevelCompletesWithTheLevelManagersOfMainData)
{
    // No sharedassets0.assets is written, so the first level also has to complete without its
    // shared assets. Of the three objects only the scene object is handed over.
    WriteLevel("mainData", {ClassID::TimeManager, kSceneClassID, ClassID::GameObject});
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel("mainData", "sharedassets0.assets", 0, kFirstLevel, true);
    GetPreloadManager().Update();
    ASSERT_EQ(1u, g_Completions.size());
    EXPECT_EQ("first", g_Completions[0].mode);
    EXPECT_EQ((std::vector<int>{kSceneClassID}), ClassesOf(g_Completions[0].ids));
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
}

TEST_F(PreloadLevelOperationTest, ProgressRisesTowardNineTenthsThenReadsOneWhenDone)
{
    // Two files of 4000 objects each make the load last for several frames, which the check for
    // more than two samples relies on.
    std::string objects;
    for (int i = 1; i <= 4000; ++i)
        objects += std::string(i > 1 ? "," : "") + "{\"class\": \"GameObject\", \"localID\": " + std::to_string(i) +
                   "}";
    BuildDescription("{\"files\": [{\"name\": \"level3\", \"objects\": [" + objects +
                     "]}, {\"name\": \"sharedassets3.assets\", \"objects\": [" + objects + "]}]}");
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel("level3", "sharedassets3.assets", 3, kReplaceLevel, false);
    g_Watched = operation;
    GetPreloadManager().SetThreadPriority(kLowPriority);
    std::vector<float> samples;
    // The frame limit turns a load that never ends into a failed assertion after some ten seconds
    // or more, instead of a test that hangs.
    for (int frame = 0; frame < 10000 && !operation->IsDone(); ++frame)
    {
        // Sampled before Update and only while the operation is not done, so the final jump to 1.0
        // stays out of the samples and the last one can be held to 0.9.
        samples.push_back(operation->GetProgress());
        GetPreloadManager().Update();
        Thread::Sleep(0.001);
    }
    ASSERT_TRUE(operation->IsDone());
    for (size_t i = 1; i < samples.size(); ++i)
        EXPECT_LE(samples[i - 1], samples[i]) << "frame " << i;
    EXPECT_LE(samples.back(), 0.9f);
    EXPECT_GT(samples.size(), 2u) << "the load took more than one frame";
    ASSERT_EQ(1u, g_Completions.size());
    EXPECT_EQ(0.9f, g_Completions[0].progress);
    EXPECT_FALSE(g_Completions[0].done);
    EXPECT_EQ(1.0f, operation->GetProgress());
    operation->Release();
}

TEST_F(PreloadLevelOperationTest, LevelThatCannotBeOpenedStillFinishes)
{
    // Neither file exists. The completion must still be called, with empty lists, or whoever waits
    // for the level would wait forever.
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel("level9", "sharedassets9.assets", 9,
                                                                        kReplaceLevel, false);
    GetPreloadManager().RunQueueUntilEmpty();
    ASSERT_EQ(1u, g_Completions.size());
    EXPECT_TRUE(g_Completions[0].ids.empty());
    EXPECT_TRUE(operation->GetPreloadList().empty());
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
}

// A bundle of one preload table over the shared-assets file and two entries.
class TestBundle : public AssetBundleEntries
{
public:
    std::vector<int> preloadTable;
    // Start index in the preload table, number of entries, and the asset's instance ID. {1, 1, id}
    // covers only preloadTable[1]; {0, 2, 0} covers the first two entries.
    AssetBundleEntryInfo main{0, 0, 0};
    AssetBundleEntryInfo named{0, 0, 0};

    // Knows a single name. For any other it returns false and leaves info untouched.
    bool FindEntry(const std::string& name, AssetBundleEntryInfo* info) const override
    {
        if (name != "named")
            return false;
        *info = named;
        return true;
    }
    AssetBundleEntryInfo GetMainAssetInfo() const override { return main; }
    int GetPreloadTableSize() const override { return int(preloadTable.size()); }
    // Does not check the index; callers must stay below GetPreloadTableSize.
    int GetPreloadInstanceID(int index) const override { return preloadTable[index]; }
};

TEST_F(PreloadLevelOperationTest, AssetBundleEntryLoadsItsPreloadRange)
{
    BuildSharedAssets("bundle.assets");
    TestBundle bundle;
    // Asking for an instance ID does not load the object, so both IDs can be in the table while
    // neither object is live.
    for (int localID : {2, 3})
        bundle.preloadTable.push_back(m_Persistent->GetInstanceIDFromPathAndFileID("bundle.assets", localID));
    bundle.named = {1, 1, bundle.preloadTable[1]};

    PreloadLevelOperation* operation = PreloadLevelOperation::LoadAssetBundleAsset(bundle, "named");
    EXPECT_TRUE(GetPreloadManager().IsLoading());
    GetPreloadManager().RunQueueUntilEmpty();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1.0f, operation->GetProgress());
    // Loading a bundle entry switches no level, so none of the recorders may be called.
    EXPECT_TRUE(g_Completions.empty());
    EXPECT_NE(nullptr, Object::FindByInstanceIDNoLock(bundle.preloadTable[1]));
    // Lies just before the entry's range. It must stay unloaded, which shows that the start index
    // is respected and not only the count.
    EXPECT_EQ(nullptr, Object::FindByInstanceIDNoLock(bundle.preloadTable[0]));
    operation->Release();

    // The asset is live now: nothing is queued and the operation is done at once.
    PreloadLevelOperation* again = PreloadLevelOperation::LoadAssetBundleAsset(bundle, "named");
    EXPECT_TRUE(again->IsDone());
    EXPECT_EQ(1.0f, again->GetProgress());
    EXPECT_FALSE(GetPreloadManager().IsLoading());
    again->Release();

    // A name the bundle does not know gives a finished operation rather than null, so the caller
    // can test and release it as usual.
    PreloadLevelOperation* unknown = PreloadLevelOperation::LoadAssetBundleAsset(bundle, "missing");
    EXPECT_TRUE(unknown->IsDone());
    EXPECT_FALSE(GetPreloadManager().IsLoading());
    unknown->Release();
}

TEST_F(PreloadLevelOperationTest, SynchronousEntryPreloadLoadsAtOnce)
{
    BuildSharedAssets("bundle.assets");
    TestBundle bundle;
    for (int localID : {2, 3})
        bundle.preloadTable.push_back(m_Persistent->GetInstanceIDFromPathAndFileID("bundle.assets", localID));
    bundle.main = {0, 2, 0};
    // The queue is not run here: both objects have to be live as soon as the call returns.
    PreloadAssetBundleEntry(bundle, "");
    EXPECT_NE(nullptr, Object::FindByInstanceIDNoLock(bundle.preloadTable[0]));
    EXPECT_NE(nullptr, Object::FindByInstanceIDNoLock(bundle.preloadTable[1]));
}

TEST_F(PreloadLevelOperationTest, PreloadDataIsStoredAsAVectorOfPointers)
{
    BuildSharedAssets("sharedassets4.assets");
    // Local ID 1 is the PreloadData object itself; 2 and 3 are the game objects it points to.
    const int id = m_Persistent->GetInstanceIDFromPathAndFileID("sharedassets4.assets", 1);
    PreloadData* preload = DynamicObjectCast<PreloadData>(Object::LoadByInstanceID(id));
    ASSERT_NE(nullptr, preload);
    EXPECT_TRUE(preload->SkipsReferenceMarking());
    ASSERT_EQ(2u, preload->GetAssets().size());
    // The first pointer is local ID 3, as in the description, so the vector keeps its order on the
    // way through the file.
    EXPECT_EQ(m_Persistent->GetInstanceIDFromPathAndFileID("sharedassets4.assets", 3),
              preload->GetAssets()[0].GetInstanceID());
}
} // namespace
