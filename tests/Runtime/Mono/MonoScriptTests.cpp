// Script assets: class resolution and script types, the method cache's slots
// and signature rules, the script list's lookups, the stored form, and what
// destroying a script does to its behaviours.
#include "ScriptTestContext.h"
#include "Support/LogCapture.h"
#include "Support/ObjectBytes.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"

using namespace ScriptTestContext;

namespace
{
// Maps a message name to its index in the method table. Messages follow the fixed slots, so a
// message with ID 3 sits at kFirstMessageSlot + 3. A name the handler does not know gives a
// negative ID and is reported with the name as a test failure.
int MessageSlot(const char* message)
{
    const int id = GetMessageHandler().MessageNameToID(message);
    EXPECT_GE(id, 0) << message;
    return kFirstMessageSlot + id;
}

// Gives an empty string for an unfilled slot, so filled and empty slots can be compared the same
// way without passing null to Mono. The index is not range-checked; the caller has to know that
// the table is large enough.
std::string MethodNameAt(const MonoScript& script, int slot)
{
    MonoMethod* method = script.GetMethodTable()[slot];
    return method != nullptr ? mono_method_get_name(method) : "";
}

// Adds nothing to ScriptTest; it groups these tests under a suite name of their own.
class MonoScriptTest : public ScriptTest
{
};

// One fixture class with the outcome expected from building its cache. Slots listed in neither
// filled nor empty are not checked, so a new row should name each slot it cares about.
struct CacheCase
{
    const char* className;
    // Slot and the name of the method it must hold.
    std::vector<std::pair<int, const char*>> filled;
    std::vector<int> empty;
    // The script errors building the cache logs, in order.
    std::vector<std::string> errors;
};

TEST_F(MonoScriptTest, TheMethodCacheFillsEachSlotByItsSignatureRuleAndLogsEveryDroppedMethod)
{
    // Start is the name with two slots: the StartVoid row expects both filled, while
    // StartEnumerator expects only the coroutine one and no error. Update has no such alternative,
    // so its coroutine form is dropped and logged. The two collision rows differ in their
    // parameter: the Collider one is rejected, yet the Object one is accepted silently, so the
    // type need not be exactly Collision. ValueMessages, ObjectMessages and FilterCallbacks mix
    // good and bad methods to show that one dropped method does not keep the others out.
    const std::vector<CacheCase> cases = {
        {"StartVoid", {{kStartSlot, "Start"}, {kCoroutineStartSlot, "Start"}}, {}, {}},
        {"StartEnumerator", {{kCoroutineStartSlot, "Start"}}, {kStartSlot}, {}},
        {"UpdateEnumerator", {}, {kUpdateSlot}, {"Script error: Update() can not be a coroutine."}},
        {"AwakeWithInt", {}, {kAwakeSlot}, {"Script error: Awake() can not take parameters."}},
        {"ThreeParameterNetworkView",
         {},
         {kOnSerializeNetworkViewSlot},
         {"Script error: OnSerializeNetworkView.\nThe function must have exactly 2 parameters.\nThe function will be "
          "ignored."}},
        {"OneParameterNetworkView", {{kOnSerializeNetworkViewSlot, "OnSerializeNetworkView"}}, {}, {}},
        {"CollisionWithCollider",
         {},
         {MessageSlot("OnCollisionEnter")},
         {"Script error: OnCollisionEnter\nThis message parameter has to be of type: Collision\nThe message will be "
          "ignored."}},
        {"CollisionWithObject", {{MessageSlot("OnCollisionEnter"), "OnCollisionEnter"}}, {}, {}},
        {"TwoParameterMessage",
         {},
         {MessageSlot("OnBecameVisible")},
         {"Script error: OnBecameVisible\nThe message must have 0 or 1 parameters.\nThe message will be ignored."}},
        {"ParameterOnBareMessage",
         {},
         {MessageSlot("OnBecameInvisible")},
         {"Script error: OnBecameInvisible\nThe message may not have any parameters.\nThe message will be ignored."}},
        {"ValueMessages",
         {{MessageSlot("OnApplicationPause"), "OnApplicationPause"},
          {MessageSlot("OnLevelWasLoaded"), "OnLevelWasLoaded"},
          {MessageSlot("OnJointBreak"), "OnJointBreak"}},
         {MessageSlot("OnApplicationFocus")},
         {"Script error: OnApplicationFocus\nThis message parameter has to be of type: \nThe message will be ignored."}},
        {"ObjectMessages",
         {{MessageSlot("OnParticleCollision"), "OnParticleCollision"}, {MessageSlot("OnTriggerEnter"), "OnTriggerEnter"}},
         {MessageSlot("OnTriggerExit")},
         {"Script error: OnTriggerExit\nThis message parameter has to be of type: Collider\nThe message will be "
          "ignored."}},
        {"FilterCallbacks",
         {{kOnRenderImageSlot, "OnRenderImage"}, {kOnAudioFilterReadSlot, "OnAudioFilterRead"}},
         {kOnDestroySlot},
         {"Script error: OnDestroy() can not take parameters."}},
        {"WrongAudioFilter",
         {},
         {kOnAudioFilterReadSlot},
         {"Script error: OnAudioFilterRead.\nThe function parameters have to be of type: Single[] and Int32.\nThe "
          "function will be ignored."}},
    };
    const int managerID = GetMonoManager().GetInstanceID();
    for (const CacheCase& c : cases)
    {
        SCOPED_TRACE(c.className);
        // Opened before ScriptFor because the errors are logged while the script's cache is being
        // built. A new capture for each row keeps one class's errors out of the next comparison.
        LogCapture log;
        MonoScript& script = ScriptFor(c.className);
        // These two checks are ASSERTs because the slot lookups below index the table directly; a
        // table that is empty or too short must end the test first.
        ASSERT_EQ(script.GetScriptType(), kScriptTypeMonoBehaviourDerived);
        // The table has one entry per fixed slot and one per known message, whether or not the
        // class declares it. With 10 messages the last one is at kFirstMessageSlot + 9.
        ASSERT_EQ(script.GetMethodTable().size(), size_t(kFirstMessageSlot + GetMessageHandler().GetMessageCount()));
        EXPECT_EQ(script.GetEntryTable().size(), script.GetMethodTable().size());
        for (const auto& slot : c.filled)
            EXPECT_EQ(MethodNameAt(script, slot.first), slot.second) << "slot " << slot.first;
        for (int slot : c.empty)
            EXPECT_EQ(MethodNameAt(script, slot), "") << "slot " << slot;
        // Comparing the whole list checks number, order and text at once, and a row without errors
        // demands a silent build.
        ASSERT_EQ(log.Messages(), c.errors);
        // Each entry refers to two objects: instanceID is the script whose method was dropped, and
        // identifier is the manager.
        for (const CapturedLogEntry& entry : log.Entries())
        {
            EXPECT_EQ(entry.mode, 0x804);
            EXPECT_EQ(entry.instanceID, script.GetInstanceID());
            EXPECT_EQ(entry.identifier, managerID);
        }
    }
}

TEST_F(MonoScriptTest, ADerivedScriptInheritsItsBaseMethodsAndItsRedeclarationWins)
{
    MonoScript& script = ScriptFor("DerivedScript");
    MonoClass* derived = FixtureClass("DerivedScript");
    MonoMethod* update = script.FindMethodByName("Update");
    ASSERT_NE(update, nullptr);
    // mono_method_get_class returns the class that declares the method, which is how a redeclared
    // method is told from an inherited one: Update must report DerivedScript, and Helper below
    // must report BaseScript.
    EXPECT_EQ(mono_method_get_class(update), derived);
    // The name lookup and the slot table must agree on the same MonoMethod, otherwise a call by
    // name and a call by slot would run different code.
    EXPECT_EQ(script.GetMethodTable()[kUpdateSlot], update);
    MonoMethod* helper = script.FindMethodByName("Helper");
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(mono_method_get_class(helper), FixtureClass("BaseScript"));
    // The walk stops before MonoBehaviour: none of the engine's methods is in the map.
    EXPECT_EQ(script.FindMethodByName("StartCoroutine"), nullptr);
    EXPECT_EQ(script.FindMethodByName("GetInstanceID"), nullptr);
}

TEST_F(MonoScriptTest, ResolutionClassifiesTheClass)
{
    struct TypeCase
    {
        const char* className;
        int type;
    };
    const TypeCase cases[] = {
        {"StartVoid", kScriptTypeMonoBehaviourDerived},
        {"ScriptableFixture", kScriptTypeScriptableObjectDerived},
        {"PlainClass", kScriptTypeNotDerived},
        {"AbstractScript", kScriptTypeClassIsAbstract},
        {"NoSuchClass", kScriptTypeClassNotFound},
    };
    for (const TypeCase& c : cases)
    {
        SCOPED_TRACE(c.className);
        // The script starts with names only. Its type is checked on both sides of PostLoad to show
        // that this call does the resolving, not the construction.
        MonoScript* script = &NewUnresolvedScript(c.className, "ScriptFixtures", c.className);
        EXPECT_EQ(script->GetScriptType(), kScriptTypeNotInitialized);
        script->PostLoad(0);
        EXPECT_EQ(script->GetScriptType(), c.type);
        // Only behaviours and scriptable objects get a cache.
        const bool usable = c.type == kScriptTypeMonoBehaviourDerived || c.type == kScriptTypeScriptableObjectDerived;
        EXPECT_EQ(script->GetMethodTable().empty(), !usable);
        // Only a class that was not found leaves the pointer null. Plain and abstract classes keep
        // theirs although they get no cache, so a non-null class does not mean the script is
        // usable.
        EXPECT_EQ(script->GetClass() == nullptr, c.type == kScriptTypeClassNotFound);
        Object::DestroyLocked(script);
    }
    // Mode bit 1 leaves the class unresolved.
    MonoScript* skipped = &NewUnresolvedScript("StartVoid", "ScriptFixtures", "StartVoid");
    // The same class resolves to a behaviour in the first row above, so the type can stay
    // uninitialized here only because of the mode.
    skipped->PostLoad(2);
    EXPECT_EQ(skipped->GetScriptType(), kScriptTypeNotInitialized);
    Object::DestroyLocked(skipped);
}

TEST_F(MonoScriptTest, ARunTimeScriptNamesItsAssemblyByDisplayNameAndJoinsTheScriptList)
{
    MonoScript& script = ScriptFor("StartVoid");
    EXPECT_LT(script.GetInstanceID(), 0);
    EXPECT_EQ(script.GetScriptClassName(), "StartVoid");
    EXPECT_EQ(script.GetNameSpace(), "ScriptFixtures");
    EXPECT_EQ(script.GetScriptFullClassName(), "ScriptFixtures.StartVoid");
    EXPECT_EQ(script.GetDeclaredName(), "StartVoid");
    // This is the full display name, unlike the plain file name "OrrexScriptFixtures.dll" that the
    // stored-form test expects from an unresolved script. The FindScript calls below pass this
    // same string.
    EXPECT_EQ(script.GetAssemblyName(), "OrrexScriptFixtures, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    EXPECT_EQ(script.GetPropertiesHash(), 0u);
    EXPECT_FALSE(script.IsEditorScript());
    EXPECT_EQ(script.GetClass(), FixtureClass("StartVoid"));

    MonoManager& manager = GetMonoManager();
    EXPECT_EQ(manager.FindScriptForClass(FixtureClass("StartVoid")), &script);
    EXPECT_EQ(manager.FindScriptByClassName("StartVoid"), &script);
    EXPECT_EQ(manager.FindScript("StartVoid", "ScriptFixtures", script.GetAssemblyName().c_str()), &script);
    // The namespace has to match as well: class and assembly are right here, but an empty
    // namespace finds nothing. FindScriptByClassName takes no namespace and so finds the script by
    // its short name.
    EXPECT_EQ(manager.FindScript("StartVoid", "", script.GetAssemblyName().c_str()), nullptr);
    EXPECT_EQ(manager.FindScriptByClassName("NoSuchClass"), nullptr);

    // A destroyed script's reference leaves the list on the next lookup.
    const size_t listed = manager.GetScripts().size();
    Object::DestroyLocked(&script);
    EXPECT_EQ(manager.FindScriptByClassName("StartVoid"), nullptr);
    // Valid only after the lookup above, which is what removes the stale reference. If 5 scripts
    // were listed before the destruction, 4 remain now.
    EXPECT_EQ(manager.GetScripts().size(), listed - 1);
}

TEST_F(MonoScriptTest, TheStoredFormIsTheNamedObjectFieldsThenTheSixScriptFields)
{
    MonoScript* script = &NewUnresolvedScript("Mover", "Game", "Mover");
    // A negative order shows that the sign survives storage: the 32 bits of -20 are 0xFFFFFFEC,
    // which would read as 4294967276 if taken as unsigned.
    script->SetExecutionOrder(-20);
    // Built in the order in which the fields are stored: object name, execution order, properties
    // hash, class name, namespace, assembly name, editor flag. The hash is 0 because nothing has
    // set one on this script.
    std::vector<uint8_t> expected;
    AppendString(expected, "Mover");
    Append(expected, Int32Bytes(-20));
    Append(expected, Int32Bytes(0));
    AppendString(expected, "Mover");
    AppendString(expected, "Game");
    AppendString(expected, "OrrexScriptFixtures.dll");
    expected.push_back(0);
    EXPECT_EQ(ToHex(WriteObjectBytes(*script)), ToHex(expected));
    // The layout pins field names, types and the version, which the bytes alone cannot show; a
    // renamed field would leave the bytes unchanged.
    EXPECT_EQ(FieldLayout(*script),
              (std::vector<std::string>{"version 4", "m_Name string 8001", "m_ExecutionOrder SInt32 10",
                                        "m_PropertiesHash UInt32 10", "m_ClassName string 8010",
                                        "m_Namespace string 8010", "m_AssemblyName string 8010",
                                        "m_IsEditorScript bool 1"}));

    // Read back into a fresh script, which resolves nothing until it is post-loaded.
    MonoScript* copy = &NewUnresolvedScript("", "", "");
    // The last byte is the editor flag, stored as a single byte with nothing after it. Changing it
    // from 0 to 1 makes the copy differ from the script written above, so a true flag must have
    // come from these bytes.
    expected[expected.size() - 1] = 1;
    ASSERT_TRUE(ReadObjectBytes(*copy, expected));
    EXPECT_EQ(copy->GetScriptClassName(), "Mover");
    EXPECT_EQ(copy->GetNameSpace(), "Game");
    EXPECT_EQ(copy->GetExecutionOrder(), -20);
    EXPECT_TRUE(copy->IsEditorScript());
    EXPECT_EQ(copy->GetScriptType(), kScriptTypeNotInitialized);
    Object::DestroyLocked(script);
    Object::DestroyLocked(copy);
}

TEST_F(MonoScriptTest, DestroyingAScriptReleasesItsBehavioursInstancesAndCancelsTheirCalls)
{
    Orrex::GameObject& gameObject = NewGameObject("g");
    // Scene-loading mode: Awake and Start wait in the delayed calls.
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(
        Object::CreateByClassID(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    // The component is attached and given its script before PostLoad, after which the managed
    // instance must exist and its first calls must be queued.
    gameObject.AddComponentInternal(&behaviour);
    behaviour.SetScript(PPtr<MonoScript>(&ScriptFor("AwakeAndStart")));
    behaviour.PostLoad(0);
    ASSERT_TRUE(behaviour.IsInstanceAlive());
    // Kept in a local because the behaviour gives up its instance when the script is destroyed,
    // and the old object is still examined afterwards.
    MonoObject* instance = behaviour.GetInstance();
    // The queued Awake and Start.
    ASSERT_EQ(GetDelayedCallManager().GetCallCount(), 2u);

    // Relies on ScriptFor returning the script already given to the behaviour. The count of 2
    // asserted just before makes the 0 below meaningful: calls were really cancelled, not merely
    // absent.
    Object::DestroyLocked(&ScriptFor("AwakeAndStart"));
    EXPECT_EQ(GetDelayedCallManager().GetCallCount(), 0u);
    // The behaviour itself outlives its script. It falls back to the unresolved state, with no
    // instance, no class and an uninitialized type.
    EXPECT_EQ(behaviour.GetInstance(), nullptr);
    EXPECT_EQ(behaviour.GetClass(), nullptr);
    EXPECT_EQ(behaviour.GetScriptType(), kScriptTypeNotInitialized);
    // The old instance no longer reaches the behaviour.
    EXPECT_EQ(GetCachedPtrOfWrapper(instance), nullptr);
    EXPECT_EQ(GetInstanceIDOfWrapper(instance), 0);
    // Emptied first so that only what the next two frames record is examined. A call that had
    // survived would leave an entry containing "g.", after the game object's name.
    Entries().clear();
    Frame();
    Frame();
    for (const std::string& entry : Entries())
        EXPECT_EQ(entry.find("g."), std::string::npos) << entry;
}
} // namespace
