#pragma once
// AudioToolbox's system sounds. The simulated device plays no sound: it
// counts what was asked, so that tests can see a vibration happen. Main
// thread.

#include <cstdint>
#include <vector>

typedef uint32_t SystemSoundID;

// The system sound that makes the device vibrate.
const SystemSoundID kSystemSoundID_Vibrate = 4095;

void AudioServicesPlaySystemSound(SystemSoundID sound);

// Every sound played so far, in order; and forgetting them (tests).
const std::vector<SystemSoundID>& GetPlayedSystemSounds();
void ClearPlayedSystemSounds();
