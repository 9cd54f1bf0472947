// The script component: instance set-up, Awake, OnEnable and Start at their
// moments, the update lists, calls with one argument, engine messages and
// destruction.
#include "ScriptTestContext.h"
#include "Support/LogCapture.h"
#include "Support/SourceLines.h"

#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

#include <algorithm>

using namespace ScriptTestContext;
using Orrex::GameObject;

namespace
{
// The three flags together cover the points at which these tests expect a queued Awake or Start to
// run, so one RunDelayedCalls is enough.
const int kAllLifecyclePasses =
    DelayedCallManager::kRunAfterFixedStep | DelayedCallManager::kRunAfterUpdate | DelayedCallManager::kRunBeforeFixedLoop;

// The trace entries that begin with prefix, without the frame recorders'.
std::vector<std::string> EntriesOf(const std::string& prefix)
{
    // The prefix includes the dot: "a." keeps "a.Awake" but drops "ab.Awake". An entry shorter
    // than the prefix compares unequal, since compare stops at the end of the string.
    std::vector<std::string> entries;
    for (const std::string& entry : Entries())
        if (entry.compare(0, prefix.size(), prefix) == 0)
            entries.push_back(entry);
    return entries;
}

MonoBehaviour& NewBehaviour()
{
    // The result has no script, no instance and no game object yet. The caller either adds it to a
    // game object or destroys it.
    return *static_cast<MonoBehaviour*>(Object::CreateByClassID(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
}

// As a scene load makes it: read, then post-loaded with mode 0.
MonoBehaviour& LoadScript(GameObject& gameObject, const char* className)
{
    // The behaviour joins its game object before it gets a script, and PostLoad comes last, so the
    // callbacks that PostLoad triggers find the game object in place.
    MonoBehaviour& behaviour = NewBehaviour();
    gameObject.AddComponentInternal(&behaviour);
    behaviour.SetScript(PPtr<MonoScript>(&ScriptFor(className)));
    behaviour.PostLoad(0);
    return behaviour;
}

MonoObject* Box(MonoClass* klass, void* value)
{
    // Boxing copies the value into a new managed object, so value must point at data of exactly
    // the type klass describes.
    return mono_value_box(mono_domain_get(), klass, value);
}

class MonoBehaviourTest : public ScriptTest
{
};

TEST_F(MonoBehaviourTest, ALoadedScriptWithoutOnEnableRunsAwakeFromTheQueueBeforeItsStart)
{
    GameObject& gameObject = NewGameObject("a");
    LoadScript(gameObject, "AwakeAndStart");
    EXPECT_TRUE(EntriesOf("a.").empty());
    // One queued call is for Awake and the other for Start.
    ASSERT_EQ(GetDelayedCallManager().GetCallCount(), 2u);
    RunDelayedCalls(kAllLifecyclePasses);
    EXPECT_EQ(EntriesOf("a."), (std::vector<std::string>{"a.Awake", "a.Start"}));
    // The calls are spent after the first run, so a second run must leave the trace at two
    // entries.
    RunDelayedCalls(kAllLifecyclePasses);
    EXPECT_EQ(EntriesOf("a.").size(), 2u);
}

TEST_F(MonoBehaviourTest, ALoadedScriptWithOnEnableRunsAwakeAtOnceBeforeOnEnable)
{
    GameObject& gameObject = NewGameObject("b");
    LoadScript(gameObject, "Recorder");
    // OnEnable may not come before Awake, so a script that has OnEnable cannot leave its Awake in
    // the queue; both run within PostLoad.
    EXPECT_EQ(EntriesOf("b."), (std::vector<std::string>{"b.Awake", "b.OnEnable"}));
    RunDelayedCalls(kAllLifecyclePasses);
    EXPECT_EQ(EntriesOf("b.").back(), "b.Start");
}

TEST_F(MonoBehaviourTest, AScriptAddedAtRunTimeRunsAwakeAtOnce)
{
    GameObject& gameObject = NewGameObject("c");
    // This is the same script class as in the queue test above. What differs is that it is added
    // at run time, which leaves just Start for the queue.
    AddScript(gameObject, "AwakeAndStart");
    EXPECT_EQ(EntriesOf("c."), (std::vector<std::string>{"c.Awake"}));
    RunDelayedCalls(kAllLifecyclePasses);
    EXPECT_EQ(EntriesOf("c."), (std::vector<std::string>{"c.Awake", "c.Start"}));
}

TEST_F(MonoBehaviourTest, AScriptableObjectGetsOnEnableThenAwakeAtPostLoadAndItsDisableOnDestruction)
{
    // A scriptable object lives without a game object, so it is set up and destroyed by hand here.
    MonoBehaviour& scriptable = NewBehaviour();
    scriptable.SetScript(PPtr<MonoScript>(&ScriptFor("ScriptableRecorder")));
    scriptable.PostLoad(4);
    // The order is the reverse of a component's, where Awake comes before OnEnable.
    EXPECT_EQ(EntriesOf("scriptable."), (std::vector<std::string>{"scriptable.OnEnable", "scriptable.Awake"}));
    EXPECT_TRUE(scriptable.WasAwakeCalled());
    // The reference is dangling after this call; from here on just the trace is read.
    DestroyObjectImmediateChecked(&scriptable, false);
    EXPECT_EQ(EntriesOf("scriptable."), (std::vector<std::string>{"scriptable.OnEnable", "scriptable.Awake",
                                                                  "scriptable.OnDisable", "scriptable.OnDestroy"}));
}

TEST_F(MonoBehaviourTest, TheFirstUpdateRunsMainAndStartFirstAndOnlyOnce)
{
    GameObject& gameObject = NewGameObject("d");
    MonoBehaviour& behaviour = AddScript(gameObject, "StartAndUpdate");
    // Start is still queued at this point, so Update has to run it first. The queued call in
    // RunDelayedCalls then finds the work done, which gives Start, Update, LateUpdate, Update and
    // no second Start.
    behaviour.Update();
    behaviour.LateUpdate();
    behaviour.Update();
    RunDelayedCalls(kAllLifecyclePasses);
    EXPECT_EQ(EntriesOf("d."), (std::vector<std::string>{"d.Start", "d.Update", "d.LateUpdate", "d.Update"}));

    GameObject& other = NewGameObject("e");
    AddScript(other, "MainAndStart").CallStartIfNeeded();
    EXPECT_EQ(EntriesOf("e."), (std::vector<std::string>{"e.Main", "e.Start"}));
}

TEST_F(MonoBehaviourTest, DisablingABehaviourWhoseAwakeNeverRanCallsNoOnDisable)
{
    GameObject& loaded = NewGameObject("f");
    // The script has no OnEnable, so its Awake is waiting in the queue when the behaviour is
    // disabled.
    MonoBehaviour& waiting = LoadScript(loaded, "AwakeDisable");
    waiting.SetEnabled(false);
    EXPECT_TRUE(EntriesOf("f.").empty());

    // The second argument creates the game object inactive, which holds back Awake even though the
    // script is added at run time.
    GameObject& inactive = NewGameObject("g", false);
    MonoBehaviour& asleep = AddScript(inactive, "AwakeDisable");
    EXPECT_FALSE(asleep.WasAwakeCalled());
    asleep.SetEnabled(false);
    EXPECT_TRUE(EntriesOf("g.").empty());

    // Activation wakes it, enabled or not; once awake, disabling calls OnDisable.
    inactive.Activate();
    EXPECT_EQ(EntriesOf("g."), (std::vector<std::string>{"g.Awake"}));
    // Enabling leaves no entry of its own in this trace, so the disabling that follows accounts
    // for the one new entry.
    asleep.SetEnabled(true);
    asleep.SetEnabled(false);
    EXPECT_EQ(EntriesOf("g."), (std::vector<std::string>{"g.Awake", "g.OnDisable"}));
}

TEST_F(MonoBehaviourTest, DestroyImmediateOfTheOwnGameObjectFromOnDestroyIsRefusedWithoutReentry)
{
    GameObject& gameObject = NewGameObject("h");
    MonoBehaviour& behaviour = AddScript(gameObject, "DestroysOwnGameObjectOnDestroy");
    // Taken before the destruction, because the reference no longer names a live object when the
    // lookup below needs the ID.
    const int gameObjectID = gameObject.GetInstanceID();
    LogCapture log;
    DestroyObjectImmediateChecked(&behaviour, false);
    // A single entry shows that the DestroyImmediate call made inside OnDestroy did not start the
    // same teardown again.
    EXPECT_EQ(EntriesOf("h."), (std::vector<std::string>{"h.OnDestroy"}));
    EXPECT_EQ(log.CountContaining("DestroyImmediate should not be called on the same game object when destroying a "
                                  "MonoBehaviour"),
              1u);
    EXPECT_EQ(Object::FindByInstanceIDNoLock(gameObjectID), nullptr) << "the game object went with its hierarchy";
}

TEST_F(MonoBehaviourTest, AnExceptionInOneUpdateIsLoggedAtItsScriptLineAndTheNextBehaviourStillRuns)
{
    GameObject& first = NewGameObject("x");
    MonoBehaviour& throwing = AddScript(first, "ThrowingUpdate");
    GameObject& second = NewGameObject("y");
    AddScript(second, "UpdateOnly");
    LogCapture log;
    GetBehaviourManager().Update();
    // This entry shows that the exception ended one behaviour's call and not the whole pass.
    EXPECT_EQ(EntriesOf("y."), (std::vector<std::string>{"y.Update"}));
    std::vector<CapturedLogEntry> entries = log.Entries();
    // A fatal check, because the lines below read the first entry and an empty list has none.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "InvalidOperationException: update failed");
    EXPECT_EQ(entries[0].mode, kScriptingExceptionMode);
    EXPECT_EQ(entries[0].instanceID, throwing.GetInstanceID());
    const std::string source = FixtureSource("LifecycleFixtures.cs");
    EXPECT_EQ(entries[0].file, source);
    // The expected line is looked up by a marker text in the fixture source, so it follows along
    // when lines are added above the throw.
    EXPECT_EQ(entries[0].line, SourceLineOf(source, "throw-site: ThrowingUpdate.Update"));
}

TEST_F(MonoBehaviourTest, ABehaviourThatDestroysItselfInUpdateEndsItsCallsAndThePassGoesOn)
{
    GameObject& first = NewGameObject("i");
    MonoBehaviour& destroying = AddScript(first, "DestroysItselfInUpdate");
    // The ID outlives the behaviour, which is gone after the first pass.
    const int destroyingID = destroying.GetInstanceID();
    GameObject& second = NewGameObject("j");
    AddScript(second, "UpdateOnly");
    // In the first pass i.Update destroys its own behaviour and j.Update still runs; the second
    // pass reaches j alone. That gives one entry for i and two for j.
    GetBehaviourManager().Update();
    GetBehaviourManager().Update();
    EXPECT_EQ(EntriesOf("i."), (std::vector<std::string>{"i.Update"}));
    EXPECT_EQ(EntriesOf("j."), (std::vector<std::string>{"j.Update", "j.Update"}));
    EXPECT_EQ(Object::FindByInstanceIDNoLock(destroyingID), nullptr);
}

TEST_F(MonoBehaviourTest, UpdateListsFollowTheScriptsExecutionOrder)
{
    // The orders are set before the behaviours are added. The lower number runs first, so -5 comes
    // before 5 although the behaviour with 5 was added earlier.
    ScriptFor("UpdateOnly").SetExecutionOrder(5);
    ScriptFor("UpdateOnlyToo").SetExecutionOrder(-5);
    AddScript(NewGameObject("late"), "UpdateOnly");
    AddScript(NewGameObject("early"), "UpdateOnlyToo");
    GetBehaviourManager().Update();
    std::vector<std::string> updates;
    for (const std::string& entry : Entries())
        if (entry.find(".Update") != std::string::npos)
            updates.push_back(entry);
    EXPECT_EQ(updates, (std::vector<std::string>{"early.Update", "late.Update"}));
}

TEST_F(MonoBehaviourTest, OneArgumentIsConvertedBetweenNumbersOrHandedToReflection)
{
    GameObject& gameObject = NewGameObject("m");
    MonoBehaviour& behaviour = AddScript(gameObject, "MessageTargets");
    // Positive and negative values together pin down truncation toward zero: 2.7 becomes 2 and
    // -2.7 becomes -2, where rounding down would give -3.
    float almostThree = 2.7f;
    float minusAlmostThree = -2.7f;
    int three = 3;
    float oneAndAHalf = 1.5f;
    double twoAndAQuarter = 2.25;
    int five = 5;
    struct ArgumentCase
    {
        const char* method;
        MonoObject* argument;
        const char* trace;
    };
    // The boxed arguments are held by this array on the stack, which keeps the collector from
    // reclaiming them during the calls. In the last row the method takes no parameter, so the
    // argument is dropped without an error.
    const ArgumentCase cases[] = {
        {"TakesInt", Box(mono_get_single_class(), &almostThree), "int 2"},
        {"TakesInt", Box(mono_get_single_class(), &minusAlmostThree), "int -2"},
        {"TakesInt", Box(mono_get_double_class(), &twoAndAQuarter), "int 2"},
        {"TakesFloat", Box(mono_get_int32_class(), &three), "float 3"},
        {"TakesDouble", Box(mono_get_single_class(), &oneAndAHalf), "double 1.5"},
        // No native conversion to long: reflection widens the int.
        {"TakesLong", Box(mono_get_int32_class(), &five), "long 5"},
        {"NoParameters", Box(mono_get_int32_class(), &five), "none"},
    };
    for (const ArgumentCase& c : cases)
    {
        SCOPED_TRACE(c.method);
        // Cleared for each case, so that the comparison below sees the trace of exactly one call.
        Entries().clear();
        MonoObject* exception = nullptr;
        behaviour.InvokeMethodChecked(MethodOf(behaviour, c.method), c.argument, &exception);
        EXPECT_EQ(exception, nullptr);
        EXPECT_EQ(Entries(), (std::vector<std::string>{c.trace}));
    }

    // A string for an int goes through SetupCoroutine.InvokeMember, whose
    // reflection refuses it.
    Entries().clear();
    MonoObject* exception = nullptr;
    // A managed string is a managed object too, but the two are unrelated types in C++, hence the
    // cast.
    behaviour.InvokeMethodChecked(MethodOf(behaviour, "TakesInt"), reinterpret_cast<MonoObject*>(NewManagedString("7")),
                                  &exception);
    ASSERT_NE(exception, nullptr);
    // An empty trace shows that the target method never ran; the refusal came before the call.
    EXPECT_TRUE(Entries().empty());
    // An exception's text includes its stack trace, and that is where the name of the reflection
    // helper shows up.
    MonoString* trace = mono_object_to_string(exception, nullptr);
    EXPECT_NE(ManagedStringToUtf8(trace).find("SetupCoroutine.InvokeMember"), std::string::npos);

    LogCapture log;
    // A wrong number of arguments is logged, not thrown, so these two calls are judged by the log.
    // A null argument counts as no argument at all, which is why TakesInt is reported as called
    // with no parameters.
    behaviour.InvokeMethodChecked(MethodOf(behaviour, "TakesTwo"), Box(mono_get_int32_class(), &five), &exception);
    behaviour.InvokeMethodChecked(MethodOf(behaviour, "TakesInt"), nullptr, &exception);
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{
                  "Failed to call function TakesTwo of class MessageTargets\nCalling function TakesTwo with 1 parameter "
                  "but the function requires 2.",
                  "Failed to call function TakesInt of class MessageTargets\nCalling function TakesInt with no "
                  "parameters but the function requires 1."}));
    for (const CapturedLogEntry& entry : log.Entries())
        EXPECT_EQ(entry.instanceID, behaviour.GetInstanceID());
}

TEST_F(MonoBehaviourTest, EngineMessagesReachTheScriptWithTheirArgument)
{
    GameObject& gameObject = NewGameObject("m");
    MonoBehaviour& behaviour = AddScript(gameObject, "MessageTargets");
    GameObject& other = NewGameObject("other");
    // Each payload kind has to arrive as the handler's own parameter type: an int, a float, a
    // native object turned into its wrapper, and nothing.
    gameObject.SendMessage(kOnLevelWasLoaded, MessagePayload::Int(3));
    gameObject.SendMessage(kOnJointBreak, MessagePayload::Float(2.5f));
    gameObject.SendMessage(kOnParticleCollision, MessagePayload::Pointer(ClassID::GameObject, &other));
    gameObject.SendMessage(kOnPreCull, MessagePayload::None());
    EXPECT_EQ(EntriesOf("m."), (std::vector<std::string>{"m.OnLevelWasLoaded 3", "m.OnJointBreak 2.5",
                                                          "m.OnParticleCollision other", "m.OnPreCull"}));

    // Disabled: messages with the option not to reach disabled behaviours stay away.
    behaviour.SetEnabled(false);
    Entries().clear();
    gameObject.SendMessage(kOnPreCull, MessagePayload::None());
    gameObject.SendMessage(kOnLevelWasLoaded, MessagePayload::Int(4));
    // Of the two messages sent, just OnLevelWasLoaded arrives, so it is OnPreCull that carries the
    // option.
    EXPECT_EQ(EntriesOf("m."), (std::vector<std::string>{"m.OnLevelWasLoaded 4"}));

    // The probe answers for the script's cache.
    EXPECT_TRUE(gameObject.WillHandleMessage(kOnLevelWasLoaded));
    // The behaviour is still disabled here, so the probe answers for the handlers the script has
    // and not for whether it is enabled.
    EXPECT_FALSE(gameObject.WillHandleMessage(kOnBecameVisible));
}

// The handler's parameter type is checked against the wrapper that arrives:
// an object of another class is not handed over.
TEST_F(MonoBehaviourTest, AnObjectArgumentOfAnotherClassIsRefusedWithTheMismatchMessage)
{
    GameObject& gameObject = NewGameObject("m");
    MonoBehaviour& behaviour = AddScript(gameObject, "MessageTargets");
    GameObject& other = NewGameObject("other");
    Object* transform = other.QueryComponent(ClassID::Transform);
    ASSERT_NE(transform, nullptr);
    LogCapture log;
    // The payload names its class truthfully as Transform. The handler takes a GameObject, and
    // that is the mismatch under test.
    gameObject.SendMessage(kOnParticleCollision, MessagePayload::Pointer(ClassID::Transform, transform));
    EXPECT_TRUE(EntriesOf("m.").empty());
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"OnParticleCollision couldn't be called because the expected "
                                                        "parameter Transform doesn't match GameObject."}));
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].instanceID, behaviour.GetInstanceID());

    // A matching argument still gets through afterwards, so one refusal does not switch the
    // handler off.
    gameObject.SendMessage(kOnParticleCollision, MessagePayload::Pointer(ClassID::GameObject, &other));
    EXPECT_EQ(EntriesOf("m."), (std::vector<std::string>{"m.OnParticleCollision other"}));
}

