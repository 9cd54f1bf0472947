#pragma once
// The player's spine: the two start-up stages the host runs before the first
// frame, the first level, and PlayerLoop, one frame of every subsystem in a
// fixed order. Main thread only.

#include <string>

// Given to PlayerLoop to run at two fixed points of the frame (after the
// renderer update and after the update manager).
class PlayerLoopHook
{
public:
    virtual ~PlayerLoopHook() {}
    virtual void Update() = 0;
};

// Checks for "mainData" in the data folder, creates the persistent manager,
// maps the built-in resources into the application folder, initialises the
// engine and preloads the managers needed before graphics. False (with one
// console line) when any of that fails.
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder);
// Once the graphics device exists: the rest of the engine and the remaining
// global managers. False (with one console line) on failure.
bool PlayerInitEngineGraphics();
// True when the script manager left out an assembly the bundle needs (each
// named in the log then), which fails PlayerInitEngineGraphics.
bool PlayerScriptAssembliesFailed();
// True once a file of the bundle was refused as damaged (each named in the
// log then); the run plays on without it and ends with status 1.
bool PlayerFoundADamagedFile();
// Loads level 0 from "mainData" to completion and starts the game clock.
void PlayerLoadFirstLevel();

// One frame; always true. A call from inside a running frame is refused.
// batchMode: no cursor tracking, presentation or camera rendering.
// performRendering: gates cloth, skinned meshes, video textures and cameras.
bool PlayerLoop(bool batchMode, bool performRendering, PlayerLoopHook* hook);

void PresentPreviousFrame(bool batchMode);
// Draws the frame again into the back buffer; presents it when asked.
void RedrawFrame(bool present);
void UpdateCursorInsideWindow();
void RunEndOfFrameDelayedCalls();

// Completed frames, for the glyph cache's ageing.
int GetPlayerFrameCount();
// Frame state as at process start: first frame pending, not in the loop.
void ResetPlayerFrameState();
