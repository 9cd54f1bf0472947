// Scriptable objects made by scripts.
#include "ScriptingTestHelpers.h"
#include "Support/LogCapture.h"

#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingUtilities.h"

using namespace ScriptTestContext;

namespace
{
class ScriptableObjectCreationTest : public ScriptTest
{
};

// Goes from the managed wrapper to the native object behind it. DynamicObjectCast gives null for
// an object that is not a MonoBehaviour, so the tests assert on the result before they use it.
MonoBehaviour* NativeOf(MonoObject* instance)
{
    return DynamicObjectCast<MonoBehaviour>(NativeObjectOfWrapper(instance));
}

TEST_F(ScriptableObjectCreationTest, CreatingByTypeOrNameMakesAnAwakeScriptableObject)
{
    // Both routes need a script for the class: EveryRefusalNamesTheClass shows a class without one
    // being refused.
    ScriptFor("ScriptableRecorder");
    for (int byName = 0; byName < 2; ++byName)
    {
        SCOPED_TRACE(byName ? "by name" : "by type");
        // Both passes share one trace. Without this the second pass would find four entries where
        // two are expected.
        Entries().clear();
        MonoObject* instance = byName ? CreateScriptableObjectByName("ScriptableRecorder")
                                      : CreateScriptableObjectFromType(TypeOf(FixtureClass("ScriptableRecorder")));
        ASSERT_NE(instance, nullptr);
        MonoBehaviour* native = NativeOf(instance);
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->GetGameObjectPtr(), nullptr);
        // A negative ID marks an object made at run time; IDs of objects stored in files are
        // positive.
        EXPECT_LT(native->GetInstanceID(), 0);
        EXPECT_EQ(native->GetScriptType(), kScriptTypeScriptableObjectDerived);
        EXPECT_EQ(native->GetInstance(), instance);
        // The comparison covers order as well as content: OnEnable is recorded before Awake.
        EXPECT_EQ(Entries(), (Trace{"scriptable.OnEnable", "scriptable.Awake"}));
    }
}

TEST_F(ScriptableObjectCreationTest, EveryRefusalNamesTheClass)
{
    // Only StartVoid gets a script, so it passes the lookup by name and is refused for its base
    // class. ScriptableFixture and NoSuchClass already fail at the lookup.
    ScriptFor("StartVoid");
    LogCapture log;
    EXPECT_EQ(CreateScriptableObjectFromType(nullptr), nullptr);
    EXPECT_EQ(CreateScriptableObjectFromType(TypeOf(FixtureClass("ScriptableFixture"))), nullptr);
    EXPECT_EQ(CreateScriptableObjectFromType(TypeOf(FixtureClass("StartVoid"))), nullptr);
    EXPECT_EQ(CreateScriptableObjectByName("NoSuchClass"), nullptr);
    // The whole list is compared, so each of the four calls must log exactly one message, in call
    // order and to the letter.
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{
                  "Instance couldn't be created because type was null.",
                  "Instance of ScriptableFixture couldn't be created because there is no script with that name.",
                  "Instance of StartVoid couldn't be created. The the script class needs to derive from ScriptableObject.",
                  "Instance of NoSuchClass couldn't be created because there is no script with that name."}));
    for (const CapturedLogEntry& entry : log.Entries())
        EXPECT_EQ(entry.mode, kErrorMode);
}

TEST_F(ScriptableObjectCreationTest, OneMadeWithNewWarnsAndStillGetsItsNativeTwin)
{
    ScriptFor("ScriptableRecorder");
    // Found with 0 parameters and invoked below without an instance, as a static method is.
    MonoMethod* make = mono_class_get_method_from_name(FixtureClass("ScriptableFactory"), "MakeWithNew", 0);
    LogCapture log;
    MonoObject* exception = nullptr;
    MonoObject* made = mono_runtime_invoke(make, nullptr, nullptr, &exception);
    // Checked before the result, because the value an invoke returns means nothing once the method
    // has thrown.
    ASSERT_EQ(exception, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"ScriptFixtures.ScriptableRecorder must be instantiated using "
                                                        "the ScriptableObject.CreateInstance method instead of new "
                                                        "ScriptableRecorder."}));
    EXPECT_EQ(log.Entries()[0].mode, kWarningMode);
    MonoBehaviour* native = NativeOf(made);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetInstance(), made) << "the object made with new is the instance";
    // The same trace as for the two creation calls: using new changes the warning, not the
    // callbacks.
    EXPECT_EQ(Entries(), (Trace{"scriptable.OnEnable", "scriptable.Awake"}));
}
} // namespace
