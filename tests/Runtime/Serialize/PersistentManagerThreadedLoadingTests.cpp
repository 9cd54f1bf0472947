/*
 * Tests how the persistent manager reads objects on a loading thread and hands them over to the
 * main thread later. An object read this way sits in a pending list, outside the object map, until
 * an integration call moves it into the map and wakes it, which adds a record to the post-load
 * journal. The tests build small files from JSON, load from them, inspect the pending state,
 * integrate, and compare the journal's order. Budgeted integration does nothing unless a thread is
 * inside WaitForIntegration, so tests of it start a waiter thread and join it once the list is
 * empty.
 */
#include "Runtime/Serialize/PersistentManager.h"

#include "PersistentManagerTestContext.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Support/LogCapture.h"

#include <thread>
#include <utility>
#include <vector>

namespace
{
class ThreadedLoading : public PersistentManagerTest
{
protected:
    // Node i gets local ID i and value i * 10, so a count of 3 gives the values 10, 20 and 30.
    // Tests can then work out the expected value from the local ID alone.
    void BuildNodes(const std::string& path, int count)
    {
        std::vector<std::string> nodes;
        for (int i = 1; i <= count; ++i)
            nodes.push_back(NodeJSON(i, i * 10));
        Build({FileJSON(path, nodes)});
    }

    // Keeps the journal's order, which is the order of the wake-ups, so that comparing the result
    // checks sequence as well as membership.
    std::vector<int> JournalIDs() const
    {
        std::vector<int> ids;
        for (const PostLoadRecord& record : PostLoadJournal())
            ids.push_back(record.instanceID);
        return ids;
    }

