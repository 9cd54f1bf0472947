#pragma once
// The kit's playback device through SDL2 audio: SDL's device thread pulls
// whole DSP blocks from the mixer (stereo float at the output rate) in place
// of the kit's own mixing thread. Tests pick SDL's "disk" or "dummy" driver
// through SDL_AUDIODRIVER.

#include "Platform/soundkit/SoundKitState.h"

namespace SoundKit
{
// Playback devices SDL reports (0 when its audio cannot start). The first
// call starts SDL's audio for the rest of the process.
int CountPlaybackDevices();
// Opens the default device for the kit's rate and DSP block and starts it.
// Kit lock not held: the device thread takes it.
bool OpenPlaybackDevice(KitState& kit);
// Stops and closes the device, if open, after its last callback. Kit lock not held.
void ClosePlaybackDevice(KitState& kit);
} // namespace SoundKit
