/*
 * Checks when a behaviour is in the update lists and in what order a pass calls its members.
 * TestBehaviour joins three managers at once and its hooks write their names into the shared
 * g_Calls, which the tests compare with the expected order. UpdatePass clears that log before it
 * runs the frame's manager, while direct calls to the fixed and late managers add to what is
 * there. Many tests change the lists from inside a running pass through onUpdate, because a pass
 * has to survive members leaving, joining or being destroyed.
 */
#include "GameObjectTestContext.h"
#include "Support/ObjectBytes.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Orrex::GameObject;

namespace
{
// Hook calls of a test, in order: "<name>" for Update, "<name>.fixed" and
// "<name>.late" for the others.
std::vector<std::string> g_Calls;

// A behaviour in the update, fixed-update and late-update lists at one
// queue index, counting its joins and leaves.
class TestBehaviour : public Behaviour
{
public:
    // Adds the behaviour to the game object before the post-load step, which decides from the
    // enabled flag and the game object whether it joins. On an active game object the returned
    // behaviour has joined exactly once, so tests start from adds == 1.
    static TestBehaviour& AddTo(GameObject& gameObject, const std::string& name, int queue = 0)
    {
        TestBehaviour* behaviour = ORREX_NEW(TestBehaviour, kMemBaseObject)(name, queue);
        Object::AssignRuntimeInstanceID(behaviour);
        gameObject.AddComponentInternal(behaviour);
        ResetAndPostLoadObject(*behaviour);
        return *behaviour;
    }

    TestBehaviour(const std::string& name, int queue)
        : Behaviour(kMemBaseObject, kCreateObjectDefault)
        , m_UpdateNode(this)
        , m_FixedNode(this)
        , m_LateNode(this)
        , m_Name(name)
        , m_Queue(queue)
    {
    }

    void Update() override
    {
        // The name is logged before onUpdate runs, so a behaviour that disables itself in the hook
        // is still seen as called in this pass.
        g_Calls.push_back(m_Name);
        if (onUpdate)
            onUpdate();
    }
    void FixedUpdate() override { g_Calls.push_back(m_Name + ".fixed"); }
    void LateUpdate() override { g_Calls.push_back(m_Name + ".late"); }

    // Runs inside the manager's pass, which lets a test change the lists while they are being
    // walked.
    std::function<void()> onUpdate;
    int adds = 0;
    int removes = 0;

protected:
    // The counter shows how often the base class asks for a join, so a test can tell a repeated
    // request from a single one. The three managers get the same queue index, so their order is
    // the same.
    void AddToManager() override
    {
        ++adds;
        GetBehaviourManager().AddBehaviour(m_UpdateNode, m_Queue);
        GetFixedBehaviourManager().AddBehaviour(m_FixedNode, m_Queue);
        GetLateBehaviourManager().AddBehaviour(m_LateNode, m_Queue);
    }
    void RemoveFromManager() override
    {
        ++removes;
        GetBehaviourManager().RemoveBehaviour(m_UpdateNode);
        GetFixedBehaviourManager().RemoveBehaviour(m_FixedNode);
        GetLateBehaviourManager().RemoveBehaviour(m_LateNode);
    }

private:
    // One node for each manager, as a node can be linked into one list at a time.
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedNode;
    BehaviourListNode m_LateNode;
    std::string m_Name;
    int m_Queue;
};

typedef std::vector<std::string> Calls;

class BehaviourTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // The log is a global and still holds the calls of the test that ran before.
        g_Calls.clear();
    }
    // One pass of the frame's update manager; the hooks it called.
    Calls UpdatePass()
    {
        // The log is cleared at the start and not at the end, so a test can run another manager
        // afterwards and find both sets of calls in g_Calls.
        g_Calls.clear();
        GetBehaviourManager().Update();
        return g_Calls;
    }
};

TEST_F(BehaviourTest, JoinsWhileEnabledAndActive)
{
    GameObject& gameObject = GameObjectTestContext::NewGameObject("A");
    TestBehaviour& a = TestBehaviour::AddTo(gameObject, "a");
    EXPECT_TRUE(a.GetEnabled());
    EXPECT_TRUE(a.IsAddedToManager());
    EXPECT_EQ(1, a.adds);

    // Setting the flag to the value it already has must not join again; the second disabling below
    // must likewise not leave twice.
    a.SetEnabled(true);
    EXPECT_EQ(1, a.adds);
    a.SetEnabled(false);
    a.SetEnabled(false);
    EXPECT_EQ(1, a.removes);
    EXPECT_FALSE(a.IsAddedToManager());
    EXPECT_EQ(Calls(), UpdatePass());

    a.SetEnabled(true);
    EXPECT_EQ(2, a.adds);
    EXPECT_EQ(Calls({"a"}), UpdatePass());
}

