// The internal-call manifest against the loaded engine assembly and the
// runtime's registration table.
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"

#include <gtest/gtest.h>

#include <mono/metadata/tokentype.h>

#include <fstream>
#include <map>
#include <sstream>

namespace
{
struct ManifestEntry
{
    std::string name;
    bool bound;
};

std::vector<ManifestEntry> ReadManifest()
{
    std::vector<ManifestEntry> entries;
    std::ifstream file(ORREX_INTERNAL_CALL_MANIFEST);
    std::string line;
    while (std::getline(file, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::stringstream stream(line);
        std::string field;
        while (std::getline(stream, field, '\t'))
            fields.push_back(field);
        EXPECT_EQ(fields.size(), 5u) << line;
        if (fields.size() == 5)
            entries.push_back({fields[0], fields[4] != "-"});
    }
    return entries;
}

// Every internal-call method of the image by the full name the runtime binds it under.
std::map<std::string, MonoMethod*> InternalCallsOf(MonoImage* image)
{
    std::map<std::string, MonoMethod*> calls;
    const int types = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
    for (int row = 2; row <= types; ++row) // row 1 is <Module>
    {
        MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | row);
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        {
            uint32_t implementation = 0;
            mono_method_get_flags(method, &implementation);
            if ((implementation & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL) == 0)
                continue;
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
    std::vector<ManifestEntry> manifest = ReadManifest();
    ASSERT_FALSE(manifest.empty());

    int bound = 0;
    std::map<std::string, bool> listed;
    for (const ManifestEntry& entry : manifest)
    {
        listed[entry.name] = entry.bound;
        auto call = managed.find(entry.name);
        if (call == managed.end())
        {
            ADD_FAILURE() << entry.name << " is in the manifest but not an internal call of OrrexEngine.dll";
            continue;
        }
        if (!entry.bound)
            continue;
        ++bound;
        EXPECT_NE(mono_lookup_internal_call(call->second), nullptr) << entry.name << " is bound but not registered";
    }
    for (const auto& call : managed)
        EXPECT_TRUE(listed.count(call.first)) << call.first << " is an internal call of OrrexEngine.dll missing from the manifest";

    std::printf("Internal calls bound: %d of %d in the manifest (the rest are bound by their subsystems)\n", bound,
                int(manifest.size()));
    testing::Test::RecordProperty("BoundInternalCalls", bound);
    testing::Test::RecordProperty("ManifestInternalCalls", int(manifest.size()));
}
} // namespace
