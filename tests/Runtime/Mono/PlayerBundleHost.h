#pragma once
// The engine started over a player bundle as the player starts it, without
// graphics: the managed runtime over <bundle>/Data/Managed, the engine's two
// start-up stages on a recording graphics device, the first level loaded,
// and a game clock that advances 1/30 s per frame. The application's contents
// are the bundle; its sandbox (Documents, Caches, the preferences) is a
// temporary folder of the run's own. The script manager loads
// OrrexEngine.dll and then the given assemblies in place of the data's own
// list. Once per process, on the main thread.

#include <string>
#include <vector>

struct PlayerBundleSettings
{
    // The folder that holds Data/mainData and Data/Managed.
    std::string bundleFolder;
    // File names under Data/Managed, loaded after OrrexEngine.dll.
    std::vector<std::string> assemblyNames;
    // Binds test calls; runs once the runtime has started, before any
    // assembly is loaded.
    void (*registerCalls)() = nullptr;
};

// False, with a console line, when any stage fails.
bool StartPlayerBundle(const PlayerBundleSettings& settings);
// Runs count player-loop frames, each 1/30 s after the last.
void PlayBundleFrames(int count);
