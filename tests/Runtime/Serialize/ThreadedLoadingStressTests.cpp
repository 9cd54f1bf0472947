// 10,000 objects from five files read on a loading thread while the main
// thread integrates them within 2 ms a frame and, now and then, dereferences
// objects the loader has not reached or not handed over yet. Run it under
// ThreadSanitizer as well (tests/README.md): it is the check that the three
// locks are only ever taken in one order.
#include "Runtime/Serialize/PersistentManager.h"

#include "PersistentManagerTestContext.h"
#include "Runtime/Core/Threads/AtomicOps.h"
#include "Runtime/Core/Threads/Thread.h"

#include <set>

namespace
{
const int kFileCount = 5;
const int kObjectsPerFile = 2000;
// Files read whole; the others are read in batches of IDs.
const int kWholeFileCount = 3;
const int kBatchSize = 250;
const float kFrameBudgetSeconds = 0.002f;

std::string StressFileName(int file)
{
    return "stress" + std::to_string(file) + ".assets";
}

int StressValue(int file, int localID)
{
    return file * 100000 + localID;
}

// Every tenth node refers to the node of the same local ID in the next file,
// the others to the next node of their own file (the last to the first).
void StressReference(int file, int localID, int* targetFile, int* targetLocalID)
{
    if (localID % 10 == 0)
    {
        *targetFile = (file + 1) % kFileCount;
        *targetLocalID = localID;
        return;
    }
    *targetFile = file;
    *targetLocalID = localID % kObjectsPerFile + 1;
}

struct LoaderJob
{
    PersistentManager* manager;
    int finished;
};

void* RunLoader(void* userData)
{
    LoaderJob& job = *static_cast<LoaderJob*>(userData);
    PersistentManager& manager = *job.manager;
    float fraction = 0.0f;
    LoadProgress progress(&fraction, 0.9f, float(kFileCount - kWholeFileCount) * kObjectsPerFile);
    for (int file = 0; file < kFileCount; ++file)
    {
        if (file < kWholeFileCount)
        {
            vector_labeled<int> localIDs;
            vector_labeled<int> instanceIDs;
            manager.LoadFileCompletelyThreaded(StressFileName(file), localIDs, instanceIDs, -1, false, &progress);
        }
        else
        {
            for (int first = 1; first <= kObjectsPerFile; first += kBatchSize)
            {
                int ids[kBatchSize];
                for (int i = 0; i < kBatchSize; ++i)
                    ids[i] = manager.GetInstanceIDFromPathAndFileID(StressFileName(file), first + i);
                manager.LoadObjectsThreaded(ids, kBatchSize, &progress);
            }
        }
        manager.WaitForIntegration();
    }
    AtomicStore(&job.finished, 1);
    return nullptr;
}

class ThreadedLoadingStress : public PersistentManagerTest
{
protected:
    void BuildStressFiles()
    {
        std::vector<std::string> files;
        for (int file = 0; file < kFileCount; ++file)
        {
            std::vector<std::string> nodes;
            for (int localID = 1; localID <= kObjectsPerFile; ++localID)
            {
                int targetFile = 0;
                int targetLocalID = 0;
                StressReference(file, localID, &targetFile, &targetLocalID);
                const std::string ref = "{\"file\": \"" + StressFileName(targetFile) +
                                        "\", \"localID\": " + std::to_string(targetLocalID) + "}";
                nodes.push_back(NodeJSON(localID, StressValue(file, localID), ref));
            }
            files.push_back(FileJSON(StressFileName(file), nodes));
        }
        Build(files);
    }
};

TEST_F(ThreadedLoadingStress, EveryObjectOfSeveralFilesEndsUpLiveExactlyOnce)
{
    BuildStressFiles();
    const int constructedBefore = ConstructedFixtureObjectCount();
    const int liveBefore = LiveFixtureObjectCount();

    LoaderJob job = {&Manager(), 0};
    Thread loader;
    loader.SetName("OrrexPreload");
    loader.Run(&RunLoader, &job);

    // A fixed sequence of objects the main thread asks for while loading runs.
    uint32_t random = 12345;
    int frames = 0;
    int dereferenced = 0;
    while (AtomicLoad(&job.finished) == 0 || Manager().HasPendingIntegration())
    {
        Manager().IntegrateThreadedObjects(kFrameBudgetSeconds);
        if (frames % 4 == 0)
        {
            random = random * 1664525u + 1013904223u;
            const int file = int((random >> 8) % kFileCount);
            const int localID = int((random >> 16) % kObjectsPerFile) + 1;
            LoadedNodeFixture* node =
                DynamicObjectCast<LoadedNodeFixture>(PPtr<Object>(ID(StressFileName(file), localID)).Dereference());
            ASSERT_NE(node, nullptr);
            ASSERT_EQ(node->m_Value, StressValue(file, localID));
            ++dereferenced;
        }
        ++frames;
        Thread::Sleep(0.0002);
    }
    loader.WaitForExit();
    Manager().IntegrateAllThreadedObjects();

    const int total = kFileCount * kObjectsPerFile;
    EXPECT_EQ(ConstructedFixtureObjectCount() - constructedBefore, total);
    EXPECT_EQ(LiveFixtureObjectCount() - liveBefore, total);
    EXPECT_GT(dereferenced, 0);

    std::set<int> woken;
    for (const PostLoadRecord& record : PostLoadJournal())
        EXPECT_TRUE(woken.insert(record.instanceID).second) << "woken twice: " << record.instanceID;
    EXPECT_EQ(int(woken.size()), total);

    for (int file = 0; file < kFileCount; ++file)
    {
        for (int localID = 1; localID <= kObjectsPerFile; ++localID)
        {
            const int instanceID = ID(StressFileName(file), localID);
            LoadedNodeFixture* node = LiveNode(instanceID);
            ASSERT_NE(node, nullptr) << StressFileName(file) << " " << localID;
            ASSERT_EQ(node->m_Value, StressValue(file, localID));
            ASSERT_TRUE(node->IsPersistent());
            int targetFile = 0;
            int targetLocalID = 0;
            StressReference(file, localID, &targetFile, &targetLocalID);
            ASSERT_EQ(node->m_Other.GetInstanceID(), ID(StressFileName(targetFile), targetLocalID));
            ASSERT_EQ(woken.count(instanceID), 1u);
        }
    }
}
} // namespace
