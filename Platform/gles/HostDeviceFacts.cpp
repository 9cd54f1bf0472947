#include "Platform/gles/HostDeviceFacts.h"

#include <cstdio>
#include <cstring>
#include <sys/utsname.h>

namespace
{
const size_t kVersionCapacity = 65;

struct FactsState
{
    bool overridden = false;
    int deviceGeneration = kDeviceGenerationUnknown;
    char systemVersion[kVersionCapacity] = "";
};
FactsState g_Facts;

const char* HostKernelRelease()
{
    static char release[kVersionCapacity] = "";
    if (release[0] == '\0')
    {
        utsname name;
        if (uname(&name) == 0)
            snprintf(release, sizeof(release), "%s", name.release);
        else
            snprintf(release, sizeof(release), "0");
    }
    return release;
}

} // namespace

void SetHostDeviceFacts(const HostDeviceFacts& facts)
{
    g_Facts.overridden = true;
    g_Facts.deviceGeneration = facts.deviceGeneration;
    snprintf(g_Facts.systemVersion, sizeof(g_Facts.systemVersion), "%s",
             facts.systemVersion != nullptr ? facts.systemVersion : HostKernelRelease());
}

void ResetHostDeviceFacts()
{
    g_Facts = FactsState();
}

int GetDeviceGeneration()
{
    return g_Facts.overridden ? g_Facts.deviceGeneration : kDeviceGenerationUnknown;
}

const char* GetSystemVersion()
{
    return g_Facts.overridden ? g_Facts.systemVersion : HostKernelRelease();
}

bool IsSystemVersionInRange(const char* lower, const char* upper)
{
    const char* version = GetSystemVersion();
    return CompareVersionNumbers(version, lower) >= 0 && CompareVersionNumbers(version, upper) < 0;
}