    // Calls IntegrateThreadedObjects until the journal has grown past
    // journalSize, for at most about ten seconds; how much that call added.
    size_t IntegrateUntilSomeArrive(float budget, size_t journalSize)
    {
        // A waiter thread may not have reached WaitForIntegration when the first call is made, and
        // such a call integrates nothing. Retrying absorbs that race, and the attempt limit ends
        // the loop with a result of 0 if no object arrives.
        for (int attempt = 0; attempt < 10000 && PostLoadJournal().size() == journalSize; ++attempt)
        {
            Manager().IntegrateThreadedObjects(budget);
            // Sleeping is skipped once something has arrived, so the loop ends right after the
            // first call that integrated anything and the result is the work of that single call.
            if (PostLoadJournal().size() == journalSize)
                Thread::Sleep(0.001);
        }
        return PostLoadJournal().size() - journalSize;
    }
};

TEST_F(ThreadedLoading, ObjectsReadOnTheLoadingThreadWaitOutsideTheMapUntilIntegrated)
{
    BuildNodes("level0", 3);
    const int id = ID("level0", 2);
    Object* read = Manager().LoadObjectThreaded(id);
    ASSERT_NE(read, nullptr);
    // The object exists but the map does not know it yet. Until it is integrated, only the
    // manager's own queries below can find it.
    EXPECT_EQ(Object::FindByInstanceIDNoLock(id), nullptr);
    EXPECT_TRUE(read->IsPersistent());
    EXPECT_TRUE(Manager().HasPendingIntegration());
    EXPECT_TRUE(Manager().IsBeingLoaded(id));
    EXPECT_TRUE(Manager().IsObjectAvailable(id));
    EXPECT_EQ(Manager().FindIntegratingObject(id), read);
    EXPECT_TRUE(PostLoadJournal().empty());

    // Asking again hands out the waiting object; the main thread's
    // dereference integrates it instead of reading it a second time.
    const int constructed = ConstructedFixtureObjectCount();
    // Constructions are counted rather than live objects, because a second read that was thrown
    // away again would leave the live count unchanged.
    EXPECT_EQ(Manager().LoadObjectThreaded(id), read);
    EXPECT_EQ(PPtr<Object>(id).Dereference(), read);
    EXPECT_EQ(ConstructedFixtureObjectCount(), constructed);
    EXPECT_EQ(Object::FindByInstanceIDNoLock(id), read);
    EXPECT_FALSE(Manager().HasPendingIntegration());
    EXPECT_FALSE(Manager().IsBeingLoaded(id));
    ASSERT_EQ(PostLoadJournal().size(), 1u);
    EXPECT_EQ(PostLoadJournal()[0].mode, 3);
    // Once integrated, the object comes from the map instead of the pending list, and the threaded
    // call still returns the same pointer. A file that does not exist gives null.
    EXPECT_EQ(Manager().LoadObjectThreaded(id), read);
    EXPECT_EQ(Manager().LoadObjectThreaded(ID("missing", 1)), nullptr);
}

TEST_F(ThreadedLoading, ObjectsStillWaitingWhenTheManagerGoesAreFreedWithIt)
{
    BuildNodes("level0", 2);
    // The live count, unlike the construction count, drops when an object is destroyed, so
    // returning to this value shows that both pending nodes were freed although neither was ever
    // integrated.
    const int live = LiveFixtureObjectCount();
    ASSERT_NE(Manager().LoadObjectThreaded(ID("level0", 1)), nullptr);
    ASSERT_NE(Manager().LoadObjectThreaded(ID("level0", 2)), nullptr);
    EXPECT_EQ(LiveFixtureObjectCount(), live + 2);
    m_Manager.reset();
    EXPECT_EQ(LiveFixtureObjectCount(), live);
    EXPECT_EQ(GetPersistentManager(), nullptr);
    EXPECT_EQ(GetPersistentObjectStore(), nullptr);
}

TEST_F(ThreadedLoading, IDsAlreadyLiveOrQueuedAreNotReadAgainButStillStepTheProgress)
{
    BuildNodes("level0", 4);
    LoadedNodeFixture* live = LoadNode("level0", 1);
    ASSERT_NE(live, nullptr);
    // Queues node 4 before the batch below. It also gives node 4 its instance ID ahead of nodes 2
    // and 3, which decides the wake-up order checked at the end.
    Manager().LoadObjectThreaded(ID("level0", 4));
    const int constructed = ConstructedFixtureObjectCount();

    // Starts outside the valid range, so a fraction that was never written would show.
    float fraction = -1.0f;
    LoadProgress progress(&fraction, 0.5f, 7.0f);
    const int ids[] = {ID("level0", 1), ID("level0", 2), ID("level0", 2), ID("level0", 3),
                       ID("level0", 4), 0,               ID("missing", 1)};
    // Of the seven entries just nodes 2 and 3 are constructed: node 1 is live, node 4 is queued,
    // the second 2 repeats a queued ID, 0 is the null ID and the last names a missing file. The
    // progress still counts seven steps, so the fraction reaches 7 / 7 * 0.5 = 0.5.
    Manager().LoadObjectsThreaded(ids, 7, &progress);
    EXPECT_EQ(ConstructedFixtureObjectCount() - constructed, 2);
    EXPECT_EQ(progress.done, 7.0f);
    EXPECT_EQ(fraction, 0.5f);
    EXPECT_FALSE(Manager().IsBeingLoaded(ID("level0", 1)));

    LoadProgress again(&fraction, 1.0f, 2.0f);
    // The two entries from index 1 are both node 2, which is already waiting. Nothing is
    // constructed, yet both steps count.
    Manager().LoadObjectsThreaded(ids + 1, 2, &again);
    EXPECT_EQ(ConstructedFixtureObjectCount() - constructed, 2);
    EXPECT_EQ(again.done, 2.0f);

    Manager().IntegrateAllThreadedObjects();
    EXPECT_FALSE(Manager().HasPendingIntegration());
    // After the main-thread load, by instance ID: level0:4 got its ID first.
    EXPECT_EQ(JournalIDs(), (std::vector<int>{ID("level0", 1), ID("level0", 4), ID("level0", 2), ID("level0", 3)}));
    for (int local = 2; local <= 4; ++local)
    {
        LoadedNodeFixture* node = LiveNode(ID("level0", local));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->m_Value, local * 10);
    }
}

