/*
 * Answers the player's questions about its host: the GL view, the screen, the bundle path, the
 * language, reachability and the device's identity. The answers come from the UIKit objects, the
 * screen manager and the simulated device's profile. The bundle path, language and device strings
 * are worked out on first use and kept in globals, and the matching Reset functions empty these so
 * that the next read looks again.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"

#include "Platform/commoncrypto/CommonDigest.h"
#include "Platform/gles/EAGLLayer.h"
#include "Platform/gles/HostDeviceFacts.h"
#include "Platform/uikit/Application.h"
#include "Platform/uikit/NSBundle.h"
#include "Platform/uikit/NSUserDefaults.h"
#include "Platform/uikit/PlayerPrefsFile.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "Platform/uikit/UIDevice.h"
#include "Platform/uikit/UIScreen.h"
#include "Runtime/Settings/ScreenManager.h"
#include "Runtime/Core/Utilities/PathNames.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
// Borrowed: nothing here deletes the view, so it must outlive its use here or be replaced through
// SetRootView.
UIView* g_RootView = nullptr;

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}
} // namespace

void SetRootView(UIView* view)
{
    g_RootView = view;
}

UIView* GetRootView()
{
    return g_RootView;
}

UIView* FindGLView()
{
    if (g_RootView == nullptr)
        return nullptr;
    for (UIView* view : g_RootView->GetSubviews())
    {
        // The GL view is known by the type of its layer, not by its own class. The first match
        // among the direct subviews wins; deeper views are not searched.
        if (dynamic_cast<EAGLLayer*>(&view->GetLayer()) != nullptr)
            return view;
    }
    return nullptr;
}

void SetScreenSize(int width, int height)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetScreenSize(width, height);
}

void SetScreenCanDarken(bool canDarken)
{
    // Darkening is allowed while the idle timer runs, hence the negation here and in
    // GetScreenCanDarken.
    UIApplication::SharedApplication().SetIdleTimerDisabled(!canDarken);
}

bool GetScreenCanDarken()
{
    return !UIApplication::SharedApplication().IsIdleTimerDisabled();
}

float GetScreenDPI()
{
    const std::string model = std::string(UIDevice::CurrentDevice().GetModel()).substr(0, 10);
    float dpi = 160.0f;
    if (StartsWith(model.c_str(), "iPad"))
        dpi = GetDeviceGeneration() == 15 ? 167.0f : 130.0f;
    const UIScreen& screen = UIScreen::MainScreen();
    // At scale 2 an iPad of a generation other than 15 gives 130 * 2 = 260, and a model that is
    // not an iPad gives 160 * 2 = 320.
    return dpi * (screen.RespondsToScale() ? screen.GetScale() : 1.0f);
}

namespace
{
std::string g_BundlePath;
}

const std::string& GetBundlePath()
{
    // An empty string means not looked up yet, so an empty answer is asked for again on the next
    // call.
    if (!g_BundlePath.empty())
        return g_BundlePath;
    g_BundlePath = NSBundle::MainBundle().GetBundlePath();
    // A folder given relative on the command line is the working directory's.
    char directory[4096];
    // If getcwd fails, the relative path stays as it is and is cached that way.
    if (!g_BundlePath.empty() && g_BundlePath[0] != '/' && getcwd(directory, sizeof(directory)) != nullptr)
        g_BundlePath = AppendPathComponent(directory, g_BundlePath);
    return g_BundlePath;
}

void ResetBundlePathCache()
{
    g_BundlePath.clear();
}

std::string GetDataPath()
{
    return GetBundlePath() + "/Data";
}

namespace
{
const int kSystemLanguageUnknown = 40;
// -1 means not looked up yet, unlike kSystemLanguageUnknown, which is an answer and is cached.
int g_SystemLanguage = -1;

struct LanguageCode
{
    const char* code;
    int language;
};

// In the order they are tried; "hr" and "sr" share a number, as do the old
// and new codes of Hebrew and Indonesian.
const LanguageCode kLanguageCodes[] = {
    {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"hr", 31},
    {"cs", 7},  {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14},
    {"de", 15}, {"el", 16}, {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20},
    {"it", 21}, {"ja", 22}, {"ko", 23}, {"lv", 24}, {"lt", 25}, {"no", 26}, {"pl", 27}, {"pt", 28},
    {"ro", 29}, {"ru", 30}, {"sr", 31}, {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36},
    {"tr", 37}, {"uk", 38}, {"vi", 39},
};

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
} // namespace

int GetInternetReachability()
{
    return int(GetSimulatedDevice().reachability);
}

int GetSystemLanguage()
{
    if (g_SystemLanguage != -1)
        return g_SystemLanguage;
    // Stored up front so that each early return below leaves a cached answer, and a missing or
    // unusable preference is not read again.
    g_SystemLanguage = kSystemLanguageUnknown;
    PlayerPrefsValue languages;
    if (!NSUserDefaults::StandardUserDefaults().ValueForKey("AppleLanguages", &languages) ||
        languages.type != PlayerPrefsValue::kStringArray || languages.strings.empty())
        return g_SystemLanguage;
    const std::string& first = languages.strings[0];
    if (first.size() < 2)
        return g_SystemLanguage;
    for (const LanguageCode& entry : kLanguageCodes)
    {
        // Only the first two letters of the first preferred language count, in either case:
        // "en-US" gives 10 and "pt-BR" gives 28.
        if (Lower(first[0]) == entry.code[0] && Lower(first[1]) == entry.code[1])
        {
            g_SystemLanguage = entry.language;
            break;
        }
    }
    return g_SystemLanguage;
}

void ResetSystemLanguageCache()
{
    g_SystemLanguage = -1;
}

const char* GetSystemName()
{
    return UIDevice::CurrentDevice().GetSystemName();
}

namespace
{
std::string g_DeviceName;
std::string g_DeviceModel;
std::string g_DeviceUniqueIdentifier;

// The simulated device's link-level address of a network interface; only
// "en0" exists, and only while the profile gives it an address.
bool FindLinkAddress(const char* interfaceName, uint8_t address[6])
{
    const SimulatedDevice& device = GetSimulatedDevice();
    if (std::strcmp(interfaceName, "en0") != 0 || !device.hasNetworkInterface)
        return false;
    std::memcpy(address, device.hardwareAddress.data(), 6);
    return true;
}
} // namespace

const char* GetDeviceName()
{
    // The returned pointer belongs to the cached string and must not be kept across
    // ResetDeviceStringCaches. The model and identifier functions work the same way.
    if (g_DeviceName.empty())
        g_DeviceName = GetSimulatedDevice().name;
    return g_DeviceName.c_str();
}

const char* GetDeviceModel()
{
    if (g_DeviceModel.empty())
        g_DeviceModel = GetSimulatedDevice().modelName;
    return g_DeviceModel.c_str();
}

const char* GetDeviceUniqueIdentifier()
{
    if (!g_DeviceUniqueIdentifier.empty())
        return g_DeviceUniqueIdentifier.c_str();
    uint8_t address[6];
    if (!FindLinkAddress("en0", address))
    {
        // The empty identifier is not a cached answer, so each later call tries again, and prints
        // again, until an address is found.
        printf("Error: if_nametoindex error\n");
        return g_DeviceUniqueIdentifier.c_str();
    }
    // Six pairs of digits and five colons make 17 characters, plus the terminator. The digest is
    // taken over this exact text, so another letter case or separator would change the identifier.
    char text[18];
    snprintf(text, sizeof(text), "%02X:%02X:%02X:%02X:%02X:%02X", address[0], address[1], address[2], address[3],
             address[4], address[5]);
    uint8_t digest[CC_MD5_DIGEST_LENGTH];
    CC_MD5(text, std::strlen(text), digest);
    char hex[2 * CC_MD5_DIGEST_LENGTH + 1];
    // Each step writes two digits and a terminator that the next step overwrites. The 16 digest
    // bytes fill 32 characters, and the last terminator takes the 33rd.
    for (int i = 0; i < CC_MD5_DIGEST_LENGTH; ++i)
        snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    g_DeviceUniqueIdentifier = hex;
    return g_DeviceUniqueIdentifier.c_str();
}

void ResetDeviceStringCaches()
{
    g_DeviceName.clear();
    g_DeviceModel.clear();
    g_DeviceUniqueIdentifier.clear();
}
