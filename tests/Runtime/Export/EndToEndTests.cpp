// A script reaches a native object through the real internal calls and the
// engine calls a throwing script, as the player does.
#include "Runtime/Export/BindingConversions.h"
#include "Runtime/Export/BindingFrame.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Mono/ManagedCalls.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
const std::string kFixtures = ORREX_TEST_SOURCE_DIR "/managed/BindingFixtures.cs";

// Fixture bindings standing in for GameObject creation until the native
// GameObject exists.
MonoObject* CreateNamedObjectBinding(MonoString* name)
{
    std::string utf8;
    ManagedStringToStdString(name, utf8);
    return GetOrCreateManagedWrapper(MonoTestContext::CreateNamedObject(utf8.c_str()));
}

MonoObject* FindObjectBinding(int instanceID)
{
    return ManagedWrapperFromInstanceID(instanceID);
}

void DestroyNativeBinding(MonoObject* target)
{
    Object::Destroy(&ResolveInstance<Object>(target));
}

class EndToEndTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterInternalCall("OrrexBindingTests.EndToEnd::CreateNamedObject", BindingEntry<&CreateNamedObjectBinding>());
        RegisterInternalCall("OrrexBindingTests.EndToEnd::FindObject", BindingEntry<&FindObjectBinding>());
        RegisterInternalCall("OrrexBindingTests.EndToEnd::DestroyNative", BindingEntry<&DestroyNativeBinding>());
    }

    void SetUp() override
    {
        ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded);
        m_EndToEnd = MonoTestContext::TestClass("OrrexBindingTests", "EndToEnd");
    }

    MonoClass* m_EndToEnd = nullptr;
};

TEST_F(EndToEndTest, AScriptCreatesNamesAndLosesANativeObject)
{
    const int destroyed = TestNamedObject::s_Destroyed;
    EXPECT_EQ(MonoTestContext::InvokeStaticString(MonoTestContext::TestMethod(m_EndToEnd, "Run", 0), nullptr), "ok");
    EXPECT_EQ(TestNamedObject::s_Destroyed, destroyed + 1);
}

TEST_F(EndToEndTest, ANativeCallIntoAThrowingScriptLogsItsFileAndLine)
{
    LogCapture log;
    EXPECT_EQ(CallStaticMonoMethod(MonoTestContext::TestMethod(m_EndToEnd, "ThrowFromScript", 0), nullptr), nullptr);
    std::vector<CapturedLogEntry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "InvalidOperationException: script failure");
    EXPECT_EQ(entries[0].mode, kScriptingExceptionMode);
    EXPECT_EQ(entries[0].file, kFixtures);
    EXPECT_EQ(entries[0].line, MonoTestContext::SourceLineOf(kFixtures, "throw-site: EndToEnd.ThrowFromScript"));
}

} // namespace
