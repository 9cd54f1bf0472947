// The internal-call manifests against the loaded engine assembly and the
// runtime's registration table.
#include "ListedInternalCalls.gen.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"

#include <gtest/gtest.h>

#include <mono/metadata/tokentype.h>

#include <map>
#include <string>

namespace
{
// Every internal-call method of the image by the full name the runtime binds it under.
std::map<std::string, MonoMethod*> InternalCallsOf(MonoImage* image)
{
    // Overloads share one name and therefore one entry, which holds the last of them.
    std::map<std::string, MonoMethod*> calls;
    // Metadata rows count from 1, so the row count is itself a valid row and the loop includes it.
    const int types = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
    for (int row = 2; row <= types; ++row) // row 1 is <Module>
    {
        // A type token is the table's number in the top byte with the row below it: row 2 becomes
        // 0x02000002.
        MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | row);
        // Mono keeps its place in this pointer, so it starts at null again for the next class.
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        {
            uint32_t implementation = 0;
            // The internal-call bit is among the implementation flags, which come back through the
            // second argument; the returned flags do not hold it.
            mono_method_get_flags(method, &implementation);
            if ((implementation & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL) == 0)
                continue;
            // A class without a namespace gets no leading dot. With one, the result reads like
            // OrrexEngine.GameObject::Find.
            std::string name = mono_class_get_namespace(klass);
            name += std::string(name.empty() ? "" : ".") + mono_class_get_name(klass) + "::" + mono_method_get_name(method);
            calls[name] = method;
        }
    }
    return calls;
}

TEST(InternalCallCoverage, ManifestAssemblyAndRegistrationAgree)
{
    ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded);
    std::map<std::string, MonoMethod*> managed = InternalCallsOf(MonoTestContext::Manager().GetEngineImage());
    const int listedCount = int(sizeof(kListedInternalCalls) / sizeof(kListedInternalCalls[0]));
    ASSERT_GT(listedCount, 0);

    int bound = 0;
    std::map<std::string, bool> listed;
    for (const ListedInternalCall& entry : kListedInternalCalls)
    {
        // Noted before the lookup, so the check in the other direction knows every row, failed
        // ones included.
        listed[entry.name] = entry.bound;
        auto call = managed.find(entry.name);
        if (call == managed.end())
        {
            ADD_FAILURE() << entry.name << " is in the manifest but not an internal call of OrrexEngine.dll";
            continue;
        }
        if (!entry.bound)
            continue;
        // This counts the rows marked as bound, whether or not the registration check below
        // passes.
        ++bound;
        EXPECT_NE(mono_lookup_internal_call(call->second), nullptr) << entry.name << " is bound but not registered";
    }
    // The loop above finds rows without a method; this one finds methods without a row.
    for (const auto& call : managed)
        EXPECT_TRUE(listed.count(call.first)) << call.first << " is an internal call of OrrexEngine.dll missing from the manifest";

    std::printf("Internal calls bound: %d of %d in the manifests (the rest are bound by their subsystems)\n", bound,
                listedCount);
    testing::Test::RecordProperty("BoundInternalCalls", bound);
    testing::Test::RecordProperty("ManifestInternalCalls", listedCount);
}
} // namespace
