/*
 * Answers the engine's questions about the device: language and system are asked for at each call,
 * while the processor name is a constant.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneSystemInfo.h"

#include "Platform/uikit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"
#include "Runtime/Core/Utilities/StringOperations.h"

int GetSystemLanguageCode()
{
    return GetSystemLanguage();
}

std::string GetOperatingSystem()
{
    return FormatString("%s %s", GetSystemName(), UIDevice::CurrentDevice().GetSystemVersion());
}

std::string GetProcessorType()
{
    return "ARMv7";
}