TEST_F(BehaviourTest, EnablingOnAnInactiveGameObjectWaitsForActivation)
{
    GameObject& gameObject = GameObjectTestContext::NewGameObject("A");
    TestBehaviour& a = TestBehaviour::AddTo(gameObject, "a");
    gameObject.Deactivate(Orrex::kDeactivateByScript);
    EXPECT_FALSE(a.IsAddedToManager());
    EXPECT_EQ(1, a.removes);

    // Switching the flag while the game object is inactive changes the flag alone. The join count
    // stays at 1 until Activate, which then finds the behaviour enabled and adds it.
    a.SetEnabled(false);
    a.SetEnabled(true);
    EXPECT_TRUE(a.GetEnabled());
    EXPECT_FALSE(a.IsAddedToManager());
    EXPECT_EQ(1, a.adds);
    EXPECT_EQ(Calls(), UpdatePass());

    gameObject.Activate();
    EXPECT_TRUE(a.IsAddedToManager());
    EXPECT_EQ(2, a.adds);
    EXPECT_EQ(Calls({"a"}), UpdatePass());
}

TEST_F(BehaviourTest, QueuesRunInAscendingIndexThenJoiningOrder)
{
    GameObject& gameObject = GameObjectTestContext::NewGameObject("A");
    TestBehaviour::AddTo(gameObject, "late queue", 5);
    TestBehaviour::AddTo(gameObject, "early queue", -1);
    TestBehaviour::AddTo(gameObject, "late queue second", 5);
    TestBehaviour::AddTo(gameObject, "default queue", 0);
    // Index -1 runs before 0 and 0 before 5. The two members at 5 keep the order in which they
    // joined, and a second pass leaves that order as it is.
    const Calls expected = {"early queue", "default queue", "late queue", "late queue second"};
    EXPECT_EQ(expected, UpdatePass());
    EXPECT_EQ(expected, UpdatePass());
}

TEST_F(BehaviourTest, EachManagerCallsItsOwnHook)
{
    GameObject& gameObject = GameObjectTestContext::NewGameObject("A");
    TestBehaviour::AddTo(gameObject, "a");
    GetFixedBehaviourManager().Update();
    GetLateBehaviourManager().Update();
    // Nothing joins the integration-only manager.
    GetUpdateManager().Update();
    EXPECT_EQ(Calls({"a.fixed", "a.late"}), g_Calls);
}

TEST_F(BehaviourTest, AMemberDisabledDuringThePassIsNotCalled)
{
    GameObject& gameObject = GameObjectTestContext::NewGameObject("A");
    TestBehaviour::AddTo(gameObject, "a");
    TestBehaviour& b = TestBehaviour::AddTo(gameObject, "b");
    TestBehaviour& c = TestBehaviour::AddTo(gameObject, "c");
    // c is still waiting for its turn when b takes it out, so the pass has to notice a member
    // leaving ahead of it. In the second pass the hook runs again and changes nothing.
    b.onUpdate = [&] { c.SetEnabled(false); };
    EXPECT_EQ(Calls({"a", "b"}), UpdatePass());
    EXPECT_EQ(Calls({"a", "b"}), UpdatePass());
}

TEST_F(BehaviourTest, AMemberEnabledDuringThePassRunsFromTheNextPassAtTheEnd)
{
    GameObject& gameObject = GameObjectTestContext::NewGameObject("A");
    TestBehaviour& d = TestBehaviour::AddTo(gameObject, "d");
    d.SetEnabled(false);
    TestBehaviour& a = TestBehaviour::AddTo(gameObject, "a");
    TestBehaviour::AddTo(gameObject, "b");
    // a takes out the very member being visited, and the pass still has to find its way on to b. d
    // joins during the pass but is held back until the next one, where it comes after b.
    a.onUpdate = [&] {
        a.SetEnabled(false);
        d.SetEnabled(true);
    };
    EXPECT_EQ(Calls({"a", "b"}), UpdatePass());
    EXPECT_EQ(Calls({"b", "d"}), UpdatePass());
}