// Three receivers of one message; the first one's hook changes the game object.
class MessageWalkTest : public MonoBehaviourTest
{
protected:
    // Collects the instance IDs in the order in which the receivers were served. The prefix "pause
    // " is six characters long, so for "pause -42" the rest is "-42" and the ID is -42.
    std::vector<int> Receivers()
    {
        std::vector<int> ids;
        for (const std::string& entry : Entries())
            if (entry.compare(0, 6, "pause ") == 0)
                ids.push_back(std::stoi(entry.substr(6)));
        return ids;
    }
};

TEST_F(MessageWalkTest, AReceiverThatDestroysComponentsNeitherSkipsAnotherNorReachesAFreedOne)
{
    GameObject& gameObject = NewGameObject("w");
    MonoBehaviour& a = AddScript(gameObject, "MessageTargets");
    MonoBehaviour& b = AddScript(gameObject, "MessageTargets");
    MonoBehaviour& c = AddScript(gameObject, "MessageTargets");
    // Copied up front, because the references to destroyed behaviours must not be used again when
    // the expected lists are built.
    const int aID = a.GetInstanceID(), bID = b.GetInstanceID(), cID = c.GetInstanceID();

    // The first receiver destroys itself: the next one is still served.
    Hook() = [&](MonoBehaviour& receiver) {
        if (receiver.GetInstanceID() == aID)
            DestroyObjectImmediateChecked(&receiver, false);
    };
    gameObject.SendMessage(kOnApplicationPause, MessagePayload::Bool(true));
    // If the walk went on by index after the first component was removed, b would slide into a's
    // place and be skipped.
    EXPECT_EQ(Receivers(), (std::vector<int>{aID, bID, cID}));

    // A receiver destroys the one after it: that one is not reached.
    Entries().clear();
    Hook() = [&](MonoBehaviour& receiver) {
        if (receiver.GetInstanceID() == bID)
            DestroyObjectImmediateChecked(Object::FindByInstanceIDNoLock(cID), false);
    };
    gameObject.SendMessage(kOnApplicationPause, MessagePayload::Bool(false));
    // The first receiver is gone since the previous send, and c is destroyed while b is being
    // served, so b alone remains.
    EXPECT_EQ(Receivers(), (std::vector<int>{bID}));
}

