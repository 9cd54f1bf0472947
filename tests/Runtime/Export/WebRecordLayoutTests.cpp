// The download and bundle records on 64-bit hosts: the cache index record
// with its string first, and the managed pointer classes whose first field
// holds their native pointer (the request's bundle, path and type after it).
#include "MirrorLayouts.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(WebRecordLayout, TheCacheIndexIsSixteenBytes)
{
    ExpectMirrorLayouts({{"OrrexEngine.CacheIndex", 16, {0, 8, 12}}});
}

TEST(WebRecordLayout, PointerClassesHoldTheirPointerFirst)
{
    ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded);
    MonoImage* engine = MonoTestContext::Manager().GetEngineImage();
    struct Expected
    {
        const char* className;
        std::vector<std::string> fields;
    };
    const Expected expected[] = {
        {"WWW", {"m_NativeHandle"}},
        {"AssetBundleCreateRequest", {"m_Ptr"}},
        {"AssetBundleRequest", {"m_Ptr", "m_AssetBundle", "m_Path", "m_Type"}},
    };
    for (const Expected& record : expected)
    {
        SCOPED_TRACE(record.className);
        MonoClass* klass = mono_class_from_name(engine, "OrrexEngine", record.className);
        ASSERT_NE(klass, nullptr);
        for (size_t i = 0; i < record.fields.size(); ++i)
        {
            MonoClassField* field = mono_class_get_field_from_name(klass, record.fields[i].c_str());
            ASSERT_NE(field, nullptr) << record.fields[i];
            EXPECT_EQ(size_t(mono_field_get_offset(field)), sizeof(MonoObject) + 8 * i) << record.fields[i];
        }
    }
}
} // namespace
