#include "Platform/uikit/ApplicationFolders.h"
#include "Platform/uikit/NSUserDefaults.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"
#include "PlatformDependent/iPhonePlayer/iPhoneSystemInfo.h"
#include "tests/Runtime/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
class SystemInfoTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetSandboxRoot(m_Sandbox.Path());
        NSUserDefaults::StandardUserDefaults().Reload();
        ResetSystemLanguageCache();
    }
    void TearDown() override
    {
        NSUserDefaults::StandardUserDefaults().Reload();
        SetSandboxRoot("");
        SetSimulatedDevice(SimulatedDevice());
        ResetSystemLanguageCache();
    }
    static void SetLanguages(const std::vector<std::string>& languages)
    {
        SimulatedDevice device;
        device.languages = languages;
        SetSimulatedDevice(device);
        ResetSystemLanguageCache();
    }

    TemporaryFolder m_Sandbox;
};

TEST_F(SystemInfoTest, TheFirstPreferredLanguageGivesTheLanguageCode)
{
    struct Case
    {
        std::vector<std::string> languages;
        int code;
    };
    const Case cases[] = {
        {{"en"}, 10},       {{"DE-ch", "en"}, 15}, {{"hr"}, 31}, {{"sr"}, 31}, {{"iw"}, 17},
        {{"in"}, 20},       {{"zh-Hans"}, 6},      {{"vi"}, 39}, {{"xx"}, 40}, {{"e"}, 40},
        {{}, 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.languages.empty() ? "none" : c.languages[0]);
        SetLanguages(c.languages);
        EXPECT_EQ(c.code, GetSystemLanguageCode());
    }
}

TEST_F(SystemInfoTest, TheLanguageIsComputedOnceAndTheApplicationsValueWins)
{
    SetLanguages({"fr"});
    EXPECT_EQ(14, GetSystemLanguage());
    SimulatedDevice device;
    device.languages = {"ja"};
    SetSimulatedDevice(device);
    EXPECT_EQ(14, GetSystemLanguage()) << "cached";

    NSUserDefaults::StandardUserDefaults().SetObject("AppleLanguages", PlayerPrefsValue::StringArray({"ko"}));
    ResetSystemLanguageCache();
    EXPECT_EQ(23, GetSystemLanguage());
    NSUserDefaults::StandardUserDefaults().SetObject("AppleLanguages", PlayerPrefsValue::String("ko"));
    ResetSystemLanguageCache();
    EXPECT_EQ(40, GetSystemLanguage()) << "not an array";
}

TEST_F(SystemInfoTest, OperatingSystemProcessorAndFolders)
{
    SimulatedDevice device;
    device.systemVersion = "5.1.1";
    SetSimulatedDevice(device);
    EXPECT_EQ("iPhone OS 5.1.1", GetOperatingSystem());
    EXPECT_EQ("ARMv7", GetProcessorType());
    EXPECT_EQ(m_Sandbox.Path() + "/Library/Caches", GetCachesFolder());
    EXPECT_EQ(m_Sandbox.Path() + "/Documents", GetDocumentsFolder());
    EXPECT_GE(GetProcessorCount(), 1);
}
} // namespace
