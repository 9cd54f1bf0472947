/*
 * Checks what cloning copies, what it shares with the source and when the copies wake up. The
 * fixture builds a small hierarchy whose ReferenceHolder components carry object pointers and
 * record their post-load calls in a shared list. Cloning any component or game object copies the
 * hierarchy from that game object down, and the tests find each copy through its position in the
 * copied tree. One form of InstantiateObject takes a remap table and leaves the copies asleep
 * until AwakeAndActivateClonedObjects gets the same table.
 */
#include "FakeComponentScripting.h"
#include "GameObjectTestContext.h"
#include "ReferenceHolder.h"
#include "Runtime/Math/MathExpectations.h"
#include "Support/LogCapture.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/TextAssets/TextAsset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

using Orrex::Component;
using Orrex::GameObject;
using namespace GameObjectTestContext;

namespace
{
// Counts the game objects that exist right now. Tests compare it before and after cloning, so
// other objects in the world do not matter.
int GameObjectCount()
{
    vector_labeled<int> ids;
    return Object::FindAllDerivedObjects(ClassID::GameObject, &ids, false);
}

// Cloning returns the same kind of object it was given, so the result may be a game object or one
// of its components. Whatever is not a game object is cast to a component unchecked, so a clone of
// an asset must not be passed here.
GameObject& GameObjectOf(Object* clone)
{
    if (GameObject* gameObject = DynamicObjectCast<GameObject>(clone))
        return *gameObject;
    return *static_cast<Component*>(clone)->GetGameObjectPtr();
}

std::string ChildNames(Transform& transform)
{
    std::string names;
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform* child = transform.GetChild(i);
        names += std::string(i != 0 ? " " : "") + (child != nullptr ? child->GetName() : "<none>");
    }
    return names;
}

// Root (Transform, ReferenceHolder, MeshFilter)
//   A (Transform)
//   B (Transform, ReferenceHolder)
//     B1 (Transform)
//   C (Transform)
class CloneObjectTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        m_Root = &NewGameObject("Root");
        // The holder is added right after the game object is made, before any other component, so
        // it sits at index 1 behind the transform. The tests rely on that index to find its copy.
        m_RootHolder = &ReferenceHolder::AddTo(*m_Root);
        ProduceComponent(*m_Root, ClassID::MeshFilter, nullptr, nullptr);
        m_A = &NewChild("A", *m_Root);
        m_B = &NewChild("B", *m_Root);
        m_BHolder = &ReferenceHolder::AddTo(*m_B);
        m_B1 = &NewChild("B1", *m_B);
        m_C = &NewChild("C", *m_Root);
        TransformOf(*m_A).SetLocalPosition(Vector3f(1, 0, 0));
        TransformOf(*m_B1).SetLocalPosition(Vector3f(0, 2, 0));
        // The list is static, so this drops entries from the setup and from earlier tests and
        // leaves just what cloning adds.
        ReferenceHolder::PostLoads().clear();
    }

    GameObject* m_Root = nullptr;
    ReferenceHolder* m_RootHolder = nullptr;
    GameObject* m_A = nullptr;
    GameObject* m_B = nullptr;
    ReferenceHolder* m_BHolder = nullptr;
    GameObject* m_B1 = nullptr;
    GameObject* m_C = nullptr;
};

TEST_F(CloneObjectTest, CloningAComponentCopiesItsWholeGameObjectAndEveryChildInOrder)
{
    const int before = GameObjectCount();
    Object* clone = CloneObject(m_RootHolder);

    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, m_RootHolder);
    EXPECT_EQ(clone->GetClassID(), ReferenceHolder::kClassID);
    GameObject& copy = GameObjectOf(clone);
    // Root, A, B, B1 and C make five, although a single component was passed in.
    EXPECT_EQ(GameObjectCount(), before + 5);
    EXPECT_STREQ(copy.GetName(), "Root(Clone)");
    EXPECT_EQ(ComponentClassIDs(copy), ComponentClassIDs(*m_Root));
    // The caller gets the copy of the very component it passed in, not the copied game object.
    EXPECT_EQ(copy.GetComponentAtIndex(1), clone);
    for (int i = 0; i < copy.GetComponentCount(); ++i)
        EXPECT_EQ(copy.GetComponentAtIndex(i)->GetGameObjectPtr(), &copy);

    // Only the result is renamed; children keep their names and order, and
    // each child copy's father is the copy of its source's father.
    Transform& root = TransformOf(copy);
    EXPECT_EQ(root.GetParent(), nullptr);
    ASSERT_EQ(ChildNames(root), "A B C");
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(root.GetChild(i)->GetParent(), &root);
        // The names alone would also match if the copy had taken over the source's children, so
        // the children themselves must differ.
        EXPECT_NE(root.GetChild(i), TransformOf(*m_Root).GetChild(i));
    }
    Transform& b = *root.GetChild(1);
    ASSERT_EQ(ChildNames(b), "B1");
    EXPECT_EQ(b.GetChild(0)->GetParent(), &b);
    EXPECT_EQ(ComponentClassIDs(*b.GetGameObjectPtr()), ComponentClassIDs(*m_B));
    // Local positions are copied as they are and not recomputed, so no tolerance is needed.
    ExpectVectorNear(Vector3f(1, 0, 0), root.GetChild(0)->GetLocalPosition(), 0);
    ExpectVectorNear(Vector3f(0, 2, 0), b.GetChild(0)->GetLocalPosition(), 0);

    // The source is left as it was.
    EXPECT_STREQ(m_Root->GetName(), "Root");
    EXPECT_EQ(ChildNames(TransformOf(*m_Root)), "A B C");
    EXPECT_EQ(m_RootHolder->GetGameObjectPtr(), m_Root);
}

