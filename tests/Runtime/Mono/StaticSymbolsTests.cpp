// Imports from "__Internal" through the static-symbol table: the runtime's
// lookup asks the system first, then the table, and a name found in neither
// is the script's EntryPointNotFoundException.
#include "Runtime/Mono/StaticSymbols.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"

#include <gtest/gtest.h>

namespace
{
// Not exported by the test executable: only the table names it.
int TableOnly(int value)
{
    return value + 1000;
}

// Registered under the C library's name: the system's lookup comes first,
// so the C library's abs still answers.
int NotTheLibrarysAbs(int)
{
    return -1;
}

int InvokeInt(const char* method, int value)
{
    MonoClass* imports = MonoTestContext::TestClass("OrrexHostTests", "InternalImports");
    void* arguments[] = {&value};
    MonoObject* result = MonoTestContext::InvokeStatic(MonoTestContext::TestMethod(imports, method, 1), arguments);
    return result != nullptr ? *static_cast<int*>(mono_object_unbox(result)) : 0;
}
} // namespace

TEST(StaticSymbolsTest, ImportsFindTheTableAfterTheSystemsLookup)
{
    const StaticSymbol symbols[] = {
        {"OrrexHostTestsTableOnly", reinterpret_cast<void*>(&TableOnly)},
        {"abs", reinterpret_cast<void*>(&NotTheLibrarysAbs)},
    };
    RegisterStaticSymbols(symbols, 2);
    EXPECT_EQ(FindStaticSymbol("OrrexHostTestsTableOnly"), reinterpret_cast<void*>(&TableOnly));
    EXPECT_EQ(FindStaticSymbol("OrrexHostTestsNowhere"), nullptr);
    EXPECT_EQ(FindStaticSymbol(nullptr), nullptr);

    ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded);
    EXPECT_EQ(InvokeInt("TableOnly", 7), 1007);
    EXPECT_EQ(InvokeInt("Absolute", -5), 5);
    MonoClass* imports = MonoTestContext::TestClass("OrrexHostTests", "InternalImports");
    EXPECT_EQ(MonoTestContext::InvokeStaticString(MonoTestContext::TestMethod(imports, "Nowhere", 0), nullptr),
              "EntryPointNotFoundException");
}
