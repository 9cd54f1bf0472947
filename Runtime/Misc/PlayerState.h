#pragma once
// The player state the host and scripts change between frames: the target
// frame rate and the pause state. Main thread.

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

// 0 runs frames; 1 paused quietly; 2 paused (application inactive, movie,
// quitting). The host skips PlayerLoop while it is not 0.
int GetPlayerPause();
void SetPlayerPause(int state);
