// The manager's sound factory: clips' data into kit sounds, sounds onto channels.

#include "Runtime/Audio/AudioManager.h"

SoundKit::Sound* AudioManager::CreateSound(const char* nameOrData, SoundKit::CreateSoundInfo info, uint32_t mode,
                                           bool hardwareAllowed)
{
    if (m_System == nullptr)
        return nullptr;
    if ((mode & SoundKit::kModeCreateStream) != 0)
    {
        if (info.suggestedSoundType == SoundKit::kSoundTypeMPEG)
            info.suggestedSoundType = SoundKit::kSoundTypeAudioQueue;
        info.audioQueuePolicy = hardwareAllowed ? 0 : 1;
    }
    SoundKit::Sound* sound = nullptr;
    int result = m_System->CreateSound(nameOrData, mode, &info, &sound);
    if (result == SoundKit::kSoundErrUnsupportedFormat)
    {
        info.suggestedSoundType = SoundKit::kSoundTypeMPEG;
        result = m_System->CreateSound(nameOrData, mode, &info, &sound);
    }
    if (result != SoundKit::kSoundOK || sound == nullptr)
        return nullptr;
    SoundKit::SoundSetMode(sound, SoundKit::kModeLoopOff);
    return sound;
}

SoundKit::Channel AudioManager::PlaySound(SoundKit::Sound* sound, bool paused)
{
    if (m_System == nullptr)
        return 0;
    SoundKit::Channel channel = 0;
    if (m_System->PlaySound(-1, sound, paused, &channel) != SoundKit::kSoundOK)
        return 0;
    return channel;
}