TEST_F(MessageWalkTest, AComponentAddedByAReceiverIsServedAfterTheOthersInTheSamePass)
{
    GameObject& gameObject = NewGameObject("w");
    MonoBehaviour& a = AddScript(gameObject, "MessageTargets");
    MonoBehaviour& b = AddScript(gameObject, "MessageTargets");
    int addedID = 0;
    Hook() = [&](MonoBehaviour& receiver) {
        // The check on addedID limits the hook to one addition, however often it runs.
        if (addedID == 0 && receiver.GetInstanceID() == a.GetInstanceID())
            addedID = AddScript(gameObject, "MessageTargets").GetInstanceID();
    };
    gameObject.SendMessage(kOnApplicationPause, MessagePayload::Bool(true));
    // The new component sits behind the others, and the walk still reaches it, so the pass follows
    // the list as it grows.
    EXPECT_EQ(Receivers(), (std::vector<int>{a.GetInstanceID(), b.GetInstanceID(), addedID}));
}

TEST_F(MonoBehaviourTest, AnUnusableScriptLeavesTheBehaviourWithoutInstanceAndOneWarning)
{
    MonoScript& missing = NewUnresolvedScript("Missing", "ScriptFixtures", "PlainClas");
    // PostLoad makes this script look for its class and fail. The unresolved script below skips
    // that step, and this is what separates "not in the assembly" from "not yet initialized".
    missing.PostLoad(0);
    MonoScript& unresolved = NewUnresolvedScript("Unresolved", "ScriptFixtures", "StartVoid");
    // The script's name is made different from its class name, so the expected warning shows that
    // it quotes the script's name.
    ScriptFor("PlainClass").SetName("Plain");
    struct WarningCase
    {
        MonoScript* script;
        std::string warning;
    };
    const WarningCase cases[] = {
        {nullptr, "The referenced script on this Behaviour is missing!"},
        // The assembly's nearest names follow, the mistyped one's first.
        {&missing, "The class defined in script file named 'Missing' does not match the file name! The class "
                   "'ScriptFixtures.PlainClas' is not in the assembly 'OrrexScriptFixtures.dll'; the nearest class names "
                   "there are 'ScriptFixtures.PlainClass', "},
        {&ScriptFor("PlainClass"),
         "The class defined in the script file named 'Plain' is not derived from MonoBehaviour or ScriptableObject!"},
        {&ScriptFor("AbstractScript"), "The class in script file named 'AbstractScript' is abstract. Change script to be "
                                       "not abstract!"},
        {&unresolved, "The class in script file named 'StartVoid' is not yet initialized!"},
    };
    for (const WarningCase& c : cases)
    {
        SCOPED_TRACE(c.warning);
        MonoBehaviour& behaviour = NewBehaviour();
        LogCapture log;
        // Without a script there is nothing to hand to SetScript, so the null case calls the
        // instance set-up directly.
        if (c.script != nullptr)
            behaviour.SetScript(PPtr<MonoScript>(c.script));
        else
            behaviour.SetupMonoInstance(nullptr);
        ASSERT_EQ(log.Messages().size(), 1u);
        // For the mistyped class just the start of the warning is compared, since the names that
        // follow depend on what else the assembly holds. A reverse search limited to position 0 is
        // a starts-with test.
        if (c.script == &missing)
            EXPECT_EQ(log.Messages()[0].rfind(c.warning, 0), 0u) << log.Messages()[0];
        else
            EXPECT_EQ(log.Messages()[0], c.warning);
        EXPECT_EQ(log.Entries()[0].mode, kWarningMode);
        EXPECT_EQ(log.Entries()[0].instanceID, behaviour.GetInstanceID());
        EXPECT_EQ(behaviour.GetInstance(), nullptr);
        // Without an instance there are no handlers, so the behaviour must not ask for any engine
        // message.
        EXPECT_EQ(behaviour.GetSupportedMessages(), 0u);
        // No game object owns this behaviour, so each round destroys its own.
        Object::DestroyLocked(&behaviour);
    }
}

