#pragma once
// The player's own command-line options on this machine (kPlayerUsage).
// Frames count from 1, the host's first Repaint.

#include <string>
#include <vector>

// A frame to save as a PNG: its number (from 1) and the file; with window,
// the window as composed (WindowComposition.h) rather than the back buffer.
// Frame 0 is the window just before the first level is loaded.
struct PlayerScreenshot
{
    int frame = -1;
    std::string path;
    bool window = false;
};

struct PlayerOptions
{
    std::string bundlePath;
    int frameLimit = -1;       // -1: no limit
    double fixedFrameTime = 0; // 0: real time
    std::string inputFile;
    std::vector<PlayerScreenshot> screenshots; // in the order given; a frame may be saved to several files
    bool windowed = false;
    bool gles1 = false; // OpenGL ES 1.1 only, as on a phone without 2.0
    bool jit = false;   // the runtime may compile at run time (AppControllerStartup.cpp)
    std::string deviceFile;
    std::string audioOutFile; // empty: no WAV of the mix
    std::string microphoneFile; // empty: no recording device of a file
    std::string frameTimesFile; // empty: no file of the frames' times (FrameTimesLog.h)
    bool seeded = false;        // --seed: the scripts' random generator starts from seed
    int seed = 0;
};

enum PlayerCommandLineResult
{
    kRunPlayer,
    kShowPlayerUsage,    // --help: print kPlayerUsage, exit 0
    kInvalidCommandLine, // print the problem and kPlayerUsage on stderr, exit 2
};

extern const char* const kPlayerUsage;

// Options from argv, starting with the defaults (the bundle built with the
// player). Stops at the first unknown option or bad value, which *problem
// then names; a screenshot frame after the last frame is one too.
PlayerCommandLineResult ParsePlayerOptions(int argc, char** argv, const std::string& defaultBundle,
                                           PlayerOptions* options, std::string* problem);
// The files the options name, made absolute against the working folder (the
// engine resolves relative paths against the bundle once it runs): the
// input, the device profile, the screenshots, the mix and the microphone. An
// input, device or microphone file that does not exist is a problem like a
// bad value.
PlayerCommandLineResult ResolvePlayerPaths(PlayerOptions* options, std::string* problem);
// A program's entry over ParsePlayerOptions and ResolvePlayerPaths: -1 when
// the player should run;
// otherwise the usage was printed (to stdout for --help, to stderr after
// "program: problem") and this is the exit status, 0 or 2.
int CheckPlayerCommandLine(int argc, char** argv, const char* program, const std::string& defaultBundle,
                           PlayerOptions* options);
