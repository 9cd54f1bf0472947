/*
 * Answers screen queries from the simulated device, asked again at each call, so the shared screen
 * object keeps no state. GetScale doesn't check the system version itself.
 */
#include "Platform/uikit/UIScreen.h"

#include "Platform/uikit/SimulatedDevice.h"
#include "Platform/uikit/VersionCompare.h"

UIScreen& UIScreen::MainScreen()
{
    static UIScreen screen;
    return screen;
}

CGRect UIScreen::GetBounds() const
{
    const SimulatedDevice& device = GetSimulatedDevice();
    return CGRectMake(0.0f, 0.0f, device.screenWidth, device.screenHeight);
}

bool UIScreen::RespondsToScale() const
{
    return CompareVersionNumbers(GetSimulatedDevice().systemVersion.c_str(), "4.0") >= 0;
}

float UIScreen::GetScale() const
{
    return GetSimulatedDevice().screenScale;
}
