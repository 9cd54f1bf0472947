// SendMessage, SendMessageUpwards and BroadcastMessage to scripts.
#include "ScriptingTestHelpers.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingUtilities.h"

using namespace ScriptTestContext;
using Orrex::GameObject;

namespace
{
// Sends messages by method name and compares the deliveries, in order, with the shared Entries
// list. ScriptedObject builds the hierarchies by parenting each object through its transform and
// giving it one SendTargets script. The argument travels as a boxed managed object and is
// converted to the parameter type of the receiving method. The boolean result tells whether some
// script took the message, so a false one marks an unknown name or an inactive object.
class ScriptMessagesTest : public ScriptTest
{
protected:
    GameObject& ScriptedObject(const char* name, GameObject* parent = nullptr)
    {
        GameObject& gameObject = NewGameObject(name);
        if (parent != nullptr)
            gameObject.GetTransformComponent()->SetParent(parent->GetTransformComponent());
        AddScript(gameObject, "SendTargets");
        return gameObject;
    }

    // Boxing copies the value into a managed object, so passing the address of the parameter is
    // fine.
    MonoObject* BoxedInt(int value) { return mono_value_box(mono_domain_get(), mono_get_int32_class(), &value); }
};

TEST_F(ScriptMessagesTest, OnlyActiveGameObjectsReceiveAndDisabledBehavioursToo)
{
    GameObject& gameObject = ScriptedObject("a");
    EXPECT_TRUE(SendMessageToScripts(gameObject, "Ping", nullptr));
    EXPECT_FALSE(SendMessageToScripts(gameObject, "NoSuchMethod", nullptr));
    // Index 0 holds the transform, so the script added first is at index 1.
    static_cast<MonoBehaviour*>(gameObject.GetComponentAtIndex(1))->SetEnabled(false);
    EXPECT_TRUE(SendMessageToScripts(gameObject, "Ping", nullptr));
    gameObject.Deactivate(Orrex::kDeactivateByScript);
    EXPECT_FALSE(SendMessageToScripts(gameObject, "Ping", nullptr));
    EXPECT_EQ(Entries(), (Trace{"a.Ping", "a.Ping"}));
}

TEST_F(ScriptMessagesTest, TheArgumentIsConvertedAndAnEnumeratorStartsACoroutine)
{
    GameObject& gameObject = ScriptedObject("b");
    float value = 4.9f;
    // The method takes an integer, so the boxed 4.9 arrives as 4: the fraction is cut off, not
    // rounded to 5.
    SendMessageToScripts(gameObject, "PingWith", mono_value_box(mono_domain_get(), mono_get_single_class(), &value));
    // The first part of the coroutine runs during the send itself, and the rest once a frame has
    // passed.
    SendMessageToScripts(gameObject, "PingRoutine", nullptr);
    EXPECT_EQ(Entries(), (Trace{"b.PingWith 4", "b.PingRoutine"}));
    Frame();
    EXPECT_EQ(EntriesStartingWith("b.").back(), "b.PingRoutine resumed");
}

TEST_F(ScriptMessagesTest, UpwardsGoesToTheRootAndBroadcastDepthFirstInChildOrder)
{
    GameObject& root = ScriptedObject("root");
    GameObject& first = ScriptedObject("first", &root);
    ScriptedObject("deep", &first);
    ScriptedObject("second", &root);
    // Deep is the only child of first, so index 0 finds it.
    GameObject& deep = *first.GetTransformComponent()->GetChild(0)->GetGameObjectPtr();

    EXPECT_TRUE(SendMessageUpwardsToScripts(deep, "PingWith", BoxedInt(1)));
    // The object the message is sent to receives it first, then each parent up to the root.
    EXPECT_EQ(Entries(), (Trace{"deep.PingWith 1", "first.PingWith 1", "root.PingWith 1"}));
    Entries().clear();
    EXPECT_TRUE(BroadcastMessageToScripts(root, "PingWith", BoxedInt(2)));
    // Deep comes before second because the whole subtree of first is finished before its sibling
    // starts.
    EXPECT_EQ(Entries(), (Trace{"root.PingWith 2", "first.PingWith 2", "deep.PingWith 2", "second.PingWith 2"}));
    Entries().clear();
    EXPECT_FALSE(BroadcastMessageToScripts(root, "NoSuchMethod", nullptr));
}

// A message name is resolved per script class, and again once a script
// names another class.
TEST_F(ScriptMessagesTest, EachClassCallsItsOwnMethodOfTheNameAlsoAfterTheScriptChangesClass)
{
    GameObject& both = NewGameObject("c");
    AddScript(both, "SendTargets");
    AddScript(both, "OtherSendTargets");
    // The second round would expose a method remembered from the first round being called on the
    // wrong class.
    for (int round = 0; round < 2; ++round)
        EXPECT_TRUE(SendMessageToScripts(both, "PingWith", BoxedInt(3)));
    EXPECT_EQ(Entries(), (Trace{"c.PingWith 3", "c.PingWith float 3", "c.PingWith 3", "c.PingWith float 3"}));

    MonoScript& script = NewUnresolvedScript("Retargeted", "ScriptFixtures", "SendTargets");
    script.PostLoad(0);
    GameObject& gameObject = NewGameObject("d");
    std::string error;
    MonoBehaviour* behaviour =
        static_cast<MonoBehaviour*>(AddComponent(gameObject, ClassID::MonoBehaviour, &script, &error));
    ASSERT_NE(behaviour, nullptr) << error;
    Entries().clear();
    EXPECT_TRUE(SendMessageToScripts(gameObject, "PingWith", BoxedInt(5)));
    // The order matters: the script gets its new identity, then resolves the class, and only then
    // can the behaviour set up an instance of it.
    script.SetClassIdentity("ScriptFixtures", "OtherSendTargets", "OrrexScriptFixtures.dll");
    script.ResolveClass();
    behaviour->SetupMonoInstance(nullptr);
    EXPECT_TRUE(SendMessageToScripts(gameObject, "PingWith", BoxedInt(5)));
    // SendTargets has Ping but the new class does not, so a lookup still tied to the old class
    // would return true here.
    EXPECT_FALSE(SendMessageToScripts(gameObject, "Ping", nullptr));
    EXPECT_EQ(Entries(), (Trace{"d.PingWith 5", "d.PingWith float 5"}));
}

TEST_F(ScriptMessagesTest, AReceiverThatDestroysTheNextOneOrAddsOneChangesNoOtherDelivery)
{
    GameObject& gameObject = NewGameObject("w");
    // IDs are kept instead of references because the hook destroys components during delivery.
    const int a = AddScript(gameObject, "SendTargets").GetInstanceID();
    const int b = AddScript(gameObject, "SendTargets").GetInstanceID();
    const int c = AddScript(gameObject, "SendTargets").GetInstanceID();
    // The hook runs inside the receiver's Hooked method, so what it does happens while the message
    // is still being delivered.
    Hook() = [&](MonoBehaviour& receiver) {
        const int id = receiver.GetInstanceID();
        if (id == a)
        {
            // The first receiver deletes itself and adds a fourth script. Delivery has to go on to
            // the second without touching the deleted one.
            DestroyObjectImmediateChecked(&receiver, false);
            AddScript(gameObject, "SendTargets");
        }
        // The third script is gone before its turn, so the trace ends with the second.
        if (id == b)
            DestroyObjectImmediateChecked(Object::FindByInstanceIDNoLock(c), false);
    };
    EXPECT_TRUE(SendMessageToScripts(gameObject, "Hooked", nullptr));
    // The component added during delivery is not part of this message.
    EXPECT_EQ(Entries(), (Trace{"hooked " + std::to_string(a), "hooked " + std::to_string(b)}));
}
} // namespace