TEST_F(CloneObjectTest, CloningAChildCopiesFromThatChildDownAndLeavesTheCopyWithoutFather)
{
    const int before = GameObjectCount();
    Object* clone = CloneObject(m_BHolder);

    GameObject& copy = GameObjectOf(clone);
    // Two new objects, B and B1: nothing above or beside the cloned child is copied.
    EXPECT_EQ(GameObjectCount(), before + 2);
    EXPECT_STREQ(copy.GetName(), "B(Clone)");
    EXPECT_EQ(TransformOf(copy).GetParent(), nullptr);
    EXPECT_EQ(ChildNames(TransformOf(copy)), "B1");
    EXPECT_EQ(TransformOf(*m_B).GetParent(), &TransformOf(*m_Root));
}

TEST_F(CloneObjectTest, PointersIntoTheHierarchyGoToTheCopiesAndAllOthersAreShared)
{
    TextAsset* asset = static_cast<TextAsset*>(
        Object::CreateByClassID(ClassID::TextAsset, 0, kMemTextAsset, kCreateObjectDefault));
    GameObject& outside = NewGameObject("Outside");
    struct Case
    {
        const char* name;
        Object* target;
        // The copy's pointer goes to the target's copy.
        bool redirected;
    };
    // The redirected cases have to come first and in the order of expectedCopies, which is indexed
    // with the same i and has five entries. A new redirected case needs an entry there at the same
    // position.
    const Case cases[] = {
        {"own game object", m_Root, true},
        {"itself", m_RootHolder, true},
        {"child game object", m_A, true},
        {"grandchild transform", &TransformOf(*m_B1), true},
        {"component of a child", m_BHolder, true},
        {"asset", asset, false},
        {"unrelated game object", &outside, false},
        {"null", nullptr, false},
    };
    for (const Case& c : cases)
        m_RootHolder->m_Targets.push_back(PPtr<Object>(c.target));
    m_RootHolder->m_Value = 77;
    // B's holder points up at the root, which is outside a copy of B.
    m_BHolder->m_Targets.push_back(PPtr<Object>(m_Root));
    // Remembered so that the test can show below that cloning changes the pointers of the copy and
    // not those of the source.
    const std::vector<int> sourceTargets = m_RootHolder->TargetIDs();

    ReferenceHolder& copy = *static_cast<ReferenceHolder*>(CloneObject(m_RootHolder));
    Transform& root = TransformOf(*copy.GetGameObjectPtr());
    Transform& b = *root.GetChild(1);
    // The targets' copies are found by walking the copied tree: child 0 is A's copy, child 1 is
    // B's, and the holder is component 1 of its game object.
    const std::vector<Object*> expectedCopies = {
        copy.GetGameObjectPtr(), &copy, root.GetChild(0)->GetGameObjectPtr(), b.GetChild(0),
        b.GetGameObjectPtr()->GetComponentAtIndex(1)};

    ASSERT_EQ(copy.m_Targets.size(), std::size(cases));
    EXPECT_EQ(copy.m_Value, 77);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        Object* expected = cases[i].redirected ? expectedCopies[i] : cases[i].target;
        // Compared by instance ID, so a null target is simply ID 0 and needs no case of its own.
        EXPECT_EQ(copy.m_Targets[i].GetInstanceID(), expected != nullptr ? expected->GetInstanceID() : 0);
    }
    EXPECT_EQ(m_RootHolder->TargetIDs(), sourceTargets);
    // B's pointer up to the root goes to the root's copy when the root is
    // copied too, and stays on the source root in a copy of B alone.
    ReferenceHolder& bCopy = static_cast<ReferenceHolder&>(*b.GetGameObjectPtr()->GetComponentAtIndex(1));
    EXPECT_EQ(bCopy.TargetIDs(), std::vector<int>{copy.GetGameObjectPtr()->GetInstanceID()});

    ReferenceHolder& alone = *static_cast<ReferenceHolder*>(CloneObject(m_BHolder));
    EXPECT_EQ(alone.TargetIDs(), std::vector<int>{m_Root->GetInstanceID()});
}

