// The Game Center records on 64-bit hosts, as the service writes them by
// field name: references 8 bytes, a 64-bit score value at 8, flags and dates
// 32-bit; and the managed leaderboard request holds its native handle first.
#include "MirrorLayouts.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(SocialRecordLayout, TheGameCenterRecordsHaveTheServicesLayout)
{
    ExpectMirrorLayouts({
        {"OrrexEngine.SocialPlatforms.GameCenter.GcUserProfileData", 32, {0, 8, 16, 24}},
        {"OrrexEngine.SocialPlatforms.GameCenter.GcScoreData", 48, {0, 8, 16, 24, 32, 40}},
        {"OrrexEngine.SocialPlatforms.GameCenter.GcAchievementData", 32, {0, 8, 16, 20, 24}},
        {"OrrexEngine.SocialPlatforms.GameCenter.GcAchievementDescriptionData", 48, {0, 8, 16, 24, 32, 40, 44}},
    });
}

TEST(SocialRecordLayout, TheLeaderboardRequestHoldsItsNativeHandleFirst)
{
    ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded);
    MonoClass* klass = mono_class_from_name(MonoTestContext::Manager().GetEngineImage(),
                                            "OrrexEngine.SocialPlatforms.GameCenter", "GcLeaderboard");
    ASSERT_NE(klass, nullptr);
    MonoClassField* field = mono_class_get_field_from_name(klass, "m_NativeHandle");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(size_t(mono_field_get_offset(field)), sizeof(MonoObject));
    EXPECT_STREQ(mono_type_get_name(mono_field_get_type(field)), "System.IntPtr");
}
} // namespace
