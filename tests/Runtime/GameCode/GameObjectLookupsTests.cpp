/*
 * Exercises the functions that find live game objects by tag, pick the main camera, broadcast to
 * active objects, describe an object as text and find a component by class or script. Each test
 * builds a small world, changes tags, activation or enabled state, and compares results mostly by
 * address. Tag lookups follow the order of tagging and broadcasts the order of instance IDs, so
 * the order in which a test creates and tags its objects is part of what it checks.
 */
#include "FakeComponentScripting.h"
#include "GameObjectTestContext.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/GameObjectBroadcast.h"
#include "Runtime/GameCode/GameObjectLookups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace GameObjectTestContext;
using Orrex::Component;
using Orrex::GameObject;

namespace
{
typedef WorldTest GameObjectLookupsTest;

// Returns the camera as a Behaviour, since the tests need nothing of it but its enabled state.
Behaviour& AddCamera(GameObject& gameObject)
{
    Component* camera = AddComponent(gameObject, ClassID::Camera, nullptr, nullptr);
    EXPECT_NE(nullptr, camera);
    return *static_cast<Behaviour*>(camera);
}

// A script behaviour without checks: receives every script message.
Component& AddScriptReceiver(GameObject& gameObject)
{
    return *ProduceComponent(gameObject, ClassID::MonoBehaviour, nullptr, nullptr);
}

TEST_F(GameObjectLookupsTest, FindingByTagFollowsTheTaggedListOrder)
{
    GameObject& first = NewGameObject("first");
    GameObject& second = NewGameObject("second");
    GameObject& untagged = NewGameObject("untagged");
    GameObject& inactive = NewGameObject("inactive");
    first.SetTag(kPlayerTag);
    second.SetTag(kPlayerTag);
    inactive.SetTag(kPlayerTag);
    inactive.Deactivate(Orrex::kDeactivateByScript);
    (void)untagged;

    EXPECT_EQ(&first, FindGameObjectWithTag(kPlayerTag));
    // Taking the tag away and giving it back moves "first" to the end of the list, so "second" now
    // leads although it was created later.
    first.SetTag(kRespawnTag);
    first.SetTag(kPlayerTag);
    EXPECT_EQ(&second, FindGameObjectWithTag(kPlayerTag));
    vector_labeled<GameObject*> found;
    // The inactive object still has the tag but is left out of the result.
    FindGameObjectsWithTag(kPlayerTag, found);
    EXPECT_EQ((vector_labeled<GameObject*>{&second, &first}), found);

    // An object that was never tagged exists, yet searching for the untagged value finds nothing,
    // just like a tag that no object carries.
    EXPECT_EQ(nullptr, FindGameObjectWithTag(kUntaggedTag));
    EXPECT_EQ(nullptr, FindGameObjectWithTag(kFinishTag));
    found.clear();
    FindGameObjectsWithTag(kUntaggedTag, found);
    EXPECT_TRUE(found.empty());
}

TEST_F(GameObjectLookupsTest, MainCameraSkipsInactiveAndDisabledCameras)
{
    EXPECT_EQ(nullptr, FindMainCamera());

    GameObject& inactive = NewGameObject("inactive");
    AddCamera(inactive);
    inactive.SetTag(kMainCameraTag);
    inactive.Deactivate(Orrex::kDeactivateByScript);

    // Judged by its first camera, though a second one is enabled.
    GameObject& disabledFirst = NewGameObject("disabled first");
    AddCamera(disabledFirst).SetEnabled(false);
    Component* secondCamera = ProduceComponent(disabledFirst, ClassID::Camera, nullptr, nullptr);
    ASSERT_TRUE(static_cast<Behaviour*>(secondCamera)->GetEnabled());
    disabledFirst.SetTag(kMainCameraTag);

    GameObject& untagged = NewGameObject("untagged");
    AddCamera(untagged);
    GameObject& noCamera = NewGameObject("no camera");
    noCamera.SetTag(kMainCameraTag);
    // Each of the four objects fails for one reason: it is inactive, its first camera is disabled,
    // it lacks the tag, or it has no camera.
    EXPECT_EQ(nullptr, FindMainCamera());

    GameObject& main = NewGameObject("main");
    Behaviour& mainCamera = AddCamera(main);
    main.SetTag(kMainCameraTag);
    EXPECT_EQ(&mainCamera, FindMainCamera());

    mainCamera.SetEnabled(false);
    EXPECT_EQ(nullptr, FindMainCamera());
    // The object kept its tag while inactive, so activating it is enough for its camera to be
    // found; the camera of "main" is still disabled.
    inactive.Activate();
    EXPECT_EQ(inactive.QueryComponent(ClassID::Camera), FindMainCamera());
}

TEST_F(GameObjectLookupsTest, BroadcastGoesInAscendingInstanceIDOrder)
{
    GameObject& older = NewGameObject("older");
    GameObject& newer = NewGameObject("newer");
    // The explicit ID 4000 lies above those given out at run time, so this object comes last
    // although it was created third.
    GameObject& loaded = *static_cast<GameObject*>(
        Object::CreateByClassID(ClassID::GameObject, 4000, kMemBaseObject, kCreateObjectDefault));
    loaded.Activate();
    GameObject& inactive = NewGameObject("inactive");
    std::vector<Component*> receivers;
    for (GameObject* g : {&older, &newer, &loaded, &inactive})
        receivers.push_back(&AddScriptReceiver(*g));
    inactive.Deactivate(Orrex::kDeactivateByScript);

    // Drops whatever the setup delivered, so that only the broadcast is compared.
    Deliveries().clear();
    SendMessageToAllActiveGameObjects(kOnApplicationPause, MessagePayload::Bool(true));
    std::vector<Component*> order;
    for (const Received& r : Deliveries())
    {
        EXPECT_EQ("OnApplicationPause", r.message);
        EXPECT_TRUE(r.payload.GetBool());
        order.push_back(static_cast<Component*>(r.receiver));
    }
    // Run-time IDs count down: the newest comes first, loaded objects last.
    EXPECT_EQ((std::vector<Component*>{receivers[1], receivers[0], receivers[2]}), order);
}

TEST_F(GameObjectLookupsTest, BroadcastSkipsWhatEarlierReceiversDestroyOrDeactivate)
{
    GameObject& destroyedLater = NewGameObject("destroyed");
    GameObject& deactivatedLater = NewGameObject("deactivated");
    GameObject& activatedLater = NewGameObject("activated");
    // Created last, so it has the lowest ID and receives first; the other three are still ahead
    // when its handler runs.
    GameObject& first = NewGameObject("first");
    for (GameObject* g : {&destroyedLater, &deactivatedLater, &activatedLater, &first})
        AddScriptReceiver(*g);
    activatedLater.Deactivate(Orrex::kDeactivateByScript);
    // The script receiver sits behind the component the object was made with.
    Component* firstReceiver = first.GetComponentAtIndex(1);

    // Changes all three remaining objects in the middle of the broadcast. The destroyed and the
    // deactivated one must be skipped, so each is checked again just before its turn. The
    // activated one gets nothing either, because it was not active when the broadcast began. One
    // delivery is left.
    OnReceive() = [&](const Received& r) {
        if (r.receiver != firstReceiver)
            return;
        DestroyObjectImmediateChecked(&destroyedLater, false);
        deactivatedLater.Deactivate(Orrex::kDeactivateByScript);
        activatedLater.Activate();
    };
    Deliveries().clear();
    SendMessageToAllActiveGameObjects(kOnApplicationQuit, MessagePayload::None());
    ASSERT_EQ(1u, Deliveries().size());
    EXPECT_EQ(firstReceiver, Deliveries()[0].receiver);
}

TEST_F(GameObjectLookupsTest, ObjectToString)
{
    FakeComponentScripting scripting;
    FakeComponentScripting::FakeClass& mover = scripting.AddClass("Game", "Mover");
    ScriptDescription description;
    description.name = "Mover";
    // This name, with its namespace, is the one shown in the text, not the short name above.
    description.fullClassName = "Game.Mover";
    MonoScript* script = scripting.AddScript(description, &mover);

    GameObject& gameObject = NewGameObject("Main");
    Behaviour& camera = AddCamera(gameObject);
    Component& scripted = *ProduceComponent(gameObject, ClassID::MonoBehaviour, script, nullptr);
    Component& unscripted = *ProduceComponent(gameObject, ClassID::MonoBehaviour, nullptr, nullptr);
    Object* material = Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault);
    material->SetName("Stone");