TEST_F(CloneObjectTest, InactiveSourcesGiveActiveCopiesWhoseBehavioursJoinTheirLists)
{
    // B's holder is disabled as well as inactive, which separates two things: the active state is
    // not taken over from the source, while the enabled flag is.
    m_BHolder->SetEnabled(false);
    m_B->Deactivate(Orrex::kDeactivateByScript);
    m_Root->Deactivate(Orrex::kDeactivateByScript);
    ASSERT_FALSE(m_RootHolder->IsAddedToManager());

    ReferenceHolder& copy = *static_cast<ReferenceHolder*>(CloneObject(m_RootHolder));
    GameObject& root = *copy.GetGameObjectPtr();
    GameObject& b = *TransformOf(root).GetChild(1)->GetGameObjectPtr();
    ReferenceHolder& bHolder = static_cast<ReferenceHolder&>(*b.GetComponentAtIndex(1));

    EXPECT_TRUE(root.IsActive());
    EXPECT_TRUE(root.IsInActiveList());
    EXPECT_TRUE(b.IsActive());
    EXPECT_TRUE(b.IsInActiveList());
    EXPECT_TRUE(copy.IsAddedToManager());
    // A disabled behaviour stays disabled, out of its lists.
    EXPECT_FALSE(bHolder.GetEnabled());
    EXPECT_FALSE(bHolder.IsAddedToManager());
    EXPECT_FALSE(m_Root->IsActive());
    EXPECT_FALSE(m_RootHolder->IsAddedToManager());
}

TEST_F(CloneObjectTest, TwoStepInstantiationWakesTheCopiesOnlyWithTheSameTable)
{
    TempRemapTable table;
    // This form fills the table with pairs of source ID and copy ID. Name and position are already
    // set when it returns, but no copy is active, in a manager's list or post-loaded yet.
    Object* clone = InstantiateObject(m_RootHolder, Vector3f(0, 0, 5), Quaternionf::identity, table);

    ASSERT_NE(clone, nullptr);
    GameObject& copy = GameObjectOf(clone);
    EXPECT_STREQ(copy.GetName(), "Root(Clone)");
    // The position is correct before the copies wake, so code that runs on waking already sees the
    // final place.
    ExpectVectorNear(Vector3f(0, 0, 5), TransformOf(copy).GetPosition(), 0);
    // One pair for each of the 5 game objects and 8 components.
    EXPECT_EQ(table.size(), 13u);
    EXPECT_FALSE(copy.IsInActiveList());
    EXPECT_FALSE(static_cast<ReferenceHolder*>(clone)->IsAddedToManager());
    EXPECT_TRUE(ReferenceHolder::PostLoads().empty());

    AwakeAndActivateClonedObjects(table);
    EXPECT_TRUE(copy.IsInActiveList());
    EXPECT_TRUE(static_cast<ReferenceHolder*>(clone)->IsAddedToManager());
    // Each copied holder woke once, as a copy; the sources did not wake.
    const int bHolderCopy = table.find(m_BHolder->GetInstanceID())->second;
    const int rootHolderCopy = clone->GetInstanceID();
    std::vector<std::pair<int, int>> postLoads = ReferenceHolder::PostLoads();
    // Both sides are sorted because the test does not fix the order in which the copies wake, just
    // that each does so once.
    std::sort(postLoads.begin(), postLoads.end());
    std::vector<std::pair<int, int>> expected = {{bHolderCopy, 4}, {rootHolderCopy, 4}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(postLoads, expected);
}

TEST_F(CloneObjectTest, InstantiatePlacesTheCopyInTheWorldWhereverItsSourceHangs)
{
    GameObject& parent = NewGameObject("Parent");
    TransformOf(parent).SetPosition(Vector3f(100, 0, 0));
    TransformOf(*m_Root).SetParent(&TransformOf(parent));
    // The angle is in radians: 1.5707964 is half of pi, a quarter turn.
    const Quaternionf quarterTurn = AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f);

    // The given position and rotation are world values. The source hangs below a parent, but the
    // copy has no father, so the parent must not affect where it ends up.
    Object* clone = InstantiateObject(m_Root, Vector3f(10, 0, 0), quarterTurn);

    ASSERT_NE(clone, nullptr);
    Transform& root = TransformOf(GameObjectOf(clone));
    EXPECT_EQ(root.GetParent(), nullptr);
    ExpectVectorNear(Vector3f(10, 0, 0), root.GetPosition(), 1e-5f);
    ExpectSameRotation(quarterTurn, root.GetRotation(), 1e-5f);
    // A's local (1, 0, 0) turned a quarter about Y.
    ExpectVectorNear(Vector3f(10, 0, -1), root.GetChild(0)->GetPosition(), 1e-5f);
    // Without a table there is no second step; the copy is active when the call returns.
    EXPECT_TRUE(GameObjectOf(clone).IsInActiveList());
}

