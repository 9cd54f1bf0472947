#pragma once
// The 27 reverb presets shared by the reverb zone and the reverb filter,
// indexed by preset number 0..26, as 80-byte kit reverb records.

#include "Platform/soundkit/SoundKit.h"

constexpr int kAudioReverbPresetCount = 27;

// Preset 0..26, or null for any other number (27 and above mean the
// component's own values; a negative number is treated the same way).
const SoundKit::ReverbProperties* GetAudioReverbPreset(int preset);