TEST_F(ThreadedLoading, ProgressNeverPassesItsSpan)
{
    struct Case
    {
        const char* name;
        float span;
        float total;
        int steps;
        float expected;
    };
    // The fraction is span * done / total, held at the span. Two steps of four give 0.9 * 0.5 =
    // 0.45, and five steps of three would give 1.5 but stop at 0.9. A total of zero counts as
    // complete instead of being divided by.
    const Case cases[] = {
        {"halfway", 0.9f, 4.0f, 2, 0.45f},
        {"complete", 0.9f, 3.0f, 3, 0.9f},
        {"more steps than total", 0.9f, 3.0f, 5, 0.9f},
        {"nothing to load", 0.9f, 0.0f, 1, 0.9f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float fraction = -1.0f;
        LoadProgress progress(&fraction, c.span, c.total);
        for (int i = 0; i < c.steps; ++i)
            progress.Step();
        EXPECT_FLOAT_EQ(fraction, c.expected);
        // EXPECT_FLOAT_EQ tolerates a small rounding error in either direction. This check does
        // not, so the upper bound has to hold exactly.
        EXPECT_LE(fraction, c.span);
    }
}

TEST_F(ThreadedLoading, LoadingAWholeFileReadsEveryAvailableObjectOnce)
{
    BuildNodes("level0", 3);
    LoadedNodeFixture* live = LoadNode("level0", 2);
    ASSERT_NE(live, nullptr);
    const int constructed = ConstructedFixtureObjectCount();

    vector_labeled<int> localIDs;
    vector_labeled<int> instanceIDs;
    LoadProgress progress(nullptr, 1.0f, 1.0f);
    // With a count of -1 the call fills both lists itself from the file's contents. It adds the
    // three objects to the progress total, 1 + 3 = 4, and takes one step for each, including node
    // 2, which is live and so is not constructed again. The result is 0 on success and 1 when the
    // file cannot be loaded.
    EXPECT_EQ(Manager().LoadFileCompletelyThreaded("level0", localIDs, instanceIDs, -1, false, &progress), 0);
    EXPECT_EQ(localIDs, (vector_labeled<int>{1, 2, 3}));
    EXPECT_EQ(instanceIDs, (vector_labeled<int>{ID("level0", 1), ID("level0", 2), ID("level0", 3)}));
    EXPECT_EQ(progress.total, 4.0f);
    EXPECT_EQ(progress.done, 3.0f);
    EXPECT_EQ(ConstructedFixtureObjectCount() - constructed, 2);

    Manager().IntegrateAllThreadedObjects();
    EXPECT_EQ(LiveNode(ID("level0", 2)), live);
    EXPECT_NE(LiveNode(ID("level0", 3)), nullptr);
    EXPECT_TRUE(LiveNode(ID("level0", 3))->IsPersistent());

    EXPECT_EQ(Manager().LoadFileCompletelyThreaded("missing", localIDs, instanceIDs, -1, false, nullptr), 1);
}

TEST_F(ThreadedLoading, PreallocatedLoadsFixIDsFromTheLocalIDsAndLeaveObjectsWithoutAFile)
{
    Build({FileJSON("bundle", {NodeJSON(1, 1, "{\"localID\": 5}"), NodeJSON(2, 2), NodeJSON(5, 5)})});
    // Raises the highest mapped ID to 10000. The instance IDs expected below are counted from
    // there, so no other ID may be created before the load.
    Manager().EnsureInstanceIDFloor();
    ASSERT_EQ(Manager().GetRemapper().GetHighestMappedInstanceID(), 10000);

    vector_labeled<int> localIDs{1, 2, 5};
    vector_labeled<int> instanceIDs;
    // A preallocated instance ID is computed as base + 2 * local ID, with the base one step of 2
    // above the highest ID, here 10002. Local IDs 1, 2 and 5 give 10004, 10006 and 10012. The gaps
    // left by local IDs 3 and 4 stay unused.
    EXPECT_EQ(Manager().LoadFileCompletelyThreaded("bundle", localIDs, instanceIDs, 3, true, nullptr), 0);
    EXPECT_EQ(instanceIDs, (vector_labeled<int>{10004, 10006, 10012}));
    EXPECT_EQ(Manager().GetRemapper().GetHighestMappedInstanceID(), 10012);
    // The range applies during the load alone. Afterwards the IDs have no mapping back to the
    // file, which is why the objects are not persistent and have no path name.
    EXPECT_EQ(Manager().GetRemapper().GetPreallocatedStream(), -1);
    EXPECT_FALSE(Manager().GetRemapper().IsMapped(10004));

    Manager().IntegrateAllThreadedObjects();
    LoadedNodeFixture* first = LiveNode(10004);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->IsPersistent());
    // The reference to local ID 5 went through the same arithmetic as the object itself, 10002 +
    // 10, so the two meet without a mapping.
    EXPECT_EQ(first->m_Other.GetInstanceID(), 10012);
    EXPECT_EQ(first->m_Other.Dereference(), LiveNode(10012));
    EXPECT_EQ(Manager().GetPathNameForInstanceID(10012), "");
    // The next ordinary ID follows the end of the preallocated range, 10012 + 2, so it cannot
    // collide with a preallocated object.
    EXPECT_EQ(ID("other", 1), 10014);
}

