#pragma once
// Device facts the host reports in place of the phone's: which device
// generation it stands for (from the simulated device's hardware model) and
// which system version it runs. The capability probe, the screen density and
// the scripts read them. Main thread; the caches have no lock.

#include "Platform/uikit/VersionCompare.h"

// Generation codes of the devices the engine tells apart by name.
enum DeviceGeneration
{
    kDeviceGenerationUnknown = 0,
    kDeviceGenerationiPad2 = 10,
};

struct HostDeviceFacts
{
    // Dotted version text ("4.3.1"); the host's kernel release by default.
    const char* systemVersion;
};

// Makes the host stand for another system (the app host's settings, tests).
// The version text is copied.
void SetHostDeviceFacts(const HostDeviceFacts& facts);
// Back to the host's own system version, and forgets the computed generation
// (tests that change the simulated device).
void ResetHostDeviceFacts();

// The generation code of a hardware model text ("iPhone3,1" gives 8, iPad2,5
// 15, an unknown "iPhone..." 10001, anything else 0).
int DeviceGenerationFromModel(const char* model);
// The simulated device's model's generation, computed at the first call.
int GetDeviceGeneration();
const char* GetSystemVersion();

// True when the system version is at least minimum and below maximum,
// compared number by number ("4.10" is above "4.9"; missing numbers count as
// 0).
bool IsOSVersionInRange(const char* minimum, const char* maximum);
