/*
 * Checks which requests to destroy an object at once are refused and with what message, in what
 * order callbacks run, and what remains afterwards. The usual path is to build a game object
 * through the fixture, call DestroyObjectImmediateChecked, and compare the shared Events() list or
 * a LogCapture with the expected text. Events() is cleared after set-up so that it holds just what
 * the destruction caused. Instance IDs are read before the call, because a destroyed object can no
 * longer be asked for its ID.
 */
#include "FakeComponentScripting.h"
#include "FakePersistentStore.h"
#include "GameObjectTestContext.h"
#include "Support/ObjectBytes.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/Transform/Transform.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace GameObjectTestContext;
using Orrex::Component;
using Orrex::GameObject;

namespace
{
typedef WorldTest ImmediateDestructionTest;

const char kMultipleTimes[] =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";

// Looks the ID up and compares addresses without reading the object, so it gives an answer even
// when the reference points at freed memory. That is why the caller passes the ID separately.
bool IsAlive(const Object& object, int instanceID)
{
    return FindLiveObjectByInstanceID(instanceID) == &object;
}

TEST_F(ImmediateDestructionTest, CanRemoveComponentNamesTheDependents)
{
    struct Case
    {
        const char* name;
        // Added in this order after the Transform at index 0. An added class can bring in what it
        // requires ahead of itself: {HingeJoint} gives Transform 0, Rigidbody 1, HingeJoint 2, so
        // removedIndex 1 means the Rigidbody.
        std::vector<int> components;
        int removedIndex;
        const char* error; // null: allowed
    };
    const Case kCases[] = {
        {"transform", {}, 0,
         "Can't destroy Transform component. If you want to destroy the game object please call 'Destroy' on the game "
         "object instead. Destroying the transform component is not allowed."},
        {"rigidbody under a joint", {ClassID::HingeJoint}, 1, "Can't remove Rigidbody because HingeJoint depends on it"},
        {"rigidbody under two joints", {ClassID::HingeJoint, ClassID::HingeJoint, ClassID::ConstantForce}, 1,
         "Can't remove Rigidbody because HingeJoint, HingeJoint, ConstantForce depends on it"},
        {"audio source next to a filter", {ClassID::AudioSource, ClassID::AudioLowPassFilter}, 1, nullptr},
        {"camera under a flare layer", {ClassID::FlareLayer}, 1, "Can't remove Camera because FlareLayer depends on it"},
        {"independent", {ClassID::BoxCollider}, 1, nullptr},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        GameObject& gameObject = NewGameObject("go");
        for (int classID : c.components)
            Add(gameObject, classID);
        // Starts non-empty to prove that an allowed removal clears the string: for "independent"
        // it must go from "stale" to "".
        std::string error = "stale";
        const bool allowed = CanRemoveComponent(*gameObject.GetComponentAtIndex(c.removedIndex), &error);
        EXPECT_EQ(c.error == nullptr, allowed);
        EXPECT_EQ(c.error != nullptr ? c.error : "", error);
    }
}

TEST_F(ImmediateDestructionTest, AnotherComponentOfTheSameKindLiftsTheDependency)
{
    GameObject& gameObject = NewGameObject("go");
    Add(gameObject, ClassID::HingeJoint);
    Component& rigidbody = *gameObject.GetComponentAtIndex(1);
    // A second rigid body only comes in unchecked.
    ASSERT_NE(nullptr, ProduceComponent(gameObject, ClassID::Rigidbody, nullptr, nullptr));
    EXPECT_TRUE(CanRemoveComponent(rigidbody, nullptr));

    // Created directly, so no game object lists it. CanRemoveComponent answers false for it, and
    // the test has to destroy it itself.
    Component& loose = *static_cast<Component*>(
        Object::CreateByClassID(ClassID::BoxCollider, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_FALSE(CanRemoveComponent(loose, nullptr));
    Object::Destroy(&loose);
}

TEST_F(ImmediateDestructionTest, ScriptsDependOnWhatTheirAttributesName)
{
    FakeComponentScripting scripting;
    FakeComponentScripting::FakeClass& componentClass = scripting.AddEngineClass(ClassID::Component, "Component");
    FakeComponentScripting::FakeClass& behaviourClass =
        scripting.AddEngineClass(ClassID::MonoBehaviour, "MonoBehaviour", &componentClass);
    FakeComponentScripting::FakeClass& colliderClass = scripting.AddEngineClass(ClassID::Collider, "Collider", &componentClass);
    scripting.AddEngineClass(ClassID::BoxCollider, "BoxCollider", &colliderClass);
    FakeComponentScripting::FakeClass& mover = scripting.AddClass("Game", "Mover", &behaviourClass);
    FakeComponentScripting::FakeClass& helper = scripting.AddClass("Game", "Helper", &behaviourClass);
    // Collider is a base class here, so the BoxCollider on the game object meets that need through
    // its parent class.
    mover.requiredTypes = {&colliderClass, &helper};
    ScriptDescription description;
    description.name = "HelperScript";
    MonoScript* helperScript = scripting.AddScript(description, &helper);
    description.name = "MoverScript";
    MonoScript* moverScript = scripting.AddScript(description, &mover);

    GameObject& gameObject = NewGameObject("go");
    Component& box = Add(gameObject, ClassID::BoxCollider);
    ASSERT_NE(nullptr, AddComponent(gameObject, ClassID::MonoBehaviour, moverScript, nullptr));
    // Adding Mover pulled in the missing Helper, while the existing box already served as the
    // collider. The order is therefore Transform 0, BoxCollider 1, Helper 2.
    Component& helperBehaviour = *gameObject.GetComponentAtIndex(2);
    ASSERT_EQ(helperScript, scripting.GetBehaviourScript(helperBehaviour));

    std::string error;
    EXPECT_FALSE(CanRemoveComponent(box, &error));
    EXPECT_EQ("Can't remove BoxCollider because Mover (Script) depends on it", error);
    EXPECT_FALSE(CanRemoveComponent(helperBehaviour, &error));
    EXPECT_EQ("Can't remove HelperScript (Script) because Mover (Script) depends on it", error);

    // A second behaviour of the same script keeps the need met.
    ASSERT_NE(nullptr, AddComponent(gameObject, ClassID::MonoBehaviour, helperScript, nullptr));
    EXPECT_TRUE(CanRemoveComponent(helperBehaviour, &error));
    EXPECT_EQ("", error);

    // While its own destruction runs, a behaviour cannot be destroyed again.
    scripting.beingDestroyed.insert(helperBehaviour.GetInstanceID());
    LogCapture log;
    DestroyObjectImmediateChecked(&helperBehaviour, false);
    EXPECT_EQ((std::vector<std::string>{kMultipleTimes}), log.Messages());
    EXPECT_EQ(&helperBehaviour, gameObject.GetComponentAtIndex(2));
}

TEST_F(ImmediateDestructionTest, RefusalsDestroyNothing)
{
    GameObject& gameObject = NewGameObject("go");
    Transform& transform = TransformOf(gameObject);
    const int transformID = transform.GetInstanceID();
    {
        LogCapture log;
        DestroyObjectImmediateChecked(&transform, false);
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(transformID, log.Entries()[0].instanceID);
        EXPECT_EQ(0u, log.Entries()[0].message.find("Can't destroy Transform component."));
        EXPECT_TRUE(IsAlive(transform, transformID));
    }
    {
        // The block is global state. It is lifted before the checks, because a failing ASSERT
        // leaves the test at once and would keep the block on for later tests.
        Object::SetImmediateDestroyBlocked(true);
        LogCapture log;
        DestroyObjectImmediateChecked(&gameObject, true);
        Object::SetImmediateDestroyBlocked(false);
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Destroying object immediately is not permitted during physics trigger and contact callbacks. You "
                  "must use Destroy instead.",
                  log.Entries()[0].message);
        EXPECT_EQ(gameObject.GetInstanceID(), log.Entries()[0].instanceID);
        EXPECT_TRUE(IsAlive(transform, transformID));
    }
    {
        Object* bundle = Object::CreateByClassID(ClassID::AssetBundle, 0, kMemBaseObject, kCreateObjectDefault);
        const int bundleID = bundle->GetInstanceID();
        LogCapture log;
        // An asset bundle is refused even with true, so the clean-up below has to go through
        // Object::Destroy.
        DestroyObjectImmediateChecked(bundle, true);
        EXPECT_EQ((std::vector<std::string>{"Destroying AssetBundle directly is not permitted.\nUse "
                                            "AssetBundle.UnloadBundle to destroy an asset bundle."}),
                  log.Messages());
        EXPECT_TRUE(IsAlive(*bundle, bundleID));
        Object::Destroy(bundle);
    }
    // The counterpart to the refusals: an object that is neither a component nor a game object is
    // gone from the ID lookup when the call returns.
    Object* material = Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault);
    const int materialID = material->GetInstanceID();
    DestroyObjectImmediateChecked(material, false);
    EXPECT_EQ(nullptr, FindLiveObjectByInstanceID(materialID));
    DestroyObjectImmediateChecked(nullptr, false);
}

TEST_F(ImmediateDestructionTest, DestroyingAComponentDeactivatesWarnsAndDetachesIt)
{
    GameObject& gameObject = NewGameObject("go");
    RecordingComponent& a = RecordingComponent::AddTo(gameObject, ClassID::MeshFilter, "a");
    RecordingComponent& b = RecordingComponent::AddTo(gameObject, ClassID::MeshFilter, "b");
    Events().clear();
    DestroyObjectImmediateChecked(&a, false);
    // The 2 is the value of kDeactivateComponentDestroyed, the mode used when a component goes but
    // its game object stays.
    EXPECT_EQ((std::vector<std::string>{"a.Deactivate(2)", "a.WillDestroy", "a.Destroyed"}), Events());
    ASSERT_EQ(2, gameObject.GetComponentCount());
    EXPECT_EQ(&b, gameObject.GetComponentAtIndex(1));

    // On an inactive game object there is nothing to deactivate.
    gameObject.Deactivate(Orrex::kDeactivateByScript);
    Events().clear();
    DestroyObjectImmediateChecked(&b, false);
    EXPECT_EQ((std::vector<std::string>{"b.WillDestroy", "b.Destroyed"}), Events());
}

TEST_F(ImmediateDestructionTest, AComponentThatDestroysItselfMeanwhileIsNotDestroyedTwice)
{
    GameObject& gameObject = NewGameObject("go");
    RecordingComponent& a = RecordingComponent::AddTo(gameObject, ClassID::MeshFilter, "a");
    bool destroyedFromInside = false;
    // Runs inside the outer destruction. The flag is set before the nested call, since that call
    // deactivates the component again and would otherwise recurse without end. Once the nested
    // call returns, self is freed, so nothing may use it afterwards.
    a.onDeactivate = [&](RecordingComponent& self, int mode) {
        if (mode == Orrex::kDeactivateComponentDestroyed && !destroyedFromInside)
        {
            destroyedFromInside = true;
            DestroyObjectImmediateChecked(&self, false);
        }
    };
    Events().clear();
    DestroyObjectImmediateChecked(&a, false);
    // The first Deactivate belongs to the outer call, the second to the nested one, which then
    // warns and frees the component. The outer call has to notice that the component is gone:
    // going on would add a second WillDestroy and Destroyed for freed memory.
    EXPECT_EQ((std::vector<std::string>{"a.Deactivate(2)", "a.Deactivate(2)", "a.WillDestroy", "a.Destroyed"}), Events());
    EXPECT_EQ(1, gameObject.GetComponentCount());
}

TEST_F(ImmediateDestructionTest, LooseAndUnlistedComponents)
{
    GameObject& gameObject = NewGameObject("go");
    RecordingComponent& unlisted = RecordingComponent::AddTo(gameObject, ClassID::MeshFilter, "unlisted");
    gameObject.RemoveComponentAtIndex(1);
    Events().clear();
    // No game object: warned and destroyed.
    DestroyObjectImmediateChecked(&unlisted, false);
    EXPECT_EQ((std::vector<std::string>{"unlisted.WillDestroy", "unlisted.Destroyed"}), Events());

    // A component that names the game object without being listed, forced.
    RecordingComponent& stray = RecordingComponent::AddTo(gameObject, ClassID::MeshFilter, "stray");
    // The saved bytes hold the component's reference to its game object. Removal clears that
    // reference and reading the bytes back restores it on the component's side alone, so the two
    // sides disagree.
    const std::vector<uint8_t> link = WriteObjectBytes(stray);
    gameObject.RemoveComponentAtIndex(1);
    ASSERT_TRUE(ReadObjectBytes(stray, link));
    ASSERT_EQ(&gameObject, stray.GetGameObjectPtr());
    Events().clear();
    LogCapture log;
    DestroyObjectImmediateChecked(&stray, true);
    // The mismatch is logged but does not stop the destruction. Deactivate runs again, unlike in
    // the loose case, because the component names an active game object.
    EXPECT_EQ((std::vector<std::string>{"Component Removing internal failure"}), log.Messages());
    EXPECT_EQ((std::vector<std::string>{"stray.Deactivate(2)", "stray.WillDestroy", "stray.Destroyed"}), Events());
}

TEST_F(ImmediateDestructionTest, AHierarchyIsWarnedCompletelyBeforeAnythingIsFreed)
{
    GameObject& parent = NewGameObject("parent");
    GameObject& top = NewChild("top", parent);
    GameObject& left = NewChild("left", top);
    GameObject& leaf = NewChild("leaf", left);
    GameObject& right = NewChild("right", top);
    for (GameObject* g : {&top, &left, &leaf, &right})
    {
        const std::string name = g->GetName();
        RecordingComponent::AddTo(*g, ClassID::MeshFilter, name + "1");
        RecordingComponent::AddTo(*g, ClassID::BoxCollider, name + "2");
    }
    const int topID = top.GetInstanceID();
    Events().clear();
    DestroyObjectImmediateChecked(&top, false);
    // There are two passes. The first goes from the top down, and on each object both components
    // are deactivated before either is warned, while the whole hierarchy still exists. The second
    // frees children before their parent: leaf, left, right, top. The mode is 3 here, not 2,
    // because the game object itself goes.
    EXPECT_EQ((std::vector<std::string>{
                  "top1.Deactivate(3)", "top2.Deactivate(3)", "top1.WillDestroy", "top2.WillDestroy",
                  "left1.Deactivate(3)", "left2.Deactivate(3)", "left1.WillDestroy", "left2.WillDestroy",
                  "leaf1.Deactivate(3)", "leaf2.Deactivate(3)", "leaf1.WillDestroy", "leaf2.WillDestroy",
                  "right1.Deactivate(3)", "right2.Deactivate(3)", "right1.WillDestroy", "right2.WillDestroy",
                  "leaf1.Destroyed", "leaf2.Destroyed", "left1.Destroyed", "left2.Destroyed",
                  "right1.Destroyed", "right2.Destroyed", "top1.Destroyed", "top2.Destroyed",
              }),
              Events());
    EXPECT_EQ(nullptr, FindLiveObjectByInstanceID(topID));
    // The parent must have dropped its link to top, or it would keep a pointer to a freed child.
    EXPECT_EQ(0, TransformOf(parent).GetChildrenCount());
}

TEST_F(ImmediateDestructionTest, DestroyingAGameObjectTwiceIsRefusedOnce)
{
    GameObject& gameObject = NewGameObject("go");
    RecordingComponent& c = RecordingComponent::AddTo(gameObject, ClassID::MeshFilter, "c");
    int attempts = 0;
    // This handler has no guard against recursion: it relies on both nested calls being refused.
    // If they were carried out, deactivation would start again and attempts would pass 1.
    c.onDeactivate = [&](RecordingComponent&, int) {
        ++attempts;
        DestroyObjectImmediateChecked(&gameObject, false);
        DestroyObjectImmediateChecked(gameObject.GetTransformComponent(), false);
    };
    LogCapture log;
    const int id = gameObject.GetInstanceID();
    DestroyObjectImmediateChecked(&gameObject, false);
    EXPECT_EQ(1, attempts);
    // One message is for the game object and one for its Transform, which counts as being
    // destroyed along with it. The usual Transform refusal does not appear, so the check for a
    // running destruction wins.
    EXPECT_EQ((std::vector<std::string>{kMultipleTimes, kMultipleTimes}), log.Messages());
    EXPECT_EQ(nullptr, FindLiveObjectByInstanceID(id));
}

TEST_F(ImmediateDestructionTest, DeleteGameObjectAndComponentsDeletesOnlyWhatIsInMemory)
{
    FakePersistentStore store;
    GameObject& source = NewGameObject("source");
    RecordingComponent::AddTo(source, ClassID::MeshFilter, "a");
    Component& transform = *source.GetComponentAtIndex(0);
    const int transformID = transform.GetInstanceID();

    // A copy whose references are still unresolved IDs, as after loading.
    const std::vector<uint8_t> bytes = WriteObjectBytes(source);
    GameObject& unloaded = *static_cast<GameObject*>(
        Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(ReadObjectBytes(unloaded, bytes));
    // Emptying source first keeps both components alive when it is deleted. The last index goes
    // first, as removing index 0 would shift the other.
    source.RemoveComponentAtIndex(1);
    source.RemoveComponentAtIndex(0);
    DeleteGameObjectAndComponents(source);

    // The transform is gone; its ID could be loaded but must not be.
    Object::Destroy(&transform);
    store.AddLoadable(transformID, ClassID::Transform);
    Events().clear();
    const int unloadedID = unloaded.GetInstanceID();
    DeleteGameObjectAndComponents(unloaded);
    // The component a is found in memory by its ID and deleted, without Deactivate or WillDestroy.
    // The Transform's ID resolves to nothing in memory and is skipped.
    EXPECT_EQ((std::vector<std::string>{"a.Destroyed"}), Events());
    EXPECT_TRUE(store.loads.empty());
    EXPECT_EQ(nullptr, FindLiveObjectByInstanceID(unloadedID));
}
} // namespace
