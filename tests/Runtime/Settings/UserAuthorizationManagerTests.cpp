/*
 * Checks the life of a user authorization request, from the asking call through the pending state
 * to the reply or a reset. Modes are bits in a mask; a request whose bits are all granted is done
 * at once, while any other makes the manager hold a second reference to the operation and own a
 * dialog until ReplyToUserAuthorizationRequest. One request can be pending at a time. The manager
 * is reached through a global accessor, so the fixture resets it around each test.
 */
#include "EngineTestContext.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Settings/UserAuthorizationManager.h"
#include "Support/LogCapture.h"

namespace
{
const char* const kTransformOnly[] = {"Transform", nullptr};
// A global, because the finished callback is a plain function; SetUp sets it back to zero for each
// test.
int g_FinishedCalls = 0;
void CountFinished(Object*, void*)
{
    ++g_FinishedCalls;
}

class UserAuthorizationManagerTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Manager().Reset();
        g_FinishedCalls = 0;
    }
    void TearDown() override
    {
        // Reset comes before the base fixture is torn down, so a request that a failed test left
        // pending is let go first.
        Manager().Reset();
        EngineTest::TearDown();
    }
    static UserAuthorizationManager& Manager() { return GetUserAuthorizationManager(); }

};
} // namespace

TEST_F(UserAuthorizationManagerTest, EverythingIsGrantedAtStartSoARequestIsDoneAtOnce)
{
    // Modes combine as bits, so 3 asks for 1 and 2 together.
    for (int mode : {1, 2, 3})
        EXPECT_TRUE(Manager().HasAuthorization(mode)) << mode;
    AsyncOperation* operation = Manager().RequestUserAuthorization(1);
    EXPECT_TRUE(operation->IsDone());
    // An operation that is done at once still reports progress 0, so completion has to be read
    // from IsDone.
    EXPECT_EQ(operation->GetProgress(), 0.0f);
    EXPECT_EQ(operation->GetReferenceCount(), 1u) << "the manager keeps nothing";
    EXPECT_EQ(Manager().GetRequestedModes(), 0);
    EXPECT_EQ(Manager().GetDialogBehaviour(), nullptr) << "no dialog without a request";
    operation->Release();
}

TEST_F(UserAuthorizationManagerTest, AModeNotGrantedIsAskedForAndTheReplyDecidesIt)
{
    struct Case
    {
        const char* name;
        bool granted;
    };
    Orrex::GameObject& listener = CreateGameObject("Listener", kTransformOnly);
    for (const Case& c : {Case{"yes", true}, Case{"no", false}})
    {
        SCOPED_TRACE(c.name);
        // Mode 4 is outside what start-up grants.
        AsyncOperation* operation = Manager().RequestUserAuthorization(4 | 1);
        EXPECT_FALSE(operation->IsDone());
        EXPECT_EQ(operation->GetReferenceCount(), 2u) << "the caller's and the manager's";
        // The whole mask is remembered, 4 | 1 = 5, even though bit 1 was granted already.
        EXPECT_EQ(Manager().GetRequestedModes(), 5);
        operation->SetFinishedCallback(&CountFinished, &listener, nullptr, nullptr);

        // The reply finishes the operation, runs the callback once, drops the manager's reference
        // (2 to 1) and clears the requested modes (5 to 0).
        Manager().ReplyToUserAuthorizationRequest(c.granted, true);
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(g_FinishedCalls, 1);
        EXPECT_EQ(operation->GetReferenceCount(), 1u);
        EXPECT_EQ(Manager().GetRequestedModes(), 0);
        EXPECT_EQ(Manager().HasAuthorization(4), c.granted);
        // Bit 1 was part of the request, yet a "no" must not take it away; 3 covers both bits
        // tested at start-up.
        EXPECT_TRUE(Manager().HasAuthorization(3)) << "what was granted stays granted";
        operation->Release();
        // The "yes" round granted mode 4. Without this reset the "no" round would find every bit
        // of its request granted and the operation done at once.
        Manager().Reset();
        g_FinishedCalls = 0;
    }
}

TEST_F(UserAuthorizationManagerTest, ASecondRequestWhileOneIsPendingIsRefused)
{
    AsyncOperation* pending = Manager().RequestUserAuthorization(8);
    // Capturing starts after the first request, so the count of one belongs to the refused request
    // alone.
    LogCapture log;
    AsyncOperation* refused = Manager().RequestUserAuthorization(16);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0], "A RequestUserAuthorization is already pending.");
    EXPECT_EQ(log.Entries()[0].mode & kErrorMode, kErrorMode);
    // The refused caller still gets an operation to release, and it is done, so waiting on it ends
    // at once.
    EXPECT_TRUE(refused->IsDone());
    EXPECT_EQ(Manager().GetRequestedModes(), 8) << "the pending request is untouched";
    EXPECT_FALSE(pending->IsDone());
    refused->Release();

    // Reset lets go of the pending request; the caller's reference remains.
    Manager().Reset();
    EXPECT_EQ(pending->GetReferenceCount(), 1u);
    EXPECT_EQ(Manager().GetRequestedModes(), 0);
    EXPECT_TRUE(pending->IsDone());
    // A later request does not make the old operation wait again.
    AsyncOperation* next = Manager().RequestUserAuthorization(8);
    EXPECT_TRUE(pending->IsDone());
    EXPECT_FALSE(next->IsDone());
    pending->Release();
    Manager().ReplyToUserAuthorizationRequest(false, false);
    next->Release();
}

TEST_F(UserAuthorizationManagerTest, ThePendingRequestsDialogIsMadeOnceAndGoesWithTheReply)
{
    AsyncOperation* operation = Manager().RequestUserAuthorization(4);
    EXPECT_EQ(Manager().GetDialogBehaviour(), nullptr) << "the dialog has no script behaviour";
    const int dialogID = Manager().GetDialogInstanceID();
    Orrex::GameObject* dialog = dynamic_cast<Orrex::GameObject*>(Object::FindByInstanceIDNoLock(dialogID));
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->GetName(), "UserAuthorizationDialog");
    EXPECT_EQ(dialog->GetHideFlags(), 1);
    EXPECT_NE(dialog->GetTransformComponent(), nullptr);

    Orrex::Component* script = static_cast<Orrex::Component*>(
        Object::CreateByClassID(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    dialog->AddComponentInternal(script);
    EXPECT_EQ(Manager().GetDialogBehaviour(), script);
    EXPECT_EQ(Manager().GetDialogInstanceID(), dialogID) << "made once";

    Manager().ReplyToUserAuthorizationRequest(true, false);
    // The lookup goes by ID because the dialog pointer must not be used once the reply has
    // destroyed the object.
    EXPECT_EQ(Object::FindByInstanceIDNoLock(dialogID), nullptr) << "destroyed with the reply";
    EXPECT_EQ(Manager().GetDialogBehaviour(), nullptr);
    operation->Release();
}
