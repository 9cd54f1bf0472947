/*
 * Checks that managed methods find their native functions by exact full name, and that registering
 * no compiled modules leaves the runtime compiling. The fixture registers its names once for the
 * whole suite, and each of its tests then reloads the assemblies before calling. Results come back
 * as text from one managed method, so a failed binding is compared as an exception name just like
 * a number.
 */
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Mono/CompiledAssemblyImages.h"

#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
int ReturnsOne()
{
    return 1;
}

int ReturnsTwo()
{
    return 2;
}

class BindingRegistrationTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterInternalCall("OrrexBindingTests.Names::Exact", BindingEntry<&ReturnsOne>());
        RegisterInternalCall("orrexbindingtests.Names::WrongCase", BindingEntry<&ReturnsOne>());
        RegisterInternalCall("OrrexBindingTests.Other::WrongClass", BindingEntry<&ReturnsOne>());
        RegisterInternalCall("OrrexBindingTests.Names::Twice", BindingEntry<&ReturnsOne>());
        // Same name as the line above but another function, so the answer tells which registration
        // was kept: "2" means the later one.
        RegisterInternalCall("OrrexBindingTests.Names::Twice", BindingEntry<&ReturnsTwo>());
    }

    void SetUp() override { ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded); }

    std::string Call(int which)
    {
        void* arguments[1] = {&which};
        MonoClass* names = MonoTestContext::TestClass("OrrexBindingTests", "Names");
        return MonoTestContext::InvokeStaticString(MonoTestContext::TestMethod(names, "Call", 1), arguments);
    }
};

TEST_F(BindingRegistrationTest, InternalCallsBindByTheirExactFullName)
{
    EXPECT_EQ(Call(0), "1");
    EXPECT_EQ(Call(1), "MissingMethodException") << "case matters";
    EXPECT_EQ(Call(2), "MissingMethodException") << "the class is part of the name";
    EXPECT_EQ(Call(3), "2") << "a later registration of a name wins";
}

// A build without compiled modules (-DORREX_AOT=OFF) has nothing to run
// ahead of time only: the runtime keeps compiling.
TEST(CompiledModules, WithoutModulesTheRuntimeKeepsCompilingAtRunTime)
{
    RegisterCompiledModules(nullptr, 0);
    EXPECT_EQ(GetRegisteredCompiledModuleCount(), 0);
    EXPECT_EQ(GetRegisteredCompiledModule(0), nullptr);
    EXPECT_FALSE(IsAheadOfTimeOnly());
    EXPECT_FALSE(UseCompiledScriptEntries());
    EXPECT_TRUE(ScriptsLoadIntoRootDomain());
    // The flag outlives this test, so it is set to false for the tests that follow.
    SetScriptsLoadIntoRootDomain(false);
}
} // namespace
