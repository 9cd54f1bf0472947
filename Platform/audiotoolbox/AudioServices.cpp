/*
 * Appends requested sounds to one process-wide list; the getter returns that live list, not a
 * copy.
 */
#include "Platform/audiotoolbox/AudioServices.h"

namespace
{
std::vector<SystemSoundID> g_PlayedSounds;
}

void AudioServicesPlaySystemSound(SystemSoundID sound)
{
    g_PlayedSounds.push_back(sound);
}

const std::vector<SystemSoundID>& GetPlayedSystemSounds()
{
    return g_PlayedSounds;
}

void ClearPlayedSystemSounds()
{
    g_PlayedSounds.clear();
}
