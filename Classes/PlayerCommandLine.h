#pragma once
// The player's own command-line options on this machine:
//   --bundle DIR          the application bundle folder (DIR/Data/mainData ...)
//   --frames N            quit with status 0 after N frames
//   --frame-time SECONDS  every frame advances the game clock by exactly this
//                         much and frames run back to back
//   --input FILE          a scripted input file fed one frame at a time
//   --screenshot N:FILE   save the back buffer of frame N as a PNG
//   --window              draw into a window on $DISPLAY instead of off-screen
//   --device FILE         the device to stand for, a JSON profile
//                         (Platform/uikit/SimulatedDevice.h); a phone otherwise
// Frames count from 1, the host's first Repaint.

#include <string>

struct PlayerOptions
{
    std::string bundlePath;
    int frameLimit = -1;       // -1: no limit
    double fixedFrameTime = 0; // 0: real time
    std::string inputFile;
    int screenshotFrame = -1;
    std::string screenshotPath;
    bool windowed = false;
    std::string deviceFile;
};

// Options from argv, starting with the defaults (the bundle built with the
// player). A bad or unknown option is reported through the log, skipped, and
// makes the result false.
bool ParsePlayerOptions(int argc, char** argv, const std::string& defaultBundle, PlayerOptions* options);
