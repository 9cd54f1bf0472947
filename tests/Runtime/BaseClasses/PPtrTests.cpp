/*
 * Follows instance IDs to objects through PPtr, TaggedObjectPtr and
 * FindObjectByInstanceIDAnyThread. Tests that involve loading give a FakePersistentStore some
 * loadable IDs, follow a reference and then read the store's two lists: loads for the main thread
 * and threadedLoads for a worker. An ID missing from both lists was answered without a load. The
 * objects sit in a process-wide ID map, so the tests destroy what they made before they end.
 */
#include "FakePersistentStore.h"
#include "ObjectModelTestContext.h"

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TaggedObjectPtr.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
using ObjectModelTestContext::Create;

TEST(PPtr, IDZeroIsNullWithoutALookup)
{
    FakePersistentStore store;
    // An object filed under key 0: a dereference that looked would find it.
    Object* underZero = Object::CreateByClassID(ClassID::EditorExtension, 8200, kMemBaseObject, kCreateObjectFromNonMainThread);
    // The ID is changed before registration, so the map files the object under 0 and not under
    // 8200.
    underZero->SetInstanceID(0);
    Object::RegisterInstanceID(underZero);
    ASSERT_EQ(underZero, FindLiveObjectByInstanceID(0));

    EXPECT_EQ(nullptr, PPtr<Object>(0).Dereference());
    EXPECT_EQ(nullptr, PPtr<Object>().Dereference());
    EXPECT_TRUE(store.loads.empty());
    Object::Destroy(underZero);
    EXPECT_EQ(nullptr, FindLiveObjectByInstanceID(0));
}

TEST(PPtr, LiveObjectsResolveAndFileBackedOnesLoad)
{
    FakePersistentStore store;
    store.AddLoadable(8302, ClassID::EditorExtension);
    Object* live = Create(ClassID::EditorExtension);
    // Just the number is kept. The object dies on the next line, which leaves an ID that once was
    // live.
    const int destroyedID = Create(ClassID::EditorExtension)->GetInstanceID();
    Object::DestroyByInstanceID(destroyedID);

    EXPECT_EQ(live, PPtr<Object>(live).Dereference());
    EXPECT_EQ(live->GetInstanceID(), PPtr<Object>(live).GetInstanceID());
    EXPECT_EQ(nullptr, PPtr<Object>(destroyedID).Dereference()); // run-time IDs never load
    EXPECT_TRUE(store.loads.empty());

    // The assignment itself dereferences, through PPtr's conversion to a pointer.
    Object* loaded = PPtr<Object>(8302);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(8302, loaded->GetInstanceID());
    EXPECT_EQ(loaded, PPtr<Object>(8302).Dereference()); // now live: no second load
    // One entry for two references to 8302. The list is compared before 8304 is followed, because
    // a failed attempt is recorded too, as the 0x2000 test further down shows.
    EXPECT_EQ(std::vector<int>{8302}, store.loads);
    EXPECT_EQ(nullptr, PPtr<Object>(8304).Dereference());

    Object::Destroy(live);
    Object::Destroy(loaded);
}

TEST(PPtr, TypedReferenceToAnObjectOfAnotherClassIsNull)
{
    Object* plain = Create(ClassID::EditorExtension);
    Object* material = Create(ClassID::Material);
    // A Material passes the type check of a NamedObject reference, so the check accepts derived
    // classes.
    EXPECT_EQ(material, PPtr<NamedObject>(material->GetInstanceID()).Dereference());
    {
        // The inner scope limits the capture to the mismatch, so the count of 1 belongs to that
        // dereference alone.
        LogCapture log;
        EXPECT_EQ(nullptr, PPtr<NamedObject>(plain->GetInstanceID()).Dereference());
        EXPECT_EQ(1u, log.Count());
    }
    Object::Destroy(plain);
    Object::Destroy(material);
}

TEST(TaggedObjectPtr, HoldsAnIDWithBitZeroUntilResolved)
{
    FakePersistentStore store;
    store.AddLoadable(0x1234, ClassID::EditorExtension);
    TaggedObjectPtr<Object> reference;
    reference.SetInstanceID(0x1234);
    // Bit 0 marks a word that still holds an ID: 0x1234 | 1 = 0x1235. The IDs used here are even,
    // so the bit is free.
    EXPECT_EQ(uintptr_t(0x1235), reference.GetWord());
    EXPECT_FALSE(reference.IsResolved());
    EXPECT_EQ(0x1234, reference.GetInstanceID());

    Object* resolved = reference.Resolve();
    ASSERT_NE(nullptr, resolved);
    EXPECT_EQ(0x1234, resolved->GetInstanceID());
    EXPECT_TRUE(reference.IsResolved());
    // Once resolved, the word is the bare pointer. Its bit 0 is clear because objects are aligned,
    // which is how the two states are told apart.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(resolved), reference.GetWord());
    EXPECT_EQ(resolved, reference.Resolve());
    EXPECT_EQ(std::vector<int>{0x1234}, store.loads);
    Object::Destroy(resolved);

    TaggedObjectPtr<Object> negative;
    // The sign has to survive the trip through an unsigned word.
    negative.SetInstanceID(-12);
    EXPECT_EQ(-12, negative.GetInstanceID());
}