TEST_F(BehaviourTest, AMemberRemovedAndAddedAgainDuringThePassWaitsForTheNextPass)
{
    GameObject& gameObject = GameObjectTestContext::NewGameObject("A");
    TestBehaviour& a = TestBehaviour::AddTo(gameObject, "a");
    TestBehaviour& b = TestBehaviour::AddTo(gameObject, "b");
    TestBehaviour::AddTo(gameObject, "c");
    a.onUpdate = [&] {
        a.onUpdate = nullptr;
        // Leaving and joining again costs b its place. It is not called in this pass, even though
        // its turn had not come yet, and in the next one it runs behind c.
        b.SetEnabled(false);
        b.SetEnabled(true);
    };
    EXPECT_EQ(Calls({"a", "c"}), UpdatePass());
    EXPECT_EQ(Calls({"a", "c", "b"}), UpdatePass());
}

TEST_F(BehaviourTest, AMemberWhoseGameObjectIsDestroyedDuringThePassIsNotCalled)
{
    GameObject& first = GameObjectTestContext::NewGameObject("First");
    GameObject& second = GameObjectTestContext::NewGameObject("Second");
    TestBehaviour& a = TestBehaviour::AddTo(first, "a");
    TestBehaviour::AddTo(second, "b");
    TestBehaviour::AddTo(first, "c");
    a.onUpdate = [&] {
        a.onUpdate = nullptr;
        // b sits between a and c, so the pass has to step over a member that no longer exists and
        // still reach c.
        DestroyGameObjectHierarchy(second);
    };
    EXPECT_EQ(Calls({"a", "c"}), UpdatePass());
    EXPECT_EQ(Calls({"a", "c"}), UpdatePass());
}

TEST_F(BehaviourTest, DestroyingABehaviourTakesItOutOfItsLists)
{
    GameObject& gameObject = GameObjectTestContext::NewGameObject("A");
    TestBehaviour& a = TestBehaviour::AddTo(gameObject, "a");
    TestBehaviour& b = TestBehaviour::AddTo(gameObject, "b");
    a.onUpdate = [&] { DestroyObjectImmediateChecked(&b, false); };
    EXPECT_EQ(Calls({"a"}), UpdatePass());
    GetFixedBehaviourManager().Update();
    // The "a" is left from the update pass above. No "b.fixed" follows it, so destroying b also
    // took it out of the fixed list, which was not running at the time.
    EXPECT_EQ(Calls({"a", "a.fixed"}), g_Calls);
}

TEST_F(BehaviourTest, TheEnabledFlagIsStoredAsOneAlignedByte)
{
    GameObject& gameObject = GameObjectTestContext::NewGameObject("A");
    TestBehaviour& a = TestBehaviour::AddTo(gameObject, "a");
    std::vector<uint8_t> bytes = WriteObjectBytes(a);
    // m_GameObject (instance ID, 0), then m_Enabled and three bytes of padding.
    ASSERT_EQ(12u, bytes.size());
    EXPECT_EQ("01000000", ToHex(std::vector<uint8_t>(bytes.begin() + 8, bytes.end())));

    bytes[8] = 0;
    const ObjectReadResult read = ReadObjectBytes(a, bytes);
    EXPECT_FALSE(read.outOfBounds);
    EXPECT_EQ(12u, read.consumed);
    EXPECT_FALSE(a.GetEnabled());
    EXPECT_EQ(&gameObject, a.GetGameObjectPtr());
    // The flag read changes no list; the post-load step does.
    EXPECT_TRUE(a.IsAddedToManager());
    // Post-load brings list membership in line with the flag that was read, which is what a
    // behaviour needs after its data has been loaded over it.
    a.PostLoad(1);
    EXPECT_FALSE(a.IsAddedToManager());
    EXPECT_EQ(Calls(), UpdatePass());
}

TEST_F(BehaviourTest, DestroyingAManagerUnlinksEveryMember)
{
    GameObject& gameObject = GameObjectTestContext::NewGameObject("A");
    TestBehaviour& owner = TestBehaviour::AddTo(gameObject, "owner");
    // The nodes are declared outside the block, so they outlive the manager and can be examined
    // after it is gone.
    BehaviourListNode live(&owner);
    BehaviourListNode added(&owner);
    {
        BehaviourManager manager;
        manager.AddBehaviour(live, 3);
        // After this pass the first node is a settled member, while the second joins later and has
        // not been through a pass. Both kinds must be unlinked, or a node would be left pointing
        // into a destroyed list.
        manager.Update();
        manager.AddBehaviour(added, -2);
        EXPECT_TRUE(live.IsInList());
        EXPECT_TRUE(added.IsInList());
    }
    EXPECT_FALSE(live.IsInList());
    EXPECT_FALSE(added.IsInList());
}
} // namespace
