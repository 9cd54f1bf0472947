#pragma once
// The engine's questions about the platform, answered for this device.
// Memory and processors come from Platform/posix/SystemInfo.h, the caches and
// documents folders from Platform/uikit/ApplicationFolders.h.

#include "Platform/posix/SystemInfo.h"
#include "Platform/uikit/ApplicationFolders.h"

#include <string>

// GetSystemLanguage of the device services (Application.systemLanguage).
int GetSystemLanguageCode();
// "<system name> <system version>", as "iPhone OS 6.1".
std::string GetOperatingSystem();
// The processor the device stands for: "ARMv7".
std::string GetProcessorType();
