#include "Platform/uikit/ApplicationFolders.h"
#include "Platform/uikit/NSUserDefaults.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"
#include "PlatformDependent/iPhonePlayer/iPhoneSystemInfo.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <cstdio>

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
        ResetDeviceStringCaches();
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

TEST_F(SystemInfoTest, TheDeviceNamesComeFromTheProfileAndAreReadOnce)
{
    SimulatedDevice device;
    device.name = "Ada's iPod";
    device.modelName = "iPod touch";
    SetSimulatedDevice(device);
    EXPECT_STREQ("Ada's iPod", GetDeviceName());
    EXPECT_STREQ("iPod touch", GetDeviceModel());
    SetSimulatedDevice(SimulatedDevice());
    EXPECT_STREQ("Ada's iPod", GetDeviceName()) << "cached";
    EXPECT_STREQ("iPod touch", GetDeviceModel()) << "cached";
}

// md5sum of the address text gives the expected identifiers.
TEST_F(SystemInfoTest, TheIdentifierIsTheDigestOfTheUpperCaseAddressText)
{
    struct Case
    {
        std::array<uint8_t, 6> address;
        const char* identifier;
    };
    const Case cases[] = {
        {{{0x02, 0x00, 0x00, 0x00, 0x00, 0x01}}, "664af1a949e673a78e2e548696f69cd8"}, // "02:00:00:00:00:01"
        {{{0xa0, 0xb1, 0xc2, 0xd3, 0xe4, 0xf5}}, "e3dd5039964963b21e5b44bf0a48ec96"}, // "A0:B1:C2:D3:E4:F5"
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.identifier);
        SimulatedDevice device;
        device.hardwareAddress = c.address;
        SetSimulatedDevice(device);
        ResetDeviceStringCaches();
        EXPECT_STREQ(c.identifier, GetDeviceUniqueIdentifier());
        const char* again = GetDeviceUniqueIdentifier();
        EXPECT_STREQ(c.identifier, again) << "stable";
    }
}

TEST_F(SystemInfoTest, WithoutTheInterfaceTheIdentifierIsEmptyAndAskedAgain)
{
    SimulatedDevice device;
    device.hasNetworkInterface = false;
    SetSimulatedDevice(device);
    ResetDeviceStringCaches();
    testing::internal::CaptureStdout();
    EXPECT_STREQ("", GetDeviceUniqueIdentifier());
    fflush(stdout);
    EXPECT_EQ("Error: if_nametoindex error\n", testing::internal::GetCapturedStdout());
    SetSimulatedDevice(SimulatedDevice());
    EXPECT_STREQ("664af1a949e673a78e2e548696f69cd8", GetDeviceUniqueIdentifier()) << "a failure is not cached";
}
} // namespace
