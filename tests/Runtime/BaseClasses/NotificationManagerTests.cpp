/*
 * Checks registration, posting and removal of notification receivers, each identified by message,
 * target object and user data pointer. The tests register one plain function with different
 * observers as user data; when a notification is posted, that function appends the observer's name
 * and the posted object to the fixture's call list. An observer can also remove receivers from
 * inside its call, which tests changing the registrations during a post. Each test gets a new
 * manager, so receivers do not carry over between tests.
 */
#include "ObjectModelTestContext.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using ObjectModelTestContext::Create;

// The user data of a receiver. Its address is what removal matches on, so an observer must stay in
// place for as long as it is registered and may still be called.
struct Observer
{
    std::string name;
    // Points at the fixture's list, so calls to different observers are kept in one common order.
    std::vector<std::pair<std::string, Object*>>* calls;
    NotificationManager* manager = nullptr;
    void* removeOnCall = nullptr; // user data whose receivers this observer removes when called
};

// The receiver function for every observer; the user data tells it which one was called.
void Heard(Object* posted, void* userData)
{
    Observer* observer = static_cast<Observer*>(userData);
    // Recorded before any removal, so an observer that removes itself still counts for this call.
    observer->calls->push_back(std::make_pair(observer->name, posted));
    if (observer->removeOnCall != nullptr)
        observer->manager->RemoveAllReceiversWithData(kOnDestroyedComponent, observer->removeOnCall);
}

class NotificationManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Separate from the manager that the test environment puts in the manager table.
        m_Manager = static_cast<NotificationManager*>(Create(ClassID::NotificationManager));
        m_Target = Create(ClassID::MeshFilter);
        m_Other = Create(ClassID::MeshFilter);
    }
    void TearDown() override
    {
        // The cast gives the list a single element type, without which the loop would not compile.
        for (Object* o : {static_cast<Object*>(m_Manager), m_Target, m_Other})
            Object::Destroy(o);
    }
    // Leaves removeOnCall null, so the observer only records until a test sets it.
    Observer MakeObserver(const char* name) { return Observer{name, &m_Calls, m_Manager}; }

    NotificationManager* m_Manager = nullptr;
    Object* m_Target = nullptr;
    Object* m_Other = nullptr;
    std::vector<std::pair<std::string, Object*>> m_Calls;
};

TEST_F(NotificationManagerTest, EveryReceiverOfTheObjectIsCalledInRegistrationOrderAndStays)
{
    Observer animation = MakeObserver("animation");
    Observer repair = MakeObserver("repair");
    Observer elsewhere = MakeObserver("elsewhere");
    // The receiver for the other object is registered in between, so a post that ignored the
    // target would show up as an extra entry in the middle.
    m_Manager->AddReceiver(kOnDestroyedComponent, &Heard, &animation, m_Target);
    m_Manager->AddReceiver(kOnDestroyedComponent, &Heard, &elsewhere, m_Other);
    m_Manager->AddReceiver(kOnDestroyedComponent, &Heard, &repair, m_Target);

    m_Manager->PostNotification(kOnDestroyedComponent, m_Target);
    const std::vector<std::pair<std::string, Object*>> once = {{"animation", m_Target}, {"repair", m_Target}};
    EXPECT_EQ(once, m_Calls);

    m_Manager->PostNotification(kOnDestroyedComponent, m_Target);
    // Two calls from each post: receivers are not used up by being called.
    EXPECT_EQ(4u, m_Calls.size());
}

TEST_F(NotificationManagerTest, ReceiverRemovedByAnEarlierCallbackIsNotCalled)
{
    Observer second = MakeObserver("second");
    Observer first = MakeObserver("first");
    // Set before the observer is registered, though it is read only when the call comes.
    first.removeOnCall = &second;
    m_Manager->AddReceiver(kOnDestroyedComponent, &Heard, &first, m_Target);
    m_Manager->AddReceiver(kOnDestroyedComponent, &Heard, &second, m_Target);
    m_Manager->PostNotification(kOnDestroyedComponent, m_Target);
    // The second receiver was registered when the post began, so the post has to notice removals
    // made while it is running instead of working through a list taken at the start.
    ASSERT_EQ(1u, m_Calls.size());
    EXPECT_EQ("first", m_Calls[0].first);

    // A receiver may also remove itself while it is being called.
    Observer self = MakeObserver("self");
    self.removeOnCall = &self;
    m_Manager->AddReceiver(kOnDestroyedComponent, &Heard, &self, m_Other);
    m_Manager->PostNotification(kOnDestroyedComponent, m_Other);
    m_Manager->PostNotification(kOnDestroyedComponent, m_Other);
    // One call from the first part and one from this part. The second post finds no receiver,
    // because the first one removed it.
    EXPECT_EQ(2u, m_Calls.size());
}

TEST_F(NotificationManagerTest, RemovingByUserData)
{
    Observer kept = MakeObserver("kept");
    Observer removed = MakeObserver("removed");
    m_Manager->AddReceiver(kOnDestroyedComponent, &Heard, &removed, m_Target);
    m_Manager->AddReceiver(kOnDestroyedComponent, &Heard, &removed, m_Other);
    m_Manager->AddReceiver(kOnDestroyedComponent, &Heard, &kept, m_Target);

    int unknown = 0;
    // The result tells whether anything was removed, and an address that was never registered
    // matches nothing.
    EXPECT_FALSE(m_Manager->RemoveAllReceiversWithData(kOnDestroyedComponent, &unknown));
    // Removes the registrations on both targets in one call, so the repeated call below has
    // nothing left to find.
    EXPECT_TRUE(m_Manager->RemoveAllReceiversWithData(kOnDestroyedComponent, &removed));
    EXPECT_FALSE(m_Manager->RemoveAllReceiversWithData(kOnDestroyedComponent, &removed));

    m_Manager->PostNotification(kOnDestroyedComponent, m_Target);
    m_Manager->PostNotification(kOnDestroyedComponent, m_Other);
    ASSERT_EQ(1u, m_Calls.size());
    EXPECT_EQ("kept", m_Calls[0].first);
}

TEST_F(NotificationManagerTest, NullTargetIsNeverReachedAndObjectsWithoutReceiversGetNothing)
{
    Observer nobody = MakeObserver("nobody");
    m_Manager->AddReceiver(kOnDestroyedComponent, &Heard, &nobody, nullptr);
    m_Manager->PostNotification(kOnDestroyedComponent, m_Target);
    m_Manager->PostNotification(kOnDestroyedComponent, m_Other);
    // Posting null must not match the receiver registered with a null target, even though the two
    // pointers are equal.
    m_Manager->PostNotification(kOnDestroyedComponent, nullptr);
    EXPECT_TRUE(m_Calls.empty());
}

TEST_F(NotificationManagerTest, OrdinaryMessagesAreRefused)
{
    Observer observer = MakeObserver("observer");
    LogCapture log;
    m_Manager->AddReceiver(kOnLayersChanged, &Heard, &observer, m_Target);
    m_Manager->PostNotification(kOnLayersChanged, m_Target);
    EXPECT_TRUE(m_Calls.empty());
    // One line for the refused registration and one for the refused post.
    EXPECT_EQ(2u, log.CountContaining("Not a notification message: OnLayersChanged"));
}
} // namespace
