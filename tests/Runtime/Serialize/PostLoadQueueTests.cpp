/*
 * Checks the order in which a post-load queue wakes the objects added to it. The tests create
 * objects at run time, add them to a queue, run it sorted or unsorted, and read the resulting
 * order from the post-load journal. That journal is shared between tests, so it is cleared before
 * each one and again between two runs inside a test.
 */
#include "Runtime/Serialize/PostLoadQueue.h"

#include "Fixtures/LoadingFixtureClasses.h"

#include <gtest/gtest.h>

namespace
{
class PostLoadQueueTest : public testing::Test
{
protected:
    void SetUp() override { PostLoadJournal().clear(); }
    void TearDown() override
    {
        for (int instanceID : m_InstanceIDs)
            Object::DestroyLocked(Object::FindByInstanceIDNoLock(instanceID));
    }

    Object& Make(int classID)
    {
        Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
        EXPECT_NE(object, nullptr);
        m_InstanceIDs.push_back(object->GetInstanceID());
        return *object;
    }

    static std::vector<int> JournalClasses()
    {
        std::vector<int> classes;
        for (const PostLoadRecord& record : PostLoadJournal())
            classes.push_back(record.classID);
        return classes;
    }

    // Holds IDs instead of pointers because a test may destroy one of its objects itself, and a
    // stored pointer would then dangle in TearDown.
    std::vector<int> m_InstanceIDs;
};

TEST_F(PostLoadQueueTest, AssetsComeFirstThenRigidbodiesThenComponentsThenTerrainDataThenScripts)
{
    // Run-time IDs count down: later objects have lower IDs.
    PostLoadQueue queue;
    queue.Reserve(4);
    queue.Add(Make(ClassID::MonoBehaviour));
    queue.Add(Make(ClassID::Transform));
    queue.Add(Make(ClassID::Texture2D));
    queue.Add(Make(ClassID::Rigidbody));
    queue.PostLoadAllSorted(3);
    // By instance ID alone the Rigidbody, created last, would come before the Texture2D. That it
    // comes second shows that the class group outranks the ID.
    EXPECT_EQ(JournalClasses(), (std::vector<int>{ClassID::Texture2D, ClassID::Rigidbody, ClassID::Transform,
                                                  ClassID::MonoBehaviour}));
    for (const PostLoadRecord& record : PostLoadJournal())
        EXPECT_EQ(record.mode, 3);

    // The queues are empty afterwards.
    PostLoadJournal().clear();
    queue.PostLoadAllSorted(3);
    EXPECT_TRUE(PostLoadJournal().empty());
}

TEST_F(PostLoadQueueTest, SortingOrdersEachQueueByInstanceIDAndDestroyedObjectsAreSkipped)
{
    Object& older = Make(ClassID::Transform);
    Object& gameObject = Make(ClassID::GameObject);
    Object& newer = Make(ClassID::Transform);
    Object& destroyed = Make(ClassID::Texture2D);

    PostLoadQueue sorted;
    sorted.Add(older);
    sorted.Add(gameObject);
    sorted.Add(newer);
    PostLoadQueue unsorted;
    unsorted.Add(older);
    unsorted.Add(gameObject);
    unsorted.Add(newer);
    unsorted.Add(destroyed);
    // Destroyed after being added, so the queue still has an entry for it when it runs. The three
    // IDs expected at the end show that the entry is passed over.
    Object::DestroyLocked(&destroyed);

    sorted.PostLoadAllSorted(1);
    std::vector<int> ids;
    for (const PostLoadRecord& record : PostLoadJournal())
        ids.push_back(record.instanceID);
    // The game object lands between the two transforms, so both classes share a queue. The order
    // is the reverse of creation because the newest object has the lowest ID.
    EXPECT_EQ(ids, (std::vector<int>{newer.GetInstanceID(), gameObject.GetInstanceID(), older.GetInstanceID()}));

    PostLoadJournal().clear();
    unsorted.PostLoadAll(4);
    ids.clear();
    for (const PostLoadRecord& record : PostLoadJournal())
        ids.push_back(record.instanceID);
    // Without sorting, the order of the Add calls is kept.
    EXPECT_EQ(ids, (std::vector<int>{older.GetInstanceID(), gameObject.GetInstanceID(), newer.GetInstanceID()}));
}
} // namespace
