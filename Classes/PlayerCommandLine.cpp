/*
 * Turns the command line into PlayerOptions, or into a problem text and an exit status.
 * CheckPlayerCommandLine drives two steps: ParsePlayerOptions reads the arguments and checks their
 * values, then ResolvePlayerPaths checks the input files and makes paths absolute. The second step
 * runs only when the first succeeds, and must run while the working folder is still the one the
 * user typed the paths in. Both steps write to the same options and the same problem string, and
 * stop at the first problem they meet.
 */
#include "Classes/PlayerCommandLine.h"

#include "Runtime/Core/Utilities/PathNames.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

// Printed for --help and after each problem. An option that takes a value also has to appear in
// ParsePlayerOptions' list and get its own branch in ParseValue, otherwise it is refused as
// unknown or read as a screenshot.
const char* const kPlayerUsage =
    "usage: orrex-player [--bundle DIR] [--frames N] [--frame-time SECONDS] [--input FILE]\n"
    "                    [--screenshot N:FILE.png] [--window-screenshot N:FILE.png]\n"
    "                    [--window] [--gles1] [--device FILE]\n"
    "                    [--audio-out FILE.wav] [--microphone FILE.wav] [--seed N]\n"
    "                    [--frame-times FILE] [--jit] [--help]\n"
    "  --bundle DIR          the application bundle, the folder that holds Data/\n"
    "                        (default: the sample bundle built with the player)\n"
    "  --frames N            quit with status 0 after N frames (N >= 1)\n"
    "  --frame-time SECONDS  every frame advances the game clock by exactly this\n"
    "                        much (0 < SECONDS <= 10) and frames run back to back\n"
    "  --input FILE          scripted touches, keys and mouse, fed one frame at a time\n"
    "  --screenshot N:FILE   save frame N (N >= 1) as a PNG: the back buffer, with\n"
    "                        the system's screens and web views over it;\n"
    "                        may be given several times; N 0 saves the window\n"
    "                        just before the first level is loaded (the launch\n"
    "                        image and its loading indicator)\n"
    "  --window-screenshot N:FILE\n"
    "                        save the window of frame N (N >= 1) as composed on\n"
    "                        the portrait screen: the view turned by its\n"
    "                        orientation\n"
    "  --window              draw into a window on $DISPLAY instead of off-screen\n"
    "  --gles1               make an OpenGL ES 1.1 context only, the path of a phone\n"
    "                        without OpenGL ES 2.0\n"
    "  --device FILE         the device to stand for, a JSON profile\n"
    "                        (Platform/uikit/SimulatedDevice.h); a phone otherwise\n"
    "  --audio-out FILE.wav  no sound device: the mix goes to FILE (16-bit stereo),\n"
    "                        complete at quit\n"
    "  --microphone FILE.wav a recording device named after FILE that delivers its\n"
    "                        samples in real time, looping\n"
    "  --seed N              seed the scripts' random generator with N (a 32-bit\n"
    "                        integer) before the first script runs, so that runs\n"
    "                        repeat exactly (default: the clock)\n"
    "  --frame-times FILE    write a line per frame to FILE as it ends: its number,\n"
    "                        its wall and main-thread processor milliseconds, and\n"
    "                        the main thread's and the process's processor\n"
    "                        milliseconds so far\n"
    "  --jit                 let the runtime compile at run time what has no compiled\n"
    "                        code (a bundle whose own assemblies lack their images)\n"
    "  --help                print this text\n";

namespace
{
// The whole text must be a decimal number from minimum to the largest int; "12x", an empty text
// and a number out of range fail and leave *value as it was.
bool ParseInt(const char* text, long minimum, int* value)
{
    char* end = nullptr;
    // strtol sets errno only on an error, so an old ERANGE would otherwise refuse a good number.
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    // The upper bound matters where long is wider than int: 3000000000 parses there without ERANGE
    // but would not survive the conversion.
    if (end == text || *end != '\0' || errno == ERANGE || parsed < minimum || parsed > 0x7fffffff)
        return false;
    *value = int(parsed);
    return true;
}

// strtod also reads "nan" and "inf". The negated comparison refuses NaN, for which every ordering
// comparison is false, and the upper limit refuses infinity.
bool ParseSeconds(const char* text, double* value)
{
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(parsed > 0.0) || parsed > 10.0)
        return false;
    *value = parsed;
    return true;
}

// Splits at the first colon, so the path may hold more of them: "12:a:b.png" is frame 12 saved to
// "a:b.png". An empty path or a bad number adds nothing to the list.
bool ParseScreenshot(const char* text, bool window, PlayerOptions* options)
{
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr || colon[1] == '\0')
        return false;
    PlayerScreenshot screenshot;
    screenshot.path = colon + 1;
    // Frame 0 is open to --screenshot only; for --window-screenshot counting starts at 1.
    if (!ParseInt(std::string(text, colon).c_str(), window ? 1 : 0, &screenshot.frame))
        return false;
    // Frame 0 is a picture of the window even when asked for with --screenshot.
    screenshot.window = window || screenshot.frame == 0;
    options->screenshots.push_back(screenshot);
    return true;
}

