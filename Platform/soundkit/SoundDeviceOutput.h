#pragma once
// The kit's playback device through SDL2 audio: SDL's device thread pulls
// whole DSP blocks from the mixer (stereo float at the output rate) in place
// of the kit's own mixing thread. Tests pick SDL's "disk" or "dummy" driver
// through SDL_AUDIODRIVER.

#include "Platform/soundkit/SoundKitState.h"

namespace SoundKit
{
// Starts SDL's audio for the rest of the process on the first call; false
// when it cannot start.
bool StartSDLAudio();
// Playback devices SDL reports (0 when its audio cannot start).
int CountPlaybackDevices();
// Opens the default device for the kit's rate and DSP block and starts it.
// Kit lock not held: the device thread takes it.
bool OpenPlaybackDevice(KitState& kit);
// Stops and closes the device, if open, after its last callback. Kit lock not held.
void ClosePlaybackDevice(KitState& kit);

// SDL's capture devices as recording drivers, by SDL's names, 16-bit, 8000
// to 48000 Hz (SDL converts) (kit lock held).
void ListCaptureDevices(KitState& kit);
// Opens the driver's capture device, mono float at `frequency`, and starts
// it: SDL's thread then records into the driver's sound. Kit lock not held.
bool OpenCaptureDevice(KitState& kit, size_t index, int frequency);
// Closes the driver's device, or every capture device, after its last
// callback. Kit lock not held.
void CloseCaptureDevice(KitState& kit, size_t index);
void CloseCaptureDevices(KitState& kit);
} // namespace SoundKit