TEST_F(CloneObjectTest, CloningACloneAppendsTheSuffixAgain)
{
    Object* first = CloneObject(m_Root);
    Object* second = CloneObject(first);
    EXPECT_STREQ(first->GetName(), "Root(Clone)");
    // The suffix is appended to whatever the name is, without a check for one that is already
    // there.
    EXPECT_STREQ(second->GetName(), "Root(Clone)(Clone)");
}

TEST_F(CloneObjectTest, AnObjectOutsideGameObjectsIsCopiedAloneAndNeverPlaced)
{
    TextAsset* poem = static_cast<TextAsset*>(
        Object::CreateByClassID(ClassID::TextAsset, 0, kMemTextAsset, kCreateObjectDefault));
    poem->SetName("poem");
    poem->SetScript("roses");
    const int before = GameObjectCount();

    TextAsset* clone = static_cast<TextAsset*>(CloneObject(poem));
    // A text asset has no transform, so the position and rotation have nothing to act on, and the
    // result must equal that of a plain clone.
    TextAsset* placed = static_cast<TextAsset*>(InstantiateObject(poem, Vector3f(1, 2, 3), Quaternionf::identity));

    for (TextAsset* copy : {clone, placed})
    {
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, poem);
        EXPECT_EQ(copy->GetClassID(), ClassID::TextAsset);
        EXPECT_STREQ(copy->GetName(), "poem(Clone)");
        EXPECT_EQ(copy->GetScript(), "roses");
    }
    EXPECT_STREQ(poem->GetName(), "poem");
    EXPECT_EQ(GameObjectCount(), before);
    // These assets belong to no game object, so the test destroys the source and both copies
    // itself.
    Object::Destroy(poem);
    Object::Destroy(clone);
    Object::Destroy(placed);
}

TEST_F(CloneObjectTest, NullIsNotCloned)
{
    LogCapture log;
    TempRemapTable table;
    EXPECT_EQ(CloneObject(nullptr), nullptr);
    EXPECT_EQ(InstantiateObject(nullptr, Vector3f(0, 0, 0), Quaternionf::identity), nullptr);
    // The form with a table must leave it empty, so waking the copies from it afterwards would
    // find nothing to do.
    EXPECT_EQ(InstantiateObject(nullptr, Vector3f(0, 0, 0), Quaternionf::identity, table), nullptr);
    EXPECT_TRUE(table.empty());
    // Passing null is an accepted input and gives no message.
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(CloneObjectTest, ACopiedScriptBehaviourIsBoundToItsSourcesScript)
{
    FakeComponentScripting scripting;
    FakeComponentScripting::FakeClass& klass = scripting.AddClass("", "Mover");
    MonoScript* script = scripting.AddScript(ScriptDescription(), &klass);
    Component* behaviour = ProduceComponent(*m_A, ClassID::MonoBehaviour, script, nullptr);
    ASSERT_NE(behaviour, nullptr);
    // Making the source behaviour may already have recorded a binding. Clearing the list leaves
    // just those made by cloning.
    scripting.boundScripts.clear();

    Component* clone = static_cast<Component*>(CloneObject(behaviour));

    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetClassID(), ClassID::MonoBehaviour);
    EXPECT_EQ(scripting.GetBehaviourScript(*clone), script);
    // One entry means the script was bound once, for the copy, and that it is the same script
    // object and not a copy of it.
    EXPECT_EQ(scripting.boundScripts, std::vector<MonoScript*>{script});
    // The behaviour sits on A, a child of Root, so the clone starts at A and A's copy takes the
    // suffix.
    EXPECT_STREQ(clone->GetGameObjectPtr()->GetName(), "A(Clone)");
}
} // namespace
