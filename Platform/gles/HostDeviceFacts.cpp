/*
 * Supplies the device generation and the system version that version checks compare against. The
 * generation is derived from the simulated device's model name and kept after the first request;
 * the version is the host's kernel release unless a caller has set another. Both live in g_Facts,
 * which ResetHostDeviceFacts returns to its defaults.
 */
#include "Platform/gles/HostDeviceFacts.h"

#include "Platform/uikit/SimulatedDevice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/utsname.h>

namespace
{
const size_t kVersionCapacity = 65;

struct FactsState
{
    bool overridden = false;
    bool generationComputed = false;
    int deviceGeneration = kDeviceGenerationUnknown;
    char systemVersion[kVersionCapacity] = "";
};
FactsState g_Facts;

const char* HostKernelRelease()
{
    static char release[kVersionCapacity] = "";
    // Read once and kept; "0" stands in when uname fails, so the text is never empty after a
    // failed call.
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
    // The text is copied, so the caller's string need not live on; anything beyond 64 characters
    // is cut off.
    snprintf(g_Facts.systemVersion, sizeof(g_Facts.systemVersion), "%s",
             facts.systemVersion != nullptr ? facts.systemVersion : HostKernelRelease());
}

void ResetHostDeviceFacts()
{
    // Also drops the kept generation, so the next request reads the simulated model again.
    g_Facts = FactsState();
}

namespace
{
bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The number after the comma of "<family><major>,<minor>".
long MinorNumber(const char* model)
{
    const char* comma = std::strchr(model, ',');
    // "iPad2,5" gives 5; a model without a comma gives 0.
    return comma != nullptr ? std::strtol(comma + 1, nullptr, 10) : 0;
}
} // namespace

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
        return kDeviceGenerationUnknown;
    // Rows marked as prefixes accept any minor number: "iPhone3,3" gives 8. The others need the
    // exact name.
    for (const auto& known : kModels)
    {
        if (known.prefix ? StartsWith(model, known.text) : std::strcmp(model, known.text) == 0)
            return known.generation;
    }
    // The minor number splits one family in two: "iPad2,4" gives 10 and "iPad2,5" gives 15.
    if (StartsWith(model, "iPad2,"))
        return MinorNumber(model) <= 4 ? 10 : 15;
    if (StartsWith(model, "iPad3,"))
        return MinorNumber(model) <= 3 ? 12 : 16;
    // These catch-alls must follow the specific tests, or they would claim the known models too.
    // "iPhone6,1" ends up here.
    if (StartsWith(model, "iPhone"))
        return 10001;
    if (StartsWith(model, "iPad"))
        return 10002;
    if (StartsWith(model, "iPod"))
        return 10003;
    return kDeviceGenerationUnknown;
}

int GetDeviceGeneration()
{
    // A model changed after the first call is not noticed until ResetHostDeviceFacts.
    if (!g_Facts.generationComputed)
    {
        g_Facts.deviceGeneration = DeviceGenerationFromModel(GetSimulatedDevice().model.c_str());
        g_Facts.generationComputed = true;
    }
    return g_Facts.deviceGeneration;
}

const char* GetSystemVersion()
{
    return g_Facts.overridden ? g_Facts.systemVersion : HostKernelRelease();
}

bool IsOSVersionInRange(const char* minimum, const char* maximum)
{
    const char* version = GetSystemVersion();
    // The minimum is inside the range and the maximum outside it.
    return CompareVersionNumbers(version, minimum) >= 0 && CompareVersionNumbers(version, maximum) < 0;
}
