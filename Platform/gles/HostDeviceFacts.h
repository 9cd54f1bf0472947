#pragma once
// Device facts the host reports in place of the phone's: which device
// generation it stands for and which system version it runs. The capability
// probe reads them for its driver workarounds.

#include "Platform/uikit/VersionCompare.h"

// Generation codes of the devices the engine tells apart; the host is none of
// them unless told otherwise.
enum DeviceGeneration
{
    kDeviceGenerationUnknown = 0,
    kDeviceGenerationiPad2 = 10,
};

struct HostDeviceFacts
{
    int deviceGeneration;
    // Dotted version text ("4.3.1"); the host's kernel release by default.
    const char* systemVersion;
};

// Makes the host stand for another device (the app host's settings, tests).
// The version text is copied.
void SetHostDeviceFacts(const HostDeviceFacts& facts);
// Back to the host's own facts.
void ResetHostDeviceFacts();

int GetDeviceGeneration();
const char* GetSystemVersion();

// True when the system version is at least lower and below upper, compared
// number by number ("4.10" is above "4.9"; missing numbers count as 0).
bool IsSystemVersionInRange(const char* lower, const char* upper);
