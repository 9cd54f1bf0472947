#pragma once
// The player state the host and scripts change between frames: the target
// frame rate, the pause state and running in the background. Main thread.

// Frames per second scripts ask for; 0 or less means no limit. -1 at start.
int GetTargetFrameRate();
// Stores the rate and tells the host's frame driver.
void SetTargetFrameRate(int framesPerSecond);
// The host's frame driver, told of every new target; null for none.
void SetTargetFrameRateListener(void (*listener)(int framesPerSecond));
// The rate TimeManager::Sync holds the frame to: the quality level's vSync
// count over the display refresh when that count is above 0, else the
// target; 1000 (practically no limit) for none, never above 1000.
int GetEffectiveTargetFrameRate();

enum PlayerPauseState
{
    kPlayerRunning = 0,
    kPlayerPausedQuietly = 1,
    // Application inactive, movie playing, quitting.
    kPlayerPaused = 2
};
// The host skips PlayerLoop while it is not kPlayerRunning.
int GetPlayerPause();
// Changes the state and tells audio and the time manager; entering
// kPlayerPaused or kPlayerRunning sends "OnApplicationPause" (true or false)
// to every active game object. A request equal to the current state, or for
// kPlayerPausedQuietly while kPlayerPaused holds, does nothing; so does any
// request before start-up has loaded the build settings. A state outside
// 0 to 2 is logged and ignored.
void SetPlayerPause(int state);
// Sets the state alone: no message, nothing told. For the quit sequence.
void SetPlayerPauseStateOnly(int state);

// The player settings' runInBackground; false before they are loaded.
bool GetRunInBackground();
// Turning it on also resumes a paused player.
void SetRunInBackground(bool run);

// Whether the preload manager has a level or asset load queued or running.
bool IsLoadingLevel();