TEST_F(ThreadedLoading, LocalIDsThatGiveNoPreallocatedIDAreRefusedAsCorruption)
{
    struct Case
    {
        const char* name;
        int localID;
    };
    // 1090519143 came from a mutated "mainData": twice it overflows.
    const Case cases[] = {{"past the largest instance ID", 1090519143}, {"negative", -3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Build({FileJSON("level", {NodeJSON(1, 1), NodeJSON(c.localID, 2)})});
        const int highest = Manager().GetRemapper().GetHighestMappedInstanceID();
        vector_labeled<int> localIDs{1, c.localID};
        // Filled with 7 so that the zeros checked below must come from the call. Local ID 1 would
        // be valid by itself, but one bad ID refuses the whole load: its entry is zeroed too,
        // nothing is queued and the highest ID does not move.
        vector_labeled<int> instanceIDs(2, 7);
        LogCapture log;
        EXPECT_EQ(Manager().LoadFileCompletelyThreaded("level", localIDs, instanceIDs, 2, true, nullptr), 1);
        EXPECT_EQ(instanceIDs, (vector_labeled<int>{0, 0}));
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Failed to read file '" + (m_Folder / "level") +
                                                           "' because it is corrupted.\nIts local ID " +
                                                           std::to_string(c.localID) +
                                                           " leaves no room for an instance ID of its own."});
        EXPECT_EQ(Manager().GetRemapper().GetHighestMappedInstanceID(), highest);
        EXPECT_EQ(Manager().GetRemapper().GetPreallocatedStream(), -1);
        EXPECT_FALSE(Manager().HasPendingIntegration());
        // Both cases build a file of the same name, so the stream is unloaded before the next one
        // replaces it.
        Manager().UnloadStream("level");
    }

    // A reference inside a preallocated file that names a local ID whose
    // instance ID is no positive 32-bit number reads as null.
    Remapper& remapper = Manager().GetRemapper();
    // With the base 10002, local ID 4 gives 10010, exactly the end of the range. Local ID
    // 2000000000 would give 4000010002, above the 32-bit limit of 2147483647, and -6000 would give
    // -1998.
    remapper.SetPreallocatedRange(3, 10002, 10010);
    EXPECT_EQ(remapper.GetOrCreateInstanceID(3, 4), 10010);
    EXPECT_EQ(remapper.GetOrCreateInstanceID(3, 2000000000), 0);
    EXPECT_EQ(remapper.GetOrCreateInstanceID(3, -6000), 0);
    remapper.ClearPreallocatedRange();
}