TEST_F(MonoBehaviourTest, AThrowingConstructorIsLoggedAndTheInstanceStaysBound)
{
    GameObject& gameObject = NewGameObject("k");
    LogCapture log;
    MonoBehaviour& behaviour = AddScript(gameObject, "ThrowingConstructor");
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"InvalidOperationException: constructor failed"}));
    // The object was allocated and bound before its constructor threw, so the behaviour keeps it
    // and the way back from the instance still works.
    EXPECT_TRUE(behaviour.IsInstanceAlive());
    EXPECT_EQ(NativeObjectOfWrapper(behaviour.GetInstance()), &behaviour);
}

TEST_F(MonoBehaviourTest, SupportedMessagesComeFromTheMessageSlots)
{
    GameObject& gameObject = NewGameObject("n");
    MonoBehaviour& masks = AddScript(gameObject, "MessageMasks");
    // The mask is built from the handlers the script has, one flag for each kind of message it
    // wants.
    EXPECT_EQ(masks.GetSupportedMessages(), uint32_t(Orrex::kWantsCollisionStay | Orrex::kWantsWillRenderObject));
    MonoBehaviour& enter = AddScript(gameObject, "CollisionWithObject");
    EXPECT_EQ(enter.GetSupportedMessages(), uint32_t(Orrex::kWantsCollisionEnterExit));
    // The game object's mask is the union of its components' masks, so adding the second script
    // adds the enter and exit flag to the two flags of the first.
    EXPECT_EQ(gameObject.GetSupportedMessages(),
              uint32_t(Orrex::kWantsCollisionStay | Orrex::kWantsWillRenderObject | Orrex::kWantsCollisionEnterExit));
}

