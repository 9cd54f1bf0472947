/*
 * Checks how native code calls script methods, by argument matching, by name and through static
 * helpers. The fixture reloads the scripts before each test, then creates a CallTargets instance
 * and a native object that serves as log context. Target methods return text that names the value
 * received and the route it took, so a test can tell a direct call from one made via reflection.
 * LogCapture gathers what failing calls write, and the tests compare message, mode and context ID.
 */
#include "Runtime/Mono/ManagedCalls.h"

#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
class ManagedCallsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The reload has to come first, since the class and instance below belong to the
        // assemblies it loads.
        ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded);
        m_Targets = MonoTestContext::TestClass("OrrexHostTests", "CallTargets");
        ASSERT_NE(m_Targets, nullptr);
        m_Instance = mono_object_new(mono_domain_get(), m_Targets);
        // mono_object_new only allocates; this call runs the constructor.
        mono_runtime_object_init(m_Instance);
        m_Context = MonoTestContext::CreateNamedObject("context");
    }
    void TearDown() override { Object::Destroy(m_Context); }

    // The -1 accepts any parameter count, so a target is found by name alone. An unknown name
    // gives null, which the "Nope" case depends on.
    MonoMethod* Method(const char* name) { return mono_class_get_method_from_name(m_Targets, name, -1); }

    // Calls an instance target and turns its result into comparable text. The result is cast
    // without a check, so the target must return a string or null; null becomes "(null)".
    std::string Call(const char* method, MonoObject* argument)
    {
        MonoObject* result =
            MonoTestContext::Manager().CallMethodWithArgument(m_Targets, m_Instance, Method(method), argument, m_Context);
        return result ? ManagedStringToUtf8(reinterpret_cast<MonoString*>(result)) : "(null)";
    }

    // Boxing copies the value, so the address of a by-value parameter is enough. The overload is
    // picked by the literal's type: 3 is boxed as an int and 2.5f as a float, and the cases below
    // depend on that difference.
    MonoObject* Boxed(int value) { return mono_value_box(mono_domain_get(), mono_get_int32_class(), &value); }
    MonoObject* Boxed(float value) { return mono_value_box(mono_domain_get(), mono_get_single_class(), &value); }
    MonoObject* BoxedBool(bool value)
    {
        // Copied into a MonoBoolean because boxing reads the managed size, which C++ does not
        // promise for its own bool.
        MonoBoolean b = value;
        return mono_value_box(mono_domain_get(), mono_get_boolean_class(), &b);
    }
    MonoObject* NewOf(const char* name)
    {
        MonoObject* object = mono_object_new(mono_domain_get(), MonoTestContext::TestClass("OrrexHostTests", name));
        mono_runtime_object_init(object);
        return object;
    }
    MonoObject* Pair(int a, int b)
    {
        // Value types are passed as addresses of the values, while an object is passed as its own
        // pointer, as CallHelpersByName does with a string.
        void* arguments[2] = {&a, &b};
        return MonoTestContext::InvokeStatic(MonoTestContext::TestMethod(m_Targets, "MakePair", 2), arguments);
    }

    MonoClass* m_Targets = nullptr;
    MonoObject* m_Instance = nullptr;
    TestNamedObject* m_Context = nullptr;
};