TEST_F(ThreadedLoading, BudgetedIntegrationRunsOnlyWhileTheLoaderWaitsAndInReadingOrder)
{
    BuildNodes("level0", 6);
    vector_labeled<int> localIDs{3, 1, 2};
    vector_labeled<int> instanceIDs;
    // Called for its side effect: node 1 gets the lowest instance ID although it is read second.
    // Reading order 3, 1, 2 therefore differs from ID order 1, 3, 2, and the journal shows which
    // one was followed.
    ID("level0", 1);
    ASSERT_EQ(Manager().LoadFileCompletelyThreaded("level0", localIDs, instanceIDs, 3, false, nullptr), 0);

    // Nobody waits yet: nothing is integrated, however large the budget.
    Manager().IntegrateThreadedObjects(10.0f);
    EXPECT_TRUE(PostLoadJournal().empty());

    // A negative budget integrates exactly one object per call.
    std::thread waiter([this] { Manager().WaitForIntegration(); });
    EXPECT_EQ(IntegrateUntilSomeArrive(-1.0f, 0), 1u);
    // Needs no retry: two objects are still pending, so the waiter is known to be inside its wait.
    Manager().IntegrateThreadedObjects(-1.0f);
    EXPECT_EQ(PostLoadJournal().size(), 2u);
    Manager().IntegrateThreadedObjects(-1.0f);
    EXPECT_EQ(PostLoadJournal().size(), 3u);
    // The wait ends when the pending list is empty, so joining before the third object is
    // integrated would block forever.
    waiter.join();
    EXPECT_FALSE(Manager().HasPendingIntegration());
    EXPECT_EQ(JournalIDs(), (std::vector<int>(instanceIDs.begin(), instanceIDs.end())));
    for (const PostLoadRecord& record : PostLoadJournal())
        EXPECT_EQ(record.mode, 3);

    // A generous budget takes everything waiting in one call.
    localIDs = {4, 5, 6};
    ASSERT_EQ(Manager().LoadFileCompletelyThreaded("level0", localIDs, instanceIDs, 3, false, nullptr), 0);
    std::thread secondWaiter([this] { Manager().WaitForIntegration(); });
    // The journal still holds the three records from the first round, hence the starting size of
    // 3.
    EXPECT_EQ(IntegrateUntilSomeArrive(10.0f, 3), 3u);
    secondWaiter.join();
}

// Holds the loading thread inside the threaded post-load step of the node of
// value 10, after it has read that node's reference.
struct IntegrationGate
{
    // One semaphore for each direction: the loading thread signals entered, the test signals
    // release. With a single one, a thread could consume its own signal.
    Semaphore entered;
    Semaphore release;
};
// The hook is handed just the object, so it reaches the gate through this global. It must point to
// a living gate for as long as the loader thread can run the hook.
IntegrationGate* g_Gate = nullptr;

void ReadReferenceThenWaitAtGate(Object& object)
{
    LoadedNodeFixture& node = static_cast<LoadedNodeFixture&>(object);
    // The referenced node has value 20 and passes through this hook as well, nested inside the
    // lookup below. It has to return at once, or that lookup would not finish.
    if (node.m_Value != 10)
        return;
    // The result is dropped because the call is made for its effect: it reads the referenced node
    // on this thread and queues it behind the current one.
    FindObjectByInstanceIDAnyThread(node.m_Other.GetInstanceID());
    g_Gate->entered.Signal();
    g_Gate->release.WaitForSignal();
}

