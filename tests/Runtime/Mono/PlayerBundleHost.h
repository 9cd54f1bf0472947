#pragma once
// The engine started over a player bundle as the player starts it, without
// graphics: the managed runtime over <bundle>/Data/Managed, the engine's two
// start-up stages on a recording graphics device, the first level loaded,
// a game clock that advances a fixed frame time (1/30 s unless the settings
// say otherwise) per frame, and the player's input: the simulated device,
// the touch table fed through a touch view, the accelerometer, and an
// optional scripted input file with its motion and location feeds. The
// application's contents
// are the bundle; its sandbox (Documents, Caches, the preferences) is a
// temporary folder of the run's own. The script manager loads
// OrrexEngine.dll and then the given assemblies in place of the data's own
// list. Once per process, on the main thread.

#include <string>
#include <vector>

class GfxDevice;

struct PlayerBundleSettings
{
    // The folder that holds Data/mainData and Data/Managed.
    std::string bundleFolder;
    // File names under Data/Managed, loaded after OrrexEngine.dll.
    std::vector<std::string> assemblyNames;
    // Binds test calls; runs once the runtime has started, before any
    // assembly is loaded.
    void (*registerCalls)() = nullptr;
    // The device to stand for (a JSON profile, as orrex-player --device
    // takes); empty for the default phone. A bad profile is logged and the
    // default used.
    std::string deviceProfile;
    // A scripted input file (as orrex-player --input takes), played one
    // frame per PlayBundleFrames frame from frame 0; empty for none.
    std::string inputFile;
    // The game clock's step between frames. [Units: s]
    double frameTime = 1.0 / 30.0;
    // Makes the graphics device (and its context) once the engine has
    // started without graphics; null for a recording device. A device it
    // cannot make (null) fails the start-up.
    GfxDevice* (*createDevice)() = nullptr;

    // As orrex-player's --audio-out and --microphone: the mix to this WAV
    // file, and a recording device named after this one that plays it
    // (empty: none). With either, the kit mixes by the game clock, so runs
    // repeat sample for sample.
    std::string audioOutFile;
    std::string microphoneFile;
};

// False, with a console line, when any stage fails.
bool StartPlayerBundle(const PlayerBundleSettings& settings);
// Runs count player-loop frames, each a frame time after the last, each with the
// scripted input's events for it, delivered as the player's frame driver
// delivers them. After each frame a running load reads on until the main
// thread has work for it, so that every frame moves a load on. With
// playerLoopSeconds, the time spent inside PlayerLoop itself is added to it:
// the rest of a frame is the host's (its run-loop slice, input, the load's
// step). [Units: s]
void PlayBundleFrames(int count, double* playerLoopSeconds = nullptr);
// The frames played so far: the scripted input's next frame.
int GetPlayedBundleFrames();
