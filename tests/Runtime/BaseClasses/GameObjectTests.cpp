/*
 * Checks the live behaviour of game objects: layers, tags, activation, message delivery,
 * supported-message masks, hide flags and component queries. Tests build a small world, clear what
 * the setup itself recorded, perform one operation and compare the recorded deliveries, events or
 * active lists. Order is compared as well as content, since components are served in array order
 * and the active lists append at the end.
 */
#include "GameObjectTestContext.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Transform/Transform.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace GameObjectTestContext;
using Orrex::Component;
using Orrex::GameObject;

namespace
{
// As a WorldTest alias, each test begins with empty lists and records, which the exact list
// comparisons below need.
typedef WorldTest GameObjectTest;

// Copies the list from front to back, so the comparisons check order as well as membership.
std::vector<GameObject*> ListContents(Orrex::GameObjectList& list)
{
    std::vector<GameObject*> out;
    for (Orrex::GameObjectList::iterator i = list.begin(); i != list.end(); ++i)
        out.push_back(i->GetData());
    return out;
}

int CountReceived(const char* message)
{
    int count = 0;
    for (const Received& r : Deliveries())
        count += r.message == message ? 1 : 0;
    return count;
}

TEST_F(GameObjectTest, LayerRangeIsEnforced)
{
    struct Case
    {
        uint32_t layer;
        bool accepted;
    };
    // The cases sit on both sides of the upper edge. Since the layer is unsigned, -1 arrives as
    // 4294967295 and fails the same upper-bound check as 32.
    const Case kCases[] = {{0, true}, {31, true}, {32, false}, {uint32_t(-1), false}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.layer);
        GameObject& gameObject = NewGameObject("layered");
        // The receiver for layer messages is registered on Collider, so without a collider no
        // delivery would be counted.
        Add(gameObject, ClassID::BoxCollider);
        // Starting from 5, a value not among the cases, shows that a refused call keeps the old
        // layer.
        gameObject.SetLayer(5);
        // The call above has already sent a message, which must not be counted.
        Deliveries().clear();
        LogCapture log;
        gameObject.SetLayer(c.layer);
        EXPECT_EQ(c.accepted ? c.layer : 5u, gameObject.GetLayer());
        // A refused layer sends no message.
        EXPECT_EQ(c.accepted ? 1 : 0, CountReceived("OnLayersChanged"));
        if (c.accepted)
        {
            EXPECT_EQ(0u, log.Count());
        }
        else
        {
            ASSERT_EQ(1u, log.Count());
            EXPECT_EQ("A game object can only be in one layer. The layer needs to be in the range [0...31]",
                      log.Entries()[0].message);
            EXPECT_EQ(kErrorMode, log.Entries()[0].mode);
        }
    }
}

// SetLayer does not compare with the current layer, so listeners are told even when nothing
// changes.
TEST_F(GameObjectTest, SettingTheSameLayerTwiceSendsTwice)
{
    GameObject& gameObject = NewGameObject("layered");
    Add(gameObject, ClassID::BoxCollider);
    Deliveries().clear();
    gameObject.SetLayer(3);
    gameObject.SetLayer(3);
    EXPECT_EQ(2, CountReceived("OnLayersChanged"));
}

TEST_F(GameObjectTest, TagChangesMoveActiveGameObjectsBetweenTheLists)
{
    Orrex::ActiveGameObjectLists& lists = Orrex::GetActiveGameObjectLists();
    GameObject& a = NewGameObject("a");
    GameObject& b = NewGameObject("b");
    GameObject& tagged = NewGameObject("tagged");
    // A nonzero tag moves the object to the tagged list at once, leaving a and b in creation
    // order.
    tagged.SetTag(6);
    EXPECT_EQ((std::vector<GameObject*>{&a, &b}), ListContents(lists.untagged));
    EXPECT_EQ((std::vector<GameObject*>{&tagged}), ListContents(lists.tagged));

    a.SetTag(6);
    EXPECT_EQ((std::vector<GameObject*>{&b}), ListContents(lists.untagged));
    // A moved object is appended, so a follows tagged.
    EXPECT_EQ((std::vector<GameObject*>{&tagged, &a}), ListContents(lists.tagged));
    a.SetTag(0);
    // Returning does not restore the old place: a was ahead of b and is now behind it.
    EXPECT_EQ((std::vector<GameObject*>{&b, &a}), ListContents(lists.untagged));

    b.Deactivate(Orrex::kDeactivateByScript);
    // While b is inactive, only its tag changes and neither list gains it. Activate then reads the
    // tag and picks the tagged list.
    b.SetTag(6);
    EXPECT_FALSE(b.IsInActiveList());
    EXPECT_EQ((std::vector<GameObject*>{&a}), ListContents(lists.untagged));
    EXPECT_EQ((std::vector<GameObject*>{&tagged}), ListContents(lists.tagged));
    b.Activate();
    EXPECT_EQ((std::vector<GameObject*>{&tagged, &b}), ListContents(lists.tagged));

    // Reset puts a tagged game object back into the untagged list.
    tagged.Reset();
    EXPECT_EQ(0u, tagged.GetTag());
    // Reset took the object out of the tagged list as well as zeroing its tag, so only b is left.
    EXPECT_EQ((std::vector<GameObject*>{&b}), ListContents(lists.tagged));
}