TEST_F(ThreadedLoading, AnIncompleteFrontEntryStallsIntegrationUntilItCompletes)
{
    Build({FileJSON("level0", {NodeJSON(1, 10, "{\"localID\": 2}"), NodeJSON(2, 20)})});
    const int first = ID("level0", 1);
    const int second = ID("level0", 2);
    IntegrationGate gate;
    g_Gate = &gate;
    SetThreadedPostLoadHook(&ReadReferenceThenWaitAtGate);

    std::thread loader([&] {
        const int ids[] = {first};
        Manager().LoadObjectsThreaded(ids, 1, nullptr);
    });
    // Nothing may be inspected before this signal. From here until release the loader is blocked,
    // so the pending list holds still.
    gate.entered.WaitForSignal();
    // The list now holds the first node (made, not completed) and, behind
    // it, the node it referenced (completed): nothing is ready to integrate.
    EXPECT_NE(Manager().FindIntegratingObject(first), nullptr);
    EXPECT_NE(Manager().FindIntegratingObject(second), nullptr);
    EXPECT_TRUE(Manager().HasPendingIntegration());
    EXPECT_FALSE(Manager().HasIntegrationReady());
    // Without a waiter, budgeted integration would do nothing for that reason alone, and the stall
    // on the front entry would not be reached.
    std::thread waiter([this] { Manager().WaitForIntegration(); });

    LogCapture log;
    const char* const stalling = "Stalling Integration because ThreadAwake for object is not completed";
    for (int attempt = 0; attempt < 10000 && !log.Contains(stalling); ++attempt)
    {
        Manager().IntegrateThreadedObjects(10.0f);
        Thread::Sleep(0.001);
    }
    ASSERT_TRUE(log.Contains(stalling));
    EXPECT_EQ(log.Entries()[0].mode, kErrorMode);
    EXPECT_TRUE(PostLoadJournal().empty());
    // The second node is complete, but it may not overtake the incomplete one in front of it.
    EXPECT_EQ(Object::FindByInstanceIDNoLock(second), nullptr);

    // Asking for the incomplete object by ID does not get around the stall: the call returns null
    // and logs an error.
    EXPECT_EQ(Manager().IntegrateOne(first), nullptr);
    EXPECT_TRUE(log.Contains("Internal thread activation error. Activating object that has not been fully thread "
                             "loaded."));

    gate.release.Signal();
    // The loader must be finished before the hook is cleared and before the gate, a local
    // variable, goes away.
    loader.join();
    SetThreadedPostLoadHook(nullptr);
    EXPECT_TRUE(Manager().HasIntegrationReady());
    EXPECT_EQ(IntegrateUntilSomeArrive(10.0f, 0), 2u);
    waiter.join();
    EXPECT_EQ(JournalIDs(), (std::vector<int>{first, second}));
    EXPECT_EQ(LiveNode(first)->m_Other.Dereference(), LiveNode(second));
    g_Gate = nullptr;
}

// Each node's threaded step looks its reference up, as a script component's
// read looks up the objects its fields name.
std::vector<std::pair<int, Object*>>* g_LookedUp = nullptr;

void LookUpReference(Object& object)
{
    // The lookup is an argument of the append, so it finishes, nested reads included, before the
    // entry is added. The innermost node is therefore recorded first.
    LoadedNodeFixture& node = static_cast<LoadedNodeFixture&>(object);
    g_LookedUp->emplace_back(node.GetInstanceID(), FindObjectByInstanceIDAnyThread(node.m_Other.GetInstanceID()));
}

