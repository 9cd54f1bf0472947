#include "Classes/PlayerCommandLine.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cstdlib>
#include <cstring>

namespace
{
bool ParseInt(const char* text, int minimum, int* value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < minimum || parsed > 0x7fffffff)
        return false;
    *value = int(parsed);
    return true;
}

bool ParseSeconds(const char* text, double* value)
{
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(parsed > 0.0) || parsed > 10.0)
        return false;
    *value = parsed;
    return true;
}

bool ParseScreenshot(const char* text, PlayerOptions* options)
{
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr || colon[1] == '\0')
        return false;
    return ParseInt(std::string(text, colon).c_str(), 1, &options->screenshotFrame) &&
           !(options->screenshotPath = colon + 1).empty();
}
} // namespace

bool ParsePlayerOptions(int argc, char** argv, const std::string& defaultBundle, PlayerOptions* options)
{
    options->bundlePath = defaultBundle;
    bool ok = true;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--window")
        {
            options->windowed = true;
            continue;
        }
        const bool takesValue = option == "--bundle" || option == "--frames" || option == "--frame-time" ||
                                option == "--input" || option == "--screenshot" || option == "--device";
        if (!takesValue)
        {
            ErrorString("Unknown player option '" + option + "' ignored");
            ok = false;
            continue;
        }
        if (i + 1 >= argc)
        {
            ErrorString("Player option '" + option + "' needs a value");
            ok = false;
            continue;
        }
        const char* value = argv[++i];
        bool valid = true;
        if (option == "--bundle")
            valid = *value != '\0' && !(options->bundlePath = value).empty();
        else if (option == "--frames")
            valid = ParseInt(value, 1, &options->frameLimit);
        else if (option == "--frame-time")
            valid = ParseSeconds(value, &options->fixedFrameTime);
        else if (option == "--input")
            valid = *value != '\0' && !(options->inputFile = value).empty();
        else if (option == "--device")
            valid = *value != '\0' && !(options->deviceFile = value).empty();
        else
            valid = ParseScreenshot(value, options);
        if (!valid)
        {
            ErrorString("Player option '" + option + "' has a bad value '" + value + "'; ignored");
            ok = false;
        }
    }
    return ok;
}
