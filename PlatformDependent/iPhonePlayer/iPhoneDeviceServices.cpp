#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"

#include "Platform/gles/EAGLLayer.h"
#include "Platform/gles/HostDeviceFacts.h"
#include "Platform/uikit/Application.h"
#include "Platform/uikit/UIDevice.h"
#include "Platform/uikit/UIScreen.h"
#include "Runtime/Misc/ScreenManager.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
UIView* g_RootView = nullptr;

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The number after the comma of "<family><major>,<minor>".
long MinorNumber(const char* model)
{
    const char* comma = std::strchr(model, ',');
    return comma != nullptr ? std::strtol(comma + 1, nullptr, 10) : 0;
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
    return dpi * (screen.RespondsToScale() ? screen.GetScale() : 1.0f);
}

int DeviceGenerationFromModel(const char* model)
{
    static const struct
    {
        const char* text;
        bool prefix;
        int generation;
    } kModels[] = {
        {"iPhone1,1", false, 1}, {"iPhone1,2", false, 2}, {"iPhone2,1", false, 3}, {"iPhone3,", true, 8},
        {"iPhone4,", true, 11},  {"iPhone5,", true, 13},  {"iPod1,1", false, 4},   {"iPod2,1", false, 5},
        {"iPod3,1", false, 6},   {"iPod4,1", false, 9},   {"iPod5,", true, 14},    {"iPad1,1", false, 7},
    };
    if (model == nullptr)
        return 0;
    for (const auto& known : kModels)
    {
        if (known.prefix ? StartsWith(model, known.text) : std::strcmp(model, known.text) == 0)
            return known.generation;
    }
    if (StartsWith(model, "iPad2,"))
        return MinorNumber(model) <= 4 ? 10 : 15;
    if (StartsWith(model, "iPad3,"))
        return MinorNumber(model) <= 3 ? 12 : 16;
    if (StartsWith(model, "iPhone"))
        return 10001;
    if (StartsWith(model, "iPad"))
        return 10002;
    if (StartsWith(model, "iPod"))
        return 10003;
    return 0;
}