TEST_F(MonoBehaviourTest, OnValidateRunsAtPostLoadAndResetOnlyOutsidePlayMode)
{
    GameObject& gameObject = NewGameObject("v");
    MonoBehaviour& behaviour = AddScript(gameObject, "ValidateRecorder");
    EXPECT_EQ(EntriesOf("v."), (std::vector<std::string>{"v.OnValidate"}));
    // The mode is a set of bits, and 1 sets bit 0. The trace must stay at the one entry that
    // adding the script produced.
    behaviour.PostLoad(1);
    EXPECT_EQ(EntriesOf("v.").size(), 1u) << "mode bit 0 skips OnValidate";
    // Play mode is switched off for the one call to ResetHook and then back on, because the flag
    // is shared with whatever runs afterwards.
    SetIsPlaying(false);
    behaviour.ResetHook();
    SetIsPlaying(true);
    EXPECT_EQ(EntriesOf("v.").back(), "v.Reset");
}

TEST_F(MonoBehaviourTest, OnRenderObjectBehavioursJoinTheRenderManagersListWhileEnabled)
{
    GameObject& gameObject = NewGameObject("r");
    MonoBehaviour& behaviour = AddScript(gameObject, "RenderObjectRecorder");
    // Bound by reference, so the check at the end sees the render manager's live list and not an
    // earlier copy.
    RenderObjectCallbackList& list = GetRenderManager().GetOnRenderObjectCallbacks();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front().GetData(), &behaviour);
    // The first call runs the pending Start before OnRenderObject and the second finds it done,
    // which gives three entries for two calls.
    list.front().GetData()->CallOnRenderObject();
    behaviour.CallOnRenderObject();
    EXPECT_EQ(EntriesOf("r."), (std::vector<std::string>{"r.Start", "r.OnRenderObject", "r.OnRenderObject"}));
    behaviour.SetEnabled(false);
    EXPECT_TRUE(list.empty());
}