TEST_F(ManagedCallsTest, ArgumentsMatchingTheParameterArePassedDirectly)
{
    struct Case
    {
        const char* method;
        MonoObject* argument;
        std::string expected;
    };
    // The ending of each expected text shows the route taken. TakesPair receives a struct holding
    // 2 and 3 and reports their sum, 5. A boxed int reaches the float parameter through
    // reflection, but the string "4" is not turned into an int, so that call gives "(null)".
    const Case cases[] = {
        {"NoParameters", nullptr, "none direct"},
        {"NoParameters", Boxed(5), "none direct"}, // the argument is ignored
        {"TakesInt", Boxed(7), "int 7 direct"},
        {"TakesFloat", Boxed(2.5f), "float 2.5 direct"},
        {"TakesBool", BoxedBool(true), "bool True direct"},
        {"TakesString", reinterpret_cast<MonoObject*>(NewManagedString("text")), "string text direct"},
        {"TakesObject", Boxed(1), "object Int32 direct"},
        {"TakesBase", NewOf("DerivedArgument"), "base DerivedArgument direct"},
        {"TakesPair", Pair(2, 3), "pair 5 direct"},
        // A boxed int for a float parameter: no native conversion, reflection converts it.
        {"TakesFloat", Boxed(3), "float 3 via reflection"},
        {"TakesInt", reinterpret_cast<MonoObject*>(NewManagedString("4")), "(null)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method + std::string(" -> ") + c.expected);
        LogCapture log;
        EXPECT_EQ(Call(c.method, c.argument), c.expected);
        // Only the mismatching TakesInt row expects "(null)", so the method name can be fixed in
        // the message.
        if (c.expected == "(null)")
        {
            EXPECT_EQ(log.CountContaining("MissingMethodException: Method 'OrrexHostTests.CallTargets.TakesInt' not found."), 1u)
                << "reflection reports the mismatch";
        }
    }
}

TEST_F(ManagedCallsTest, StaticMethodsTakeTheClassAndFallBackToInvokeStatic)
{
    // A null instance is accepted here because the class is given and the method is static. The
    // boxed int 6 does not match the float parameter, which sends the static call through
    // reflection.
    MonoObject* result = MonoTestContext::Manager().CallMethodWithArgument(m_Targets, nullptr, Method("StaticTakesFloat"),
                                                                           Boxed(6), nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(ManagedStringToUtf8(reinterpret_cast<MonoString*>(result)), "static float 6 via reflection");
}

TEST_F(ManagedCallsTest, UnusableCallsAreLoggedAgainstTheContextObject)
{
    struct Case
    {
        const char* name;
        MonoClass* klass;
        MonoObject* instance;
        const char* method;
        MonoObject* argument;
        std::string message;
    };
    // Each row breaks one precondition and leaves the others intact. In the null class row only
    // the class argument is missing: the method itself is still looked up through m_Targets, so
    // the message can name it.
    const Case cases[] = {
        {"null method", m_Targets, m_Instance, "Nope", nullptr, "Failed to call function because it was null"},
        {"null instance", m_Targets, nullptr, "TakesInt", Boxed(1), "Failed to call function TakesInt because the instance was null"},
        {"null class", nullptr, nullptr, "StaticTakesFloat", Boxed(1.0f),
         "Failed to call function StaticTakesFloat because the class was null"},
        {"two parameters, one argument", m_Targets, m_Instance, "TakesTwo", Boxed(1),
         "Failed to call function TakesTwo of class CallTargets\nCalling function TakesTwo with 1 parameter but the function requires 2."},
        {"one parameter, no argument", m_Targets, m_Instance, "TakesInt", nullptr,
         "Failed to call function TakesInt of class CallTargets\nCalling function TakesInt with no parameters but the function requires 1."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(MonoTestContext::Manager().CallMethodWithArgument(c.klass, c.instance, Method(c.method), c.argument, m_Context),
                  nullptr);
        std::vector<CapturedLogEntry> entries = log.Entries();
        // Stops the test when the count is wrong, because the lines below index the first entry.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, c.message);
        EXPECT_EQ(entries[0].mode, kErrorMode);
        // The context object passed to the call is what links the entry to an object.
        EXPECT_EQ(entries[0].instanceID, m_Context->GetInstanceID());
    }
}

TEST_F(ManagedCallsTest, ThrownExceptionsAreLoggedAndGiveNull)
{
    LogCapture log;
    EXPECT_EQ(Call("Throws", nullptr), "(null)");
    std::vector<CapturedLogEntry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "InvalidOperationException: thrown by script");
    // A script exception has a mode of its own, unlike the unusable calls above, which are logged
    // with kErrorMode.
    EXPECT_EQ(entries[0].mode, kScriptingExceptionMode);
}

TEST_F(ManagedCallsTest, CallHelpersByName)
{
    // One capture serves the whole test. It collects the failed lookups first and is cleared
    // halfway, so the final count covers only the calls after that.
    LogCapture log;
    EXPECT_EQ(CallStaticMethodByName("StackTraceUtility", "Missing", nullptr), nullptr);
    EXPECT_TRUE(log.Contains("Couldn't call method Missing because the method Missing couldn't be found."));
    EXPECT_EQ(CallStaticMethodOfClass(m_Targets, "Missing", nullptr), nullptr);
    EXPECT_TRUE(log.Contains("Couldn't call method Missing in class CallTargets because it wasn't found."));
    EXPECT_EQ(CallInstanceMethodByName(nullptr, "TakesInt", nullptr, m_Context), nullptr);
    EXPECT_TRUE(log.Contains("Failed to call function TakesInt because the instance was null"));
    // Earlier failures are still in the log, so the entry of this call is the last one.
    EXPECT_EQ(log.Entries().back().instanceID, m_Context->GetInstanceID());
    // Only the return value is checked; the clear that follows discards whatever this call may
    // have logged.
    EXPECT_EQ(CallStaticMonoMethod(nullptr, nullptr), nullptr);
    log.Clear();

    // A null context is accepted when the call succeeds.
    MonoObject* result = CallInstanceMethodByName(m_Instance, "TakesInt", Boxed(9), nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(ManagedStringToUtf8(reinterpret_cast<MonoString*>(result)), "int 9 direct");

    MonoString* text = NewManagedString("abc");
    void* arguments[1] = {text};
    MonoClass* values = MonoTestContext::TestClass("OrrexHostTests", "Values");
    result = CallStaticMethodOfClass(values, "Length", arguments);
    ASSERT_NE(result, nullptr);
    // The int result comes back boxed; unboxing gives a pointer to the value, 3 for "abc".
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(result)), 3);

    MonoObject* exception = nullptr;
    // One argument slot holding null, not an empty argument list: Length runs with a null string
    // and throws.
    void* none[1] = {nullptr};
    EXPECT_EQ(InvokeStaticMethodChecked(mono_class_get_method_from_name(values, "Length", 1), none, &exception), nullptr);
    ASSERT_NE(exception, nullptr) << "handed back, not logged";
    EXPECT_STREQ(mono_class_get_name(mono_object_get_class(exception)), "NullReferenceException");
    EXPECT_EQ(log.Count(), 0u);
}
} // namespace