TEST(TaggedObjectPtr, UnresolvableReferenceBecomesNullAndIsNotRetried)
{
    FakePersistentStore store;
    TaggedObjectPtr<Object> reference;
    reference.SetInstanceID(0x2000);
    EXPECT_EQ(nullptr, reference.Resolve());
    EXPECT_TRUE(reference.IsResolved());
    // The ID becomes loadable only after the first failure, so a retry would now succeed. The null
    // result and the single load entry show that there is none.
    store.AddLoadable(0x2000, ClassID::EditorExtension);
    EXPECT_EQ(nullptr, reference.Resolve());
    EXPECT_EQ(std::vector<int>{0x2000}, store.loads);
    // Failure overwrites the word with null, so the ID it held can't be recovered from the
    // reference.
    EXPECT_EQ(0, reference.GetInstanceID());
}

TEST(FindObjectByInstanceIDAnyThread, OtherThreadsUseTheLockedLookupAndThreadedLoad)
{
    FakePersistentStore store;
    store.AddLoadable(8402, ClassID::EditorExtension);
    store.AddLoadable(8404, ClassID::EditorExtension);
    Object* live = Create(ClassID::EditorExtension);

    Object* fromWorkerLive = nullptr;
    Object* fromWorkerLoaded = nullptr;
    std::thread worker([&] {
        fromWorkerLive = FindObjectByInstanceIDAnyThread(live->GetInstanceID());
        fromWorkerLoaded = FindObjectByInstanceIDAnyThread(8402);
    });
    // The worker writes plain pointers; the join makes those writes visible here before they are
    // read.
    worker.join();
    EXPECT_EQ(live, fromWorkerLive);
    ASSERT_NE(nullptr, fromWorkerLoaded);
    EXPECT_EQ(std::vector<int>{8402}, store.threadedLoads);
    EXPECT_TRUE(store.loads.empty());

    // The same function called on the main thread records its load in the ordinary list.
    Object* fromMain = FindObjectByInstanceIDAnyThread(8404);
    ASSERT_NE(nullptr, fromMain);
    EXPECT_EQ(std::vector<int>{8404}, store.loads);

    for (Object* o : {live, fromWorkerLoaded, fromMain})
        Object::Destroy(o);
}

TEST(PPtr, AReferenceFollowedOffTheMainThreadLoadsWithoutAwaking)
{
    FakePersistentStore store;
    store.AddLoadable(8502, ClassID::EditorExtension);
    Object* fromWorker = nullptr;
    std::thread worker([&] { fromWorker = PPtr<Object>(8502); });
    worker.join();
    ASSERT_NE(nullptr, fromWorker);
    EXPECT_EQ(std::vector<int>{8502}, store.threadedLoads);
    EXPECT_TRUE(store.loads.empty());
    Object::Destroy(fromWorker);
}

// The main thread's creations and destructions insert into and erase from
// the instance-ID map, growing and shrinking it, while a worker follows
// references: every one still finds its object (and ThreadSanitizer sees
// the worker's lookups under the map's lock).
TEST(PPtr, ReferencesFollowedOnAWorkerWhileTheMainThreadMakesAndDestroysObjects)
{
    // Filled before the worker starts and left unchanged until it has joined, so the worker can
    // walk it without a lock.
    std::vector<Object*> kept;
    for (int i = 0; i < 64; ++i)
        kept.push_back(Create(ClassID::EditorExtension));
    std::atomic<bool> stop(false);
    std::atomic<int> misses(0);
    std::atomic<int> rounds(0);
    std::thread worker([&] {
        while (!stop.load())
        {
            for (Object* object : kept)
                if (PPtr<Object>(object->GetInstanceID()).Dereference() != object)
                    ++misses;
            ++rounds;
        }
    });
    // Runs at least 40 rounds, and longer until the worker has finished 20 passes, so a worker
    // that starts late still overlaps with map changes. 40 rounds of 500 make 20,000 insertions
    // and as many erasures.
    for (int round = 0; round < 40 || rounds.load() < 20; ++round)
    {
        std::vector<Object*> made;
        for (int i = 0; i < 500; ++i)
            made.push_back(Create(ClassID::EditorExtension));
        for (Object* object : made)
            Object::Destroy(object);
    }
    stop = true;
    // The kept objects may be destroyed only after this join, since the worker reads their IDs
    // until then.
    worker.join();
    EXPECT_EQ(0, misses.load());
    for (Object* object : kept)
        Object::Destroy(object);
}

TEST(InstanceIDs, ClearLiveInstanceIDsZeroesOnlyLiveOnes)
{
    Object* live = Create(ClassID::EditorExtension);
    int ids[] = {live->GetInstanceID(), 9002, 0, -99998};
    // The caller holds the map lock around the call; ClearLiveInstanceIDs is given the array and
    // its length and edits it in place.
    Object::LockInstanceIDMap();
    Object::ClearLiveInstanceIDs(ids, 4);
    Object::UnlockInstanceIDMap();
    EXPECT_EQ(0, ids[0]);
    EXPECT_EQ(9002, ids[1]);
    EXPECT_EQ(-99998, ids[3]);
    Object::Destroy(live);
}
} // namespace