TEST_F(MonoBehaviourTest, AnotherScriptSwitchesTheInstanceAndTheManagers)
{
    GameObject& gameObject = NewGameObject("s");
    MonoBehaviour& behaviour = AddScript(gameObject, "UpdateOnly");
    // Kept to check the old instance after the switch; from then on it no longer belongs to the
    // behaviour.
    MonoObject* first = behaviour.GetInstance();
    behaviour.SetScript(PPtr<MonoScript>(&ScriptFor("UpdateOnlyToo")));
    EXPECT_NE(behaviour.GetInstance(), first);
    // The old instance loses its native pointer, so managed code that still holds it cannot act on
    // the behaviour through that pointer.
    EXPECT_EQ(GetCachedPtrOfWrapper(first), nullptr);
    EXPECT_EQ(mono_object_get_class(behaviour.GetInstance()), FixtureClass("UpdateOnlyToo"));
    GetBehaviourManager().Update();
    // One entry shows that the behaviour is in the update list once and did not keep its place
    // from the old script as well.
    EXPECT_EQ(EntriesOf("s."), (std::vector<std::string>{"s.Update"}));
    // The same script again changes nothing.
    MonoObject* second = behaviour.GetInstance();
    behaviour.SetScript(PPtr<MonoScript>(&ScriptFor("UpdateOnlyToo")));
    EXPECT_EQ(behaviour.GetInstance(), second);
}
} // namespace