TEST_F(GameObjectTest, ActivationIsANoOpInTheCurrentState)
{
    GameObject& gameObject = NewGameObject("go");
    RecordingComponent::AddTo(gameObject, ClassID::MeshFilter, "m");
    // Adding the component to an active game object already recorded a PostLoad.
    Events().clear();
    gameObject.Activate();
    EXPECT_TRUE(Events().empty());

    gameObject.Deactivate(Orrex::kDeactivateForLevelLoad);
    // The reason for deactivation is passed on to the component as its mode, here 1.
    EXPECT_EQ((std::vector<std::string>{"m.Deactivate(1)"}), Events());
    EXPECT_FALSE(gameObject.IsInActiveList());
    Events().clear();
    // The reason differs from the first call, but the object is already inactive, so the component
    // hears nothing.
    gameObject.Deactivate(Orrex::kDeactivateByScript);
    EXPECT_TRUE(Events().empty());

    gameObject.Activate();
    EXPECT_EQ((std::vector<std::string>{"m.PostLoad(8)"}), Events());
    EXPECT_TRUE(gameObject.IsInActiveList());
}

TEST_F(GameObjectTest, PersistentGameObjectsCannotBeActivated)
{
    GameObject& gameObject = *static_cast<GameObject*>(
        Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject.SetName("Stored");
    // The flag is set before the call because Activate refuses persistent objects, logging the
    // object's name.
    gameObject.SetPersistentFlag(true);
    LogCapture log;
    gameObject.Activate();
    EXPECT_FALSE(gameObject.IsActive());
    EXPECT_FALSE(gameObject.IsInActiveList());
    EXPECT_TRUE(log.Contains("GameObjects stored in assets can not be made active! (Stored)"));
    // The recursive form does not refuse.
    gameObject.SetActiveRecursively(true);
    EXPECT_TRUE(gameObject.IsActive());
    gameObject.SetPersistentFlag(false);
}

// The hierarchy is root with child and sibling, and grandchild under child. Components are served
// depth first with a parent after its children, and by then every active flag has its new value.
TEST_F(GameObjectTest, SetActiveRecursivelyServesChildrenFirstWithEveryFlagSet)
{
    GameObject& root = NewGameObject("root");
    GameObject& child = NewChild("child", root);
    GameObject& grandchild = NewChild("grandchild", child);
    GameObject& sibling = NewChild("sibling", root);
    std::vector<std::string> flagsSeen;
    for (GameObject* gameObject : {&root, &child, &grandchild, &sibling})
    {
        RecordingComponent& c = RecordingComponent::AddTo(*gameObject, ClassID::MeshFilter, gameObject->GetName());
        // The hook is set after AddTo, so it misses the PostLoad from adding. It notes all four
        // active flags at the moment a component wakes, in the order root, child, grandchild,
        // sibling.
        c.onPostLoad = [&](RecordingComponent&, int) {
            std::string flags;
            for (GameObject* g : {&root, &child, &grandchild, &sibling})
                flags += g->IsActive() ? '1' : '0';
            flagsSeen.push_back(flags);
        };
    }
    root.SetActiveRecursively(false);
    EXPECT_FALSE(grandchild.IsInActiveList());
    EXPECT_FALSE(root.IsInActiveList());
    std::vector<std::string> deactivations;
    // Only deactivation lines are kept, because the recorder also writes other events, such as
    // mask changes.
    for (const std::string& e : Events())
        if (e.find("Deactivate") != std::string::npos)
            deactivations.push_back(e);
    // The mode is 0 here, unlike the 1 that a level load passes.
    EXPECT_EQ((std::vector<std::string>{"grandchild.Deactivate(0)", "child.Deactivate(0)", "sibling.Deactivate(0)",
                                        "root.Deactivate(0)"}),
              deactivations);

    Events().clear();
    flagsSeen.clear();
    root.SetActiveRecursively(true);
    std::vector<std::string> postLoads;
    for (const std::string& e : Events())
        if (e.find("PostLoad") != std::string::npos)
            postLoads.push_back(e);
    EXPECT_EQ((std::vector<std::string>{"grandchild.PostLoad(8)", "child.PostLoad(8)", "sibling.PostLoad(8)",
                                        "root.PostLoad(8)"}),
              postLoads);
    // Four wake-ups each saw 1111. Setting each flag just before waking its own object would have
    // shown the first component, on grandchild, only 0010.
    EXPECT_EQ(std::vector<std::string>(4, "1111"), flagsSeen);
    for (GameObject* gameObject : {&root, &child, &grandchild, &sibling})
        EXPECT_TRUE(gameObject->IsInActiveList());
}

// Delivery must look at the current end of the array and not at a count taken beforehand. The
// sphere collider is appended while the box collider is being served, and the same pass still
// reaches it.
TEST_F(GameObjectTest, AComponentAddedWhileAMessageIsDeliveredIsServedInTheSamePass)
{
    GameObject& gameObject = NewGameObject("go");
    Component& first = Add(gameObject, ClassID::BoxCollider);
    Component* added = nullptr;
    OnReceive() = [&](const Received& r) {
        // The null check limits this to one addition. The add message it causes is not recorded,
        // since no MeshFilter is present to receive it.
        if (r.receiver == &first && added == nullptr)
            added = AddComponent(gameObject, ClassID::SphereCollider, nullptr, nullptr);
    };
    Deliveries().clear();
    gameObject.SetLayer(2);
    ASSERT_NE(nullptr, added);
    ASSERT_EQ(2u, Deliveries().size());
    EXPECT_EQ(&first, Deliveries()[0].receiver);
    EXPECT_EQ(added, Deliveries()[1].receiver);
}

TEST_F(GameObjectTest, MessagesFollowTheArrayOrderAndTheStoredClass)
{
    GameObject& gameObject = NewGameObject("go");
    // The array is Transform, sphere, mesh filter, box. The message has to skip the mesh filter
    // without stopping there.
    Component& a = Add(gameObject, ClassID::SphereCollider);
    Add(gameObject, ClassID::MeshFilter);
    Component& b = Add(gameObject, ClassID::BoxCollider);
    Deliveries().clear();
    gameObject.SendMessage(kOnLayersChanged, MessagePayload::None());
    ASSERT_EQ(2u, Deliveries().size());
    EXPECT_EQ(&a, Deliveries()[0].receiver);
    EXPECT_EQ(&b, Deliveries()[1].receiver);

    // The add message reaches the mesh filter with the added component.
    Deliveries().clear();
    Component& c = Add(gameObject, ClassID::CapsuleCollider);
    ASSERT_EQ(1u, Deliveries().size());
    EXPECT_EQ("OnDidAddComponent", Deliveries()[0].message);
    // The payload is typed as the base class Component, although the object added is a
    // CapsuleCollider.
    EXPECT_EQ(ClassID::Component, Deliveries()[0].payload.parameterClassID);
    EXPECT_EQ(&c, Deliveries()[0].payload.GetPointer<Component>());
}

TEST_F(GameObjectTest, SupportedMessagesAreTrackedOnlyWhileActive)
{
    GameObject& gameObject = NewGameObject("go");
    RecordingComponent& first = RecordingComponent::AddTo(gameObject, ClassID::MeshFilter, "first");
    // The components here report an empty mask until a test assigns bits to them.
    Events().clear();
    RecordingComponent& wantsStay = RecordingComponent::AddTo(gameObject, ClassID::MeshFilter, "stay");
    (void)wantsStay;
    // A new component with no bits changes nothing.
    EXPECT_EQ((std::vector<std::string>{"stay.PostLoad(8)"}), Events());

    gameObject.Deactivate(Orrex::kDeactivateByScript);
    Events().clear();
    RecordingComponent& late = RecordingComponent::AddTo(gameObject, ClassID::MeshFilter, "late");
    // The bits change after the component was added, so the game object has to be told through
    // SetSupportedMessagesDirty.
    late.supportedMessages = Orrex::kWantsCollisionStay;
    gameObject.SetSupportedMessagesDirty();
    // While inactive the mask is only marked stale and no component is notified. The next
    // GetSupportedMessages call recomputes it and clears the mark.
    EXPECT_TRUE(gameObject.IsSupportedMessagesStale());
    // Adding to an inactive game object gives mode 0 instead of the 8 seen when active.
    EXPECT_EQ((std::vector<std::string>{"late.PostLoad(0)"}), Events());
    EXPECT_EQ(uint32_t(Orrex::kWantsCollisionStay), gameObject.GetSupportedMessages());
    EXPECT_FALSE(gameObject.IsSupportedMessagesStale());

    gameObject.Activate();
    Events().clear();
    first.supportedMessages = Orrex::kWantsWillRenderObject;
    gameObject.SetSupportedMessagesDirty();
    // On an active object the mask is recomputed at once. 17 combines the bits of first and late,
    // and all three recorders hear of it in array order, including those whose own bits did not
    // change.
    EXPECT_EQ((std::vector<std::string>{"first.MaskChanged(17)", "stay.MaskChanged(17)", "late.MaskChanged(17)"}),
              Events());
}

TEST_F(GameObjectTest, TransformReportsTransformListenersInTheMask)
{
    GameObject& gameObject = NewGameObject("go");
    // A Transform alone does not set the bit; some component has to listen for transform changes.
    EXPECT_EQ(0u, gameObject.GetSupportedMessages() & Orrex::kHandlesTransformChanged);
    Add(gameObject, ClassID::MeshRenderer);
    // MeshRenderer has the test receiver for that message, so adding it turns the bit on, and no
    // other bit is set.
    EXPECT_EQ(uint32_t(Orrex::kHandlesTransformChanged), gameObject.GetSupportedMessages());
}

TEST_F(GameObjectTest, HideFlagsReachEveryComponent)
{
    GameObject& gameObject = NewGameObject("go");
    Component& box = Add(gameObject, ClassID::BoxCollider);
    // 0x35 is 0011 0101 in binary. The upper four bits are dropped, which leaves 5.
    gameObject.SetHideFlags(0x35);
    EXPECT_EQ(5, gameObject.GetHideFlags());
    EXPECT_EQ(5, box.GetHideFlags());
    EXPECT_EQ(5, TransformOf(gameObject).GetHideFlags());
    // Added components take the game object's flags.
    EXPECT_EQ(5, Add(gameObject, ClassID::MeshFilter).GetHideFlags());
}

TEST_F(GameObjectTest, ComponentQueries)
{
    GameObject& gameObject = NewGameObject("go");
    // With the Transform at 0, the box collider is at index 1, the renderer at 2 and the sphere
    // collider at 3.
    Component& box = Add(gameObject, ClassID::BoxCollider);
    Component& renderer = Add(gameObject, ClassID::MeshRenderer);
    Component& sphere = Add(gameObject, ClassID::SphereCollider);
    // Two colliders match through their base class, and the earlier one in the array is returned.
    EXPECT_EQ(&box, gameObject.QueryComponent(ClassID::Collider));
    EXPECT_EQ(&sphere, gameObject.FindComponentOfExactClass(ClassID::SphereCollider));
    // An exact lookup ignores inheritance, so the base class finds nothing.
    EXPECT_EQ(nullptr, gameObject.FindComponentOfExactClass(ClassID::Collider));
    EXPECT_EQ(&renderer, gameObject.QueryRendererComponent());
    EXPECT_EQ(2, gameObject.CountDerivedComponents(ClassID::Collider));
    // The Transform counts as a component too, which makes four.
    EXPECT_EQ(4, gameObject.CountDerivedComponents(ClassID::Component));
    EXPECT_EQ(2, gameObject.GetComponentIndex(&renderer));
    EXPECT_EQ(ClassID::MeshRenderer, gameObject.GetComponentClassIDAtIndex(2));
    EXPECT_STREQ("go", box.GetName());
    // A component has no name of its own while attached: reading and writing both go to the game
    // object.
    box.SetName("renamed");
    EXPECT_STREQ("renamed", gameObject.GetName());

    // Removal detaches the component without destroying it. It then answers with its class name,
    // and the renderer moves from index 2 to 1.
    gameObject.RemoveComponentAtIndex(1);
    EXPECT_EQ(nullptr, box.GetGameObjectPtr());
    EXPECT_STREQ("BoxCollider", box.GetName());
    EXPECT_EQ(&renderer, gameObject.GetComponentAtIndex(1));
    // The game object no longer owns the collider, so the test destroys it.
    Object::Destroy(&box);
}
} // namespace