    EXPECT_EQ("null", ObjectToString(nullptr));
    // A component has no name of its own here and shows that of its game object, while the
    // material below shows its own.
    EXPECT_EQ("Main (OrrexEngine.Camera)", ObjectToString(&camera));
    EXPECT_EQ("Main (OrrexEngine.GameObject)", ObjectToString(&gameObject));
    EXPECT_EQ("Main (Game.Mover)", ObjectToString(&scripted));
    // Without a script there is no class name to show, and the parentheses stay empty.
    EXPECT_EQ("Main ()", ObjectToString(&unscripted));
    EXPECT_EQ("Stone (OrrexEngine.Material)", ObjectToString(material));
    // The material belongs to no game object, so the test destroys it itself.
    Object::Destroy(material);
}

TEST_F(GameObjectLookupsTest, QueryComponentImplementationMatchesTheScriptClass)
{
    FakeComponentScripting scripting;
    FakeComponentScripting::FakeClass& base = scripting.AddClass("Game", "Enemy");
    FakeComponentScripting::FakeClass& derived = scripting.AddClass("Game", "Boss", &base);
    FakeComponentScripting::FakeClass& other = scripting.AddClass("Game", "Door");
    ScriptDescription description;
    // The scripts share one empty description, so only their classes can tell them apart in the
    // lookups.
    MonoScript* enemyScript = scripting.AddScript(description, &base);
    MonoScript* bossScript = scripting.AddScript(description, &derived);
    MonoScript* doorScript = scripting.AddScript(description, &other);
    MonoScript* classless = scripting.AddScript(description, nullptr);

    GameObject& gameObject = NewGameObject("go");
    Component& box = *AddComponent(gameObject, ClassID::BoxCollider, nullptr, nullptr);
    Component& door = *ProduceComponent(gameObject, ClassID::MonoBehaviour, doorScript, nullptr);
    Component& noInstance = *ProduceComponent(gameObject, ClassID::MonoBehaviour, bossScript, nullptr);
    // Has the same script as "boss" and comes before it, so a lookup that ignored the missing
    // managed instance would return this one.
    scripting.SetWithoutManagedInstance(noInstance);
    Component& boss = *ProduceComponent(gameObject, ClassID::MonoBehaviour, bossScript, nullptr);

    // Boss derives from Enemy, so asking for the base class finds it; "door" comes earlier but its
    // class is unrelated.
    EXPECT_EQ(&boss, QueryComponentImplementation(gameObject, ClassID::MonoBehaviour, enemyScript));
    EXPECT_EQ(&boss, QueryComponentImplementation(gameObject, ClassID::MonoBehaviour, bossScript));
    EXPECT_EQ(&door, QueryComponentImplementation(gameObject, ClassID::MonoBehaviour, doorScript));
    // For a MonoBehaviour the script decides. Neither a null script nor one without a class
    // matches anything, even though three script components are present.
    EXPECT_EQ(nullptr, QueryComponentImplementation(gameObject, ClassID::MonoBehaviour, nullptr));
    EXPECT_EQ(nullptr, QueryComponentImplementation(gameObject, ClassID::MonoBehaviour, classless));
    // A built-in class needs no script, and a derived class counts: the BoxCollider answers for
    // Collider.
    EXPECT_EQ(&box, QueryComponentImplementation(gameObject, ClassID::Collider, nullptr));
    // The box is the earlier component but no Behaviour, so the first script component is
    // returned.
    EXPECT_EQ(&door, QueryComponentInGameObject(gameObject, ClassID::Behaviour));
}
} // namespace
