// A script reaches a native object through the real internal calls and the
// engine calls a throwing script, as the player does.
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/ManagedCalls.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Support/LogCapture.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

namespace
{
// The log entry's file is compared with this path as a whole string, so it has to be spelled the
// way the log reports it. The throw's line is looked up in the same file.
const std::string kFixtures = std::string(TestPath(ORREX_TEST_SOURCE_DIR)) + "/managed/BindingFixtures.cs";

MonoObject* FindObjectBinding(int instanceID)
{
    return ManagedWrapperFromInstanceID(instanceID);
}

void DestroyNativeBinding(MonoObject* target)
{
    DestroyObjectImmediateChecked(&ResolveInstance<Object>(target), false);
}

class EndToEndTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The name is the script's namespace and class, then two colons and the method. Both calls
        // are registered once for the suite, before SetUp first loads the assemblies and a script
        // can reach them.
        RegisterInternalCall("OrrexBindingTests.EndToEnd::FindObject", BindingEntry<&FindObjectBinding>());
        RegisterInternalCall("OrrexBindingTests.EndToEnd::DestroyNative", BindingEntry<&DestroyNativeBinding>());
    }

    void SetUp() override
    {
        // The class is looked up after the reload, since a MonoClass belongs to the image it was
        // loaded from.
        ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded);
        m_EndToEnd = MonoTestContext::TestClass("OrrexBindingTests", "EndToEnd");
    }

    MonoClass* m_EndToEnd = nullptr;
};

TEST_F(EndToEndTest, AScriptCreatesNamesAndLosesANativeObject)
{
    LogCapture log;
    // The script's verdict is a string, so a failure prints what came back instead of ok.
    EXPECT_EQ(MonoTestContext::InvokeStaticString(MonoTestContext::TestMethod(m_EndToEnd, "Run", 0), nullptr), "ok");
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(EndToEndTest, ANativeCallIntoAThrowingScriptLogsItsFileAndLine)
{
    LogCapture log;
    // The exception does not reach the C++ caller: the call returns null and leaves one log entry.
    EXPECT_EQ(CallStaticMonoMethod(MonoTestContext::TestMethod(m_EndToEnd, "ThrowFromScript", 0), nullptr), nullptr);
    std::vector<CapturedLogEntry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "InvalidOperationException: script failure");
    EXPECT_EQ(entries[0].mode, kScriptingExceptionMode);
    EXPECT_EQ(entries[0].file, kFixtures);
    // The line is found by the marker text in the fixture, so edits above the throw do not break
    // the test.
    EXPECT_EQ(entries[0].line, MonoTestContext::SourceLineOf(kFixtures, "throw-site: EndToEnd.ThrowFromScript"));
}

} // namespace
