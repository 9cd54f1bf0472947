/*
 * Sets the player's pause state, then saves the preferences, on resuming as well as pausing.
 */
#include "PlatformDependent/iPhonePlayer/PauseHost.h"

#include "Platform/uikit/PlayerPrefs.h"
#include "Runtime/Player/PlayerState.h"

void PauseHost(bool paused)
{
    SetPlayerPause(paused ? kPlayerPaused : kPlayerRunning);
    PlayerPrefs::Sync();
}