// The path options assign inside the condition: a value that isn't empty is stored and gives true,
// while an empty one is refused before the assignment and leaves the field alone.
bool ParseValue(const std::string& option, const char* value, PlayerOptions* options)
{
    if (option == "--bundle")
        return *value != '\0' && !(options->bundlePath = value).empty();
    if (option == "--frames")
        return ParseInt(value, 1, &options->frameLimit);
    if (option == "--frame-time")
        return ParseSeconds(value, &options->fixedFrameTime);
    if (option == "--input")
        return *value != '\0' && !(options->inputFile = value).empty();
    if (option == "--audio-out")
        return *value != '\0' && !(options->audioOutFile = value).empty();
    if (option == "--microphone")
        return *value != '\0' && !(options->microphoneFile = value).empty();
    if (option == "--device")
        return *value != '\0' && !(options->deviceFile = value).empty();
    if (option == "--frame-times")
        return *value != '\0' && !(options->frameTimesFile = value).empty();
    if (option == "--seed")
    {
        // The lower bound admits negative seeds. The flag, not the value, tells that a seed was
        // given, since 0 is a valid seed.
        options->seeded = ParseInt(value, INT32_MIN, &options->seed);
        return options->seeded;
    }
    // What remains of the caller's list is the two screenshot options, so a new value option needs
    // its branch above this line.
    return ParseScreenshot(value, option == "--window-screenshot", options);
}

// An empty path means the option was not given. Only ENOENT counts as missing; a file that exists
// but cannot be reached for another reason passes here.
bool NamesAMissingFile(const std::string& path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) != 0 && errno == ENOENT;
}
} // namespace

PlayerCommandLineResult ResolvePlayerPaths(PlayerOptions* options, std::string* problem)
{
    // Only files that are read belong in this table. The screenshots, the mix and the frame times
    // are written, so they need not exist yet.
    const struct
    {
        const char* option;
        std::string* path;
    } named[] = {{"--input", &options->inputFile},
                 {"--microphone", &options->microphoneFile},
                 {"--device", &options->deviceFile}};
    // Checked before the paths are changed, so the problem quotes the name as the user typed it.
    for (const auto& file : named)
        if (NamesAMissingFile(*file.path))
        {
            *problem = std::string("option '") + file.option + "' names a missing file '" + *file.path + "'";
            return kInvalidCommandLine;
        }
    options->inputFile = PathFromWorkingDirectory(options->inputFile);
    options->microphoneFile = PathFromWorkingDirectory(options->microphoneFile);
    options->deviceFile = PathFromWorkingDirectory(options->deviceFile);
    options->audioOutFile = PathFromWorkingDirectory(options->audioOutFile);
    options->frameTimesFile = PathFromWorkingDirectory(options->frameTimesFile);
    for (PlayerScreenshot& screenshot : options->screenshots)
        screenshot.path = PathFromWorkingDirectory(screenshot.path);
    return kRunPlayer;
}

// Arguments are taken from left to right: a repeated option replaces its earlier value, except
// screenshots, which add up. --help ends the parse at once, but a bad option standing before it is
// reported instead.
PlayerCommandLineResult ParsePlayerOptions(int argc, char** argv, const std::string& defaultBundle,
                                           PlayerOptions* options, std::string* problem)
{
    // Set first, so that a --bundle found in the loop replaces it.
    options->bundlePath = defaultBundle;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h")
            return kShowPlayerUsage;
        if (option == "--window")
        {
            options->windowed = true;
            continue;
        }
        if (option == "--gles1")
        {
            options->gles1 = true;
            continue;
        }
        if (option == "--jit")
        {
            options->jit = true;
            continue;
        }
        const bool takesValue = option == "--bundle" || option == "--frames" || option == "--frame-time" ||
                                option == "--input" || option == "--screenshot" || option == "--window-screenshot" ||
                                option == "--device" ||
                                option == "--audio-out" || option == "--microphone" || option == "--seed" ||
                                option == "--frame-times";
        // Tested before looking for a value, so a mistyped option at the end of the line is called
        // unknown rather than short of a value.
        if (!takesValue)
        {
            *problem = "unknown option '" + option + "'";
            return kInvalidCommandLine;
        }
        if (i + 1 >= argc)
        {
            *problem = "option '" + option + "' needs a value";
            return kInvalidCommandLine;
        }
        // The next argument is the value whatever it looks like: "--seed -5" works, and "--frames
        // --jit" fails with "--jit" as the bad value.
        const char* value = argv[++i];
        if (!ParseValue(option, value, options))
        {
            *problem = "option '" + option + "' has a bad value '" + value + "'";
            return kInvalidCommandLine;
        }
    }
    // Done after the loop because --frames may follow --screenshot. With a limit of 90, frame 100
    // is refused and frame 90 accepted; without a limit (-1) no frame is too late.
    for (const PlayerScreenshot& screenshot : options->screenshots)
        if (options->frameLimit > 0 && screenshot.frame > options->frameLimit)
        {
            *problem = "the screenshot of frame " + std::to_string(screenshot.frame) +
                       " would never be taken: the player quits after frame " + std::to_string(options->frameLimit);
            return kInvalidCommandLine;
        }
    return kRunPlayer;
}

// The program's name serves only as the prefix of the problem line.
int CheckPlayerCommandLine(int argc, char** argv, const char* program, const std::string& defaultBundle,
                           PlayerOptions* options)
{
    std::string problem;
    PlayerCommandLineResult result = ParsePlayerOptions(argc, argv, defaultBundle, options, &problem);
    // A good parse can still turn into an invalid command line here, when a named input file is
    // missing.
    if (result == kRunPlayer)
        result = ResolvePlayerPaths(options, &problem);
    switch (result)
    {
        case kShowPlayerUsage:
            std::fputs(kPlayerUsage, stdout);
            return 0;
        case kInvalidCommandLine:
            std::fprintf(stderr, "%s: %s\n%s", program, problem.c_str(), kPlayerUsage);
            return 2;
        case kRunPlayer:
            break;
    }
    // Negative, so it cannot be mistaken for one of the exit statuses above.
    return -1;
}