TEST_F(ThreadedLoading, AReferenceBackToAnObjectStillBeingReadFindsThatObject)
{
    // The two nodes refer to each other. If a lookup did not find the object still being read, it
    // would start reading it again and the cycle would not end.
    Build({FileJSON("level0", {NodeJSON(1, 10, "{\"localID\": 2}"), NodeJSON(2, 20, "{\"localID\": 1}")})});
    const int first = ID("level0", 1);
    const int second = ID("level0", 2);
    std::vector<std::pair<int, Object*>> lookedUp;
    g_LookedUp = &lookedUp;
    SetThreadedPostLoadHook(&LookUpReference);
    std::thread loader([&] {
        const int ids[] = {first};
        Manager().LoadObjectsThreaded(ids, 1, nullptr);
    });
    // The loader thread fills lookedUp without a lock, so the join has to come before the test
    // reads it.
    loader.join();
    SetThreadedPostLoadHook(nullptr);
    g_LookedUp = nullptr;

    // The first node's step reads the second, whose step finds the first
    // while the first is still in the middle of its read.
    ASSERT_EQ(lookedUp.size(), 2u);
    EXPECT_EQ(lookedUp[0].first, second);
    EXPECT_EQ(lookedUp[1].first, first);
    Object* firstNode = Manager().FindIntegratingObject(first);
    ASSERT_NE(firstNode, nullptr);
    EXPECT_EQ(lookedUp[0].second, firstNode);
    EXPECT_EQ(lookedUp[1].second, Manager().FindIntegratingObject(second));
    std::thread waiter([this] { Manager().WaitForIntegration(); });
    EXPECT_EQ(IntegrateUntilSomeArrive(10.0f, 0), 2u);
    waiter.join();
    EXPECT_EQ(LiveNode(first), firstNode);
}

TEST_F(ThreadedLoading, IntegratingEverythingWakesObjectsInClassOrderThenInstanceIDOrder)
{
    // Objects made at run time and written in a deliberately unhelpful order.
    struct Written
    {
        int localID;
        int classID;
    };
    const Written written[] = {
        {1, ClassID::MonoBehaviour}, {2, ClassID::Transform}, {3, ClassID::Texture2D},   {4, ClassID::Rigidbody},
        {5, ClassID::TerrainData},   {6, ClassID::GameObject}, {7, ClassID::Transform},
    };
    SerializedFileWriter writer;
    for (const Written& w : written)
    {
        Object* object = Object::CreateByClassID(w.classID, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(object, nullptr);
        writer.AddObject(w.localID, *object);
        // Destroyed before WriteToFile runs, so the writer cannot depend on the object after
        // AddObject returns.
        Object::DestroyLocked(object);
    }
    ASSERT_TRUE(writer.WriteToFile(m_Folder / "scene"));
    // Drops whatever was recorded while the objects were being made, so that the count of seven
    // below covers the integration alone.
    PostLoadJournal().clear();

    // The last Transform gets the lowest ID, although it is read last.
    const int lastTransform = ID("scene", 7);
    vector_labeled<int> localIDs;
    vector_labeled<int> instanceIDs;
    ASSERT_EQ(Manager().LoadFileCompletelyThreaded("scene", localIDs, instanceIDs, -1, false, nullptr), 0);
    Manager().IntegrateAllThreadedObjects();

    std::vector<int> classes;
    for (const PostLoadRecord& record : PostLoadJournal())
        classes.push_back(record.classID);
    // Transforms and the game object share one group, ordered by instance ID: local ID 7 was
    // mapped first, then 2 and 6 in file order. The game object follows the transforms because of
    // its ID, not its class.
    EXPECT_EQ(classes, (std::vector<int>{ClassID::Texture2D, ClassID::Rigidbody, ClassID::Transform,
                                         ClassID::Transform, ClassID::GameObject, ClassID::TerrainData,
                                         ClassID::MonoBehaviour}));
    ASSERT_EQ(PostLoadJournal().size(), 7u);
    EXPECT_EQ(PostLoadJournal()[2].instanceID, lastTransform);
    EXPECT_EQ(PostLoadJournal()[3].instanceID, ID("scene", 2));
    EXPECT_LT(PostLoadJournal()[3].instanceID, PostLoadJournal()[4].instanceID);
}
} // namespace
